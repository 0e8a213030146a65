// Bitmap font: the checked .fnt reader and the glyph lookup.
#include "engine/platform/Font.h"

#include "engine/core/ByteReader.h"
#include "engine/core/FileSystem.h"

namespace Engine {

namespace {

const uint32_t kTag = 0x666F6E74;  // "tnof" read little-endian
// Record sizes as stored in the file: three u16 for a range, five f32 for a glyph. Their 64-bit
// type makes the table-size products in load 64-bit too.
const uint64_t kRangeBytes = 6;
const uint64_t kGlyphBytes = 20;

} // namespace

cFont::cFont(const std::string& path) {
  const cFileSystem* files = getFileSystem();
  if (!files) throw std::string("File \"") + path + "\" not found.";
  // Used only by font loading; grown to the largest font read so far.
  static std::vector<uint8_t> buffer;
  const size_t size = files->readAll(path, buffer);
  // Passes the size readAll returned, not buffer.size(), because the shared buffer may still be
  // longer from a larger font.
  load(path, buffer.data(), size);
}

cFont::cFont(const std::string& path, const uint8_t* data, size_t size) { load(path, data, size); }

void cFont::load(const std::string& path, const uint8_t* data, size_t size) {
  const std::string notFont = "Specified resourse (" + path + ") is not font.";
  cByteReader reader(data, size);
  if (!reader.has(4) || !reader.readTag(kTag)) throw notFont;

  if (!reader.has(4)) throw notFont;
  const uint32_t rangeCount = reader.readU32();
  // Checked before the vector is sized, so a damaged count cannot cause a huge allocation. In 32
  // bits a count of 715827883 times 6 would wrap to 2 and pass.
  if (!reader.has(rangeCount * kRangeBytes)) throw notFont;
  std::vector<Range> records(rangeCount);
  for (Range& range : records) {
    range.first = reader.readU16();
    range.last = reader.readU16();
    range.base = reader.readU16();
  }

  if (!reader.has(4)) throw notFont;
  const uint32_t glyphCount = reader.readU32();
  if (glyphCount == 0 || !reader.has(glyphCount * kGlyphBytes)) throw notFont;
  std::vector<Glyph> glyphs(glyphCount);
  for (Glyph& glyph : glyphs) {
    glyph.left = reader.readF32();
    glyph.top = reader.readF32();
    glyph.right = reader.readF32();
    glyph.bottom = reader.readF32();
    glyph.advance = reader.readF32();
  }

  // A range whose first lies above its last covers nothing and is never indexed.
  for (const Range& range : records)
    if (range.first <= range.last && uint64_t(range.base) + (range.last - range.first) >= glyphCount)
      throw notFont;

  // The members change only here, after every check has passed.
  for (const Range& range : records) ranges_[range.last] = range;
  glyphs_.swap(glyphs);
}

const cFont::Glyph* cFont::find(uint16_t ch) const {
  // The map is keyed by last character, so this gives the only candidate. With ranges 32..47 and
  // 65..90, character 50 lands on 65..90 and is refused below because 50 < 65.
  auto found = ranges_.lower_bound(ch);
  if (found == ranges_.end()) return nullptr;
  const Range& range = found->second;
  if (ch < range.first) return nullptr;
  // With first 65 and base 10, character 67 gives index 12. It stays inside the table because ch
  // is at most range.last and load checked that range's last glyph.
  return &glyphs_[size_t(ch - range.first) + range.base];
}

bool cFont::hasGlyph(uint16_t ch) const { return find(ch) != nullptr; }

bool cFont::getGlyph(uint16_t ch, Glyph& out) const {
  const Glyph* glyph = find(ch);
  if (!glyph) return false;
  out = *glyph;
  return true;
}

} // namespace Engine
