// Text-control test services; see TextRig.h.
#include "support/TextRig.h"

#include "engine/core/StringTable.h"
#include "host/Utf.h"
#include "support/AssetWriter.h"
#include "support/FoundationServices.h"

namespace test {
namespace {

// Glyph boxes in texture fractions of the 256 x 128 texture; vertical ones
// count upward from the bottom edge.
FontGlyph glyph(float leftPx, float widthPx, float heightPx, float advancePx) {
  FontGlyph g;
  g.left = leftPx / TextRig::kTextureWidth;
  g.right = (leftPx + widthPx) / TextRig::kTextureWidth;
  g.top = 1.0f;
  // A 24-point glyph gives 1 - 24 / 128 = 0.8125, a 32-point one 0.75.
  g.bottom = 1.0f - heightPx / TextRig::kTextureHeight;
  g.advance = advancePx / TextRig::kTextureWidth;
  return g;
}

std::string testFont() {
  // The third number is the position of the range's first glyph in the list below: 'a' is at 5, so
  // 'c' is at 5 + 2 = 7. Change both lists together.
  std::vector<FontRange> ranges = {
      {'1', '3', 0}, {'W', 'W', 3}, {'_', '_', 4}, {'a', 'c', 5}, {0xE9, 0xE9, 8},
  };
  std::vector<FontGlyph> glyphs = {
      glyph(0, 8, 32, 8),   glyph(8, 8, 32, 8),    glyph(16, 8, 32, 8),    // 1 2 3
      glyph(32, 64, 32, 64),                                               // W
      glyph(96, 16, 4, 16),                                                // _
      glyph(112, 16, 32, 16), glyph(128, 16, 32, 16), glyph(144, 16, 24, 16),  // a b c
      glyph(160, 16, 32, 16),                                              // e acute
  };
  return fontFile(ranges, glyphs);
}

} // namespace

const char* const TextRig::kFont = "fonts/test.fnt";
const char* const TextRig::kTexture = "fonts/test.png";

TextRig::TextRig(const TextRigOptions& options) {
  root_.write("sys/constants.xml", std::string("<constants><game app_directory=\"") + kTestAppDirectory +
                                       "\" RightToLeftEnable=\"" + (options.rightToLeft ? "1" : "0") +
                                       "\" TTFUsage=\"" + (options.trueType ? "1" : "0") +
                                       "\"/></constants>");
  root_.write(kFont, testFont());
  // Without strings no strings file is written at all, rather than an empty one.
  if (!options.strings.empty())
    root_.write("sys/strings.xml",
                host::wideToUtf16le(L"<?xml version=\"1.0\" encoding=\"UTF-16\"?><Strings>" + options.strings +
                                        L"</Strings>",
                                    true));
  frames_.addImage(kTexture, kTextureWidth, kTextureHeight);
  // The services are made once the files are in the root, and the strings table after the
  // services.
  services_ = std::make_unique<FoundationServices>(root_.path());
  strings_ = std::make_unique<Engine::cStringTable>();
}

TextRig::~TextRig() {
  // Reverse of construction: the table goes while the services still exist. The root folder and
  // the data home outlive both, because members are destroyed after this body.
  strings_.reset();
  services_.reset();
}

std::string TextRig::fontAttributes() {
  return std::string("Font=\"") + kFont + "\" Texture=\"" + kTexture + "\"";
}

// Both texts go in unescaped, so a caller must already have written & or < as XML entities.
std::wstring stringEntry(const std::wstring& text, const std::wstring& translation) {
  return L"<s><text>" + text + L"</text><translation>" + translation + L"</translation></s>";
}

} // namespace test
