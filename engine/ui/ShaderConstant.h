#pragma once
// Engine::cShaderConstant: one run of vertex-shader constant registers that a
// sprite asks the batch to set before its batch is drawn. Owned by whoever owns
// the list that holds it; the batch keeps only the list pointer until the frame ends.

#include <cstdint>

namespace Engine {

struct cShaderConstant {
  uint32_t reg = 0;             // first constant register
  const float* data = nullptr;  // four floats per register, count registers
  uint32_t count = 0;           // registers
};

} // namespace Engine
