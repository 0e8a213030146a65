#pragma once
// State that a particle library shares with its effect files and instances. It
// outlives the library, so an instance released after shutdown finds no device
// instead of a dangling one.

#include "host/FxDevice.h"

#include <cstdint>

namespace host::fx {

struct Context {
  Device* device = nullptr;  // not owned; null after shutdown
  uint32_t nextSeed = 1;     // seed of the next instance whose emitter names none
  bool shutDown = false;
};

} // namespace host::fx
