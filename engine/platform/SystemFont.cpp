// System-font text: the host renders the grey line, this turns it into the
// BGRA image whose alpha is the text's own grey level.
#include "engine/platform/SystemFont.h"

#include "host/Text.h"

namespace Engine {

namespace {

// The face the data names (spelled so; the system substitutes a face it has).
const char* const kFaceName = "Curier New";
const int kPoints = 10;

} // namespace

cSystemFont::cSystemFont(const std::wstring& text, const std::string& name) : text_(text) { render(); }

void cSystemFont::refresh() { render(); }

void cSystemFont::setText(const std::wstring& text) {
  text_ = text;
  render();
}

void cSystemFont::render() {
  // The old image goes first, so a failed rendering leaves none.
  std::vector<uint8_t>().swap(pixels_);
  width_ = 1;
  height_ = 1;
  if (text_.empty()) return;

  const host::text::Line line =
      host::text::renderLine(text_, kFaceName, host::text::pointsToPixels(kPoints), true);
  if (line.width <= 0 || line.height <= 0) return;

  const size_t count = size_t(line.width) * size_t(line.height);
  pixels_.resize(count * 4);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t grey = line.grey[i];
    uint8_t* pixel = &pixels_[i * 4];
    pixel[0] = grey;  // blue
    pixel[1] = grey;  // green
    pixel[2] = grey;  // red
    pixel[3] = grey;  // alpha: white text on black is its own opacity
  }
  width_ = unsigned(line.width);
  height_ = unsigned(line.height);
  // The graphics device's texture is made from pixels_ (texture seam): a blank
  // managed texture of width_ x height_ filled row by row from pixels_, its covered
  // fractions width_ / texture width and height_ / texture height, and the half
  // texel offsets 0.5 / width_ and 0.5 / height_.
}

} // namespace Engine
