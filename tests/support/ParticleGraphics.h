#pragma once
// A graphics object with no device but a real particle library, whose effects
// draw into a recording device, for tests of particle-effect controls.

#include "host/FxLibrary.h"
#include "support/FakeGraphics.h"
#include "support/FxFakes.h"

namespace test {

class ParticleGraphics : public FakeGraphics {
public:
  ParticleGraphics();
  ~ParticleGraphics() override;
  host::fx::Library* getParticleLibrary() override { return library; }

  RecordingDevice device;
  host::fx::Library* library;
};

} // namespace test
