#pragma once
// The program's window icon, drawn in code: a cream quill with a golden nib on
// a rounded moor-green square, edges smoothed by 4 x 4 supersampling.

#include <cstdint>
#include <vector>

namespace Engine {

// Edge of the square icon in pixels.
constexpr int WINDOW_ICON_SIZE = 32;

// WINDOW_ICON_SIZE x WINDOW_ICON_SIZE pixels, 0xAARRGGBB, rows top to bottom,
// straight (not premultiplied) alpha; transparent outside the rounded square.
std::vector<uint32_t> windowIconPixels();

} // namespace Engine
