#pragma once
// Engine::cFont: a bitmap font (".fnt", resource type 3): character ranges and
// glyph records that place each character's picture in a glyph texture as
// fractions of that texture's size. The font holds no texture; the text control
// names one and combines the two. Characters are UTF-16 code units.
//
// File (little-endian, no padding): tag "tnof" (the u32 'font'), u32 range count R,
// R records of u16 first, last, base; u32 glyph count G, G records of f32 left,
// top, right, bottom, advance. Bytes after the last glyph are ignored. Loading
// checks both tables against the file, that G is at least 1, and that every
// range's glyphs (base .. base + last - first) lie inside the glyph table.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Resource.h"

namespace Engine {

class cFont : public cResource {
public:
  struct Range {
    uint16_t first = 0;  // first character
    uint16_t last = 0;   // last character
    uint16_t base = 0;   // index in the glyph table of the first character's record
  };
  // Fractions of the glyph texture; the vertical ones count upward from its bottom.
  struct Glyph {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    float advance = 0.0f;  // of the texture width
  };

  // Loads path (lower-cased, of the virtual file system) through a read buffer
  // shared by every font load. Throws the file system's exception for a missing
  // file (the std::string "File \"<path>\" not found." when there is no file
  // system) and the std::string "Specified resourse (" + path + ") is not font."
  // for a wrong tag, a table that runs past the end of the file, no glyphs, or a
  // range whose glyphs lie outside the table.
  explicit cFont(const std::string& path);
  // The same from the file's bytes in memory (not kept); path only names the file.
  cFont(const std::string& path, const uint8_t* data, size_t size);

  int getType() const override { return eResourceFont; }

  // Whether ch has a glyph: the range with the smallest last character not below
  // ch must also start at or below ch.
  bool hasGlyph(uint16_t ch) const;
  // Copies ch's glyph record to out and answers true; false, with out untouched,
  // for a character without one.
  bool getGlyph(uint16_t ch, Glyph& out) const;

  // Keyed by each range's last character; of two records with the same last
  // character the later one in the file counts.
  const std::map<uint16_t, Range>& getRanges() const { return ranges_; }
  const std::vector<Glyph>& getGlyphs() const { return glyphs_; }

private:
  void load(const std::string& path, const uint8_t* data, size_t size);
  const Glyph* find(uint16_t ch) const;

  std::map<uint16_t, Range> ranges_;
  std::vector<Glyph> glyphs_;
};

} // namespace Engine
