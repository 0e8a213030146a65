#pragma once
// Engine services for text-control tests: a data root with the constants file
// (right-to-left and TrueType switches as the test asks), a bitmap font made
// here, an optional strings file, the file system, resource manager, constants
// store and strings table over it, and the font's glyph texture as a test frame.
//
// The font "fonts/test.fnt" over the 256 x 128 texture "fonts/test.png":
//   'a', 'b'  16 x 32 points, advance 16     'c'  16 x 24, advance 16
//   '1'..'3'   8 x 32 points, advance 8      'W'  64 x 32, advance 64
//   '_'       16 x 4 points,  advance 16     U+00E9 ('e' acute) 16 x 32, advance 16
// Every other character (U+0020 included) has no glyph.

#include <memory>
#include <string>

#include "support/FakeFrameSource.h"
#include "support/ScopedDataHome.h"
#include "support/TempDir.h"

namespace Engine {
class cStringTable;
}

namespace test {

class FoundationServices;

struct TextRigOptions {
  bool rightToLeft = false;
  bool trueType = false;
  // UTF-16 pairs of (text, translation) for sys/strings.xml; none when empty.
  std::wstring strings;
};

class TextRig {
public:
  explicit TextRig(const TextRigOptions& options = {});
  ~TextRig();

  static const char* const kFont;     // "fonts/test.fnt"
  static const char* const kTexture;  // "fonts/test.png"
  static constexpr float kTextureWidth = 256.0f;
  static constexpr float kTextureHeight = 128.0f;

  // The attributes that give a text the test font: Font, Texture.
  static std::string fontAttributes();

  FakeFrameSource& frames() { return frames_; }
  const TempDir& root() const { return root_; }

private:
  ScopedDataHome home_;
  TempDir root_;
  FakeFrameSource frames_;
  std::unique_ptr<FoundationServices> services_;
  std::unique_ptr<Engine::cStringTable> strings_;
};

// A <s> entry of a strings file.
std::wstring stringEntry(const std::wstring& text, const std::wstring& translation);

} // namespace test
