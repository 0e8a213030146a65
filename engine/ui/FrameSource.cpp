// The installed texture-frame source; see FrameSource.h.
#include "engine/ui/FrameSource.h"

namespace Engine {
namespace {

cFrameSource*& installed() {
  static cFrameSource* source = nullptr;
  return source;
}

} // namespace

cFrameSource* cFrameSource::get() { return installed(); }

cFrameSource* cFrameSource::install(cFrameSource* source) {
  cFrameSource* previous = installed();
  installed() = source;
  return previous;
}

} // namespace Engine
