#pragma once
// Engine::cAtlasFrame: one picture of an atlas: the rectangle it takes in the
// image (pixels) and the size and trimmed margins of the untrimmed picture.

namespace Engine {

struct cAtlasFrame {
  // First pixel column and row of the frame in the image.
  float left = 0.0f;
  float top = 0.0f;
  // A described frame: one past its last pixel column and row. The whole
  // image: its last column and row (width - 1, height - 1).
  float right = 0.0f;
  float bottom = 0.0f;
  // Size of the untrimmed picture.
  float sourceWidth = 0.0f;
  float sourceHeight = 0.0f;
  // Transparent columns and rows trimmed off each side of the untrimmed picture.
  float trimLeft = 0.0f;
  float trimTop = 0.0f;
  float trimRight = 0.0f;
  float trimBottom = 0.0f;
};

} // namespace Engine
