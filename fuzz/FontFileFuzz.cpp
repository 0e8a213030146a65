// Loads bitmap fonts from arbitrary bytes. A font that loads must answer every
// character its ranges cover with the record at first-relative offset plus base,
// inside the glyph table, and nothing outside them; a refusal must be the
// font's own text.
#include "engine/platform/Font.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

bool sameGlyph(const Engine::cFont::Glyph& a, const Engine::cFont::Glyph& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

void probe(const Engine::cFont& font, uint32_t ch) {
  if (ch > 0xFFFF) return;
  Engine::cFont::Glyph out;
  const bool found = font.getGlyph(uint16_t(ch), out);
  check(found == font.hasGlyph(uint16_t(ch)));
  const auto& ranges = font.getRanges();
  auto range = ranges.lower_bound(uint16_t(ch));
  const bool covered = range != ranges.end() && ch >= range->second.first;
  check(found == covered);
  if (!found) return;
  const size_t index = size_t(ch - range->second.first) + range->second.base;
  check(index < font.getGlyphs().size());
  check(sameGlyph(out, font.getGlyphs()[index]));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    Engine::cFont font("fuzz.fnt", data, size);
    check(!font.getGlyphs().empty());
    for (const auto& entry : font.getRanges()) {
      const auto& r = entry.second;
      for (uint32_t ch : {uint32_t(r.first) - 1, uint32_t(r.first), uint32_t(r.first) + 1, uint32_t(r.last) - 1,
                          uint32_t(r.last), uint32_t(r.last) + 1})
        probe(font, ch);
    }
    probe(font, 0);
    probe(font, 0xFFFF);
  } catch (const std::string& text) {
    check(text == "Specified resourse (fuzz.fnt) is not font.");
  }
  return 0;
}
