#pragma once
// host::text: one line of text rendered with the system's fonts (FreeType glyphs,
// faces found through fontconfig) into an 8-bit grey bitmap, for the engine's
// system-font texts. A face name the system lacks falls back to "Courier New",
// then to the "monospace" family. Glyphs are anti-aliased and cached per face and
// size. Main thread use; the calls are serialised all the same.

#include <cstdint>
#include <string>
#include <vector>

namespace host::text {

struct Line {
  int width = 0;   // pixels: the sum of the glyphs' advances (at most kMaxLineWidth)
  int height = 0;  // pixels: the face's ascent plus descent
  // width x height bytes, top row first, no padding: 0 background, 255 full ink.
  std::vector<uint8_t> grey;
};

// Wider lines are cut at this width (glyphs past it are not drawn).
constexpr int kMaxLineWidth = 16384;

// The pixel size of points at 96 dots per inch, rounded to the nearest whole
// pixel (10 points -> 13).
int pointsToPixels(int points);

// Renders text (one line; every character, control characters included, is drawn
// as the face's glyph for it, the missing-glyph box when it has none) in the face
// faceName, its em pixelHeight pixels high, bold or regular. No kerning, left to
// right. Empty text gives width 0 and an empty bitmap with the face's height. A
// pixelHeight below 1, or no usable font on the system at all, gives an empty Line
// (width and height 0).
Line renderLine(const std::wstring& text, const std::string& faceName, int pixelHeight, bool bold);

} // namespace host::text
