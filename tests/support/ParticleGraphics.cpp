// The particle library's life around a recording device; see ParticleGraphics.h.
#include "support/ParticleGraphics.h"

namespace test {

ParticleGraphics::ParticleGraphics() : library(host::fx::createLibrary(host::fx::kLibraryVersion, 0)) {
  library->setDevice(&device);
}

ParticleGraphics::~ParticleGraphics() { host::fx::destroyLibrary(library); }

} // namespace test
