#pragma once
// Engine::expand555: widens a 16-bit 5-5-5 colour (the pixel format of 16-bit
// device-independent bitmaps) to 8 bits a channel.

#include <cstdint>

namespace Engine {

// Blue is bits 0-4, green 5-9, red 10-14; bit 15 is ignored. Each field maps
// through 0, 16, 24, 32, ..., 240, 248, 255 (field i for i in 1..30 gives
// 8 x (i + 1), 31 gives 255), so black and white stay exact. The result has blue
// in bits 0-7, green in 8-15, red in 16-23 and 0 in 24-31.
uint32_t expand555(uint16_t value);

} // namespace Engine
