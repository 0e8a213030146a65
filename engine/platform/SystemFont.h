#pragma once
// Engine::cSystemFont: a whole text string rendered once with the system's
// fonts (resource type 8), for texts drawn with the system's TrueType rendering
// instead of a bitmap font. A text control makes its own with new (the resource
// manager does not keep it), gives it a new text when its string changes, and
// draws the image like any single texture, sized from the rendered text.
//
// The face is "Curier New" (the system falls back to "Courier New", then to a
// monospace face), bold, 10 points at 96 DPI. The image is BGRA with blue, green
// and red all equal to the grey level of the rendered white-on-black text and
// alpha equal to it too, so the text is its own opacity.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Resource.h"

namespace Engine {

class cSystemFont : public cResource {
public:
  // name is accepted and not used (callers pass an empty one). Renders text.
  cSystemFont(const std::wstring& text, const std::string& name);

  int getType() const override { return eResourceSystemFont; }

  // Renders the current text again.
  virtual void refresh();
  // Replaces the text and renders it.
  virtual void setText(const std::wstring& text);
  // Drops the previous image, then renders the text: the size becomes the text's
  // extent (the sum of the glyph advances by the face's height) and the pixels its
  // BGRA image. Empty text, or text the system cannot render, leaves no image and
  // the size 1 x 1.
  virtual void render();

  const std::wstring& getText() const { return text_; }
  // The image size in pixels; 1 x 1 when there is no image.
  unsigned getWidth() const { return width_; }
  unsigned getHeight() const { return height_; }
  // getWidth() x getHeight() pixels of four bytes (blue, green, red, alpha), top row
  // first, 4 x getWidth() bytes a row; empty when there is no image.
  const std::vector<uint8_t>& getPixels() const { return pixels_; }
  bool hasImage() const { return !pixels_.empty(); }

private:
  std::wstring text_;
  unsigned width_ = 1;
  unsigned height_ = 1;
  std::vector<uint8_t> pixels_;
};

} // namespace Engine
