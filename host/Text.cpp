// System-font lines: fontconfig picks the face file (with the fallback chain and
// any synthetic bold the configuration asks for), FreeType renders the glyphs,
// and a cache keeps each face and its rendered glyphs for later lines.
#include "host/Text.h"

#include <fontconfig/fontconfig.h>  // Required for: FcFontMatch and the pattern calls
#include <ft2build.h>
#include FT_FREETYPE_H              // Required for: FT_Init_FreeType, FT_New_Face, FT_Load_Glyph
#include FT_SYNTHESIS_H             // Required for: FT_GlyphSlot_Embolden

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <unordered_map>

namespace host::text {
namespace {

// Bounds of the caches: beyond them a cache is emptied and refilled on demand.
constexpr size_t kMaxGlyphsPerFace = 4096;
constexpr size_t kMaxFaces = 16;
constexpr int kMaxPixelHeight = 1024;

struct Glyph {
  int left = 0;      // from the pen position to the bitmap's left edge
  int top = 0;       // from the baseline up to the bitmap's top row
  int width = 0;
  int rows = 0;
  long advance = 0;  // 26.6 fixed point
  std::vector<uint8_t> pixels;  // width x rows grey levels
};

struct Face {
  FT_Face face = nullptr;
  bool embolden = false;
  int ascent = 0;
  int descent = 0;
  std::unordered_map<uint32_t, Glyph> glyphs;
  ~Face() {
    if (face) FT_Done_Face(face);
  }
};

// Where fontconfig found a face name.
struct Match {
  std::string file;
  int index = 0;
  bool embolden = false;
};

struct State {
  std::mutex mutex;
  FT_Library library = nullptr;
  FcConfig* config = nullptr;
  bool started = false;
  bool failed = false;
  std::map<std::pair<std::string, bool>, Match> matches;
  std::map<std::tuple<std::string, int, bool, int>, std::unique_ptr<Face>> faces;

  ~State() {
    faces.clear();  // faces go before their library
    if (library) FT_Done_FreeType(library);
    if (config) FcConfigDestroy(config);
  }

  bool start() {
    if (started) return !failed;
    started = true;
    config = FcInitLoadConfigAndFonts();
    if (!config || FT_Init_FreeType(&library) != 0) {
      failed = true;
      library = nullptr;
    }
    return !failed;
  }
};

State& state() {
  static State instance;
  return instance;
}

bool findFace(State& s, const std::string& faceName, bool bold, Match& out) {
  const auto key = std::make_pair(faceName, bold);
  auto known = s.matches.find(key);
  if (known != s.matches.end()) {
    out = known->second;
    return !out.file.empty();
  }
  Match match;
  if (FcPattern* pattern = FcPatternCreate()) {
    // Families in order of preference; fontconfig's own aliases join behind each.
    if (!faceName.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(faceName.c_str()));
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("Courier New"));
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("monospace"));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(s.config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* found = FcFontMatch(s.config, pattern, &result)) {
      FcChar8* file = nullptr;
      int index = 0;
      FcBool embolden = FcFalse;
      if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch && file) {
        match.file = reinterpret_cast<const char*>(file);
        if (FcPatternGetInteger(found, FC_INDEX, 0, &index) == FcResultMatch) match.index = index;
        if (FcPatternGetBool(found, FC_EMBOLDEN, 0, &embolden) == FcResultMatch) match.embolden = embolden == FcTrue;
      }
      FcPatternDestroy(found);
    }
    FcPatternDestroy(pattern);
  }
  s.matches[key] = match;
  out = match;
  return !match.file.empty();
}

Face* openFace(State& s, const Match& match, int pixelHeight) {
  const auto key = std::make_tuple(match.file, match.index, match.embolden, pixelHeight);
  auto known = s.faces.find(key);
  if (known != s.faces.end()) return known->second.get();
  if (s.faces.size() >= kMaxFaces) s.faces.clear();
  auto face = std::make_unique<Face>();
  if (FT_New_Face(s.library, match.file.c_str(), match.index, &face->face) != 0) {
    face->face = nullptr;
    return nullptr;
  }
  if (FT_Set_Pixel_Sizes(face->face, 0, FT_UInt(pixelHeight)) != 0) return nullptr;
  face->embolden = match.embolden;
  const FT_Size_Metrics& metrics = face->face->size->metrics;
  face->ascent = int((metrics.ascender + 63) >> 6);
  face->descent = int((-metrics.descender + 63) >> 6);
  Face* result = face.get();
  s.faces[key] = std::move(face);
  return result;
}

const Glyph& glyphOf(Face& face, uint32_t ch) {
  auto known = face.glyphs.find(ch);
  if (known != face.glyphs.end()) return known->second;
  if (face.glyphs.size() >= kMaxGlyphsPerFace) face.glyphs.clear();
  Glyph& glyph = face.glyphs[ch];
  // Characters beyond Unicode and lone surrogates get the missing-glyph box (index 0).
  const bool valid = ch <= 0x10FFFF && (ch < 0xD800 || ch > 0xDFFF);
  const FT_UInt index = valid ? FT_Get_Char_Index(face.face, ch) : 0;
  if (FT_Load_Glyph(face.face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL) != 0) return glyph;
  FT_GlyphSlot slot = face.face->glyph;
  if (face.embolden) FT_GlyphSlot_Embolden(slot);
  glyph.advance = slot->advance.x;
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  glyph.left = slot->bitmap_left;
  glyph.top = slot->bitmap_top;
  glyph.width = int(bitmap.width);
  glyph.rows = int(bitmap.rows);
  glyph.pixels.assign(size_t(glyph.width) * size_t(glyph.rows), 0);
  for (int y = 0; y < glyph.rows; ++y) {
    const unsigned char* row = bitmap.buffer + long(y) * bitmap.pitch;
    for (int x = 0; x < glyph.width; ++x) {
      uint8_t level = 0;
      if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY)
        level = uint8_t(bitmap.num_grays > 1 ? row[x] * 255 / (bitmap.num_grays - 1) : row[x]);
      else if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
        level = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
      glyph.pixels[size_t(y) * size_t(glyph.width) + size_t(x)] = level;
    }
  }
  return glyph;
}

} // namespace

int pointsToPixels(int points) { return (points * 96 + 36) / 72; }

Line renderLine(const std::wstring& text, const std::string& faceName, int pixelHeight, bool bold) {
  Line line;
  if (pixelHeight < 1) return line;
  pixelHeight = std::min(pixelHeight, kMaxPixelHeight);
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.start()) return line;
  Match match;
  if (!findFace(s, faceName, bold, match)) return line;
  Face* face = openFace(s, match, pixelHeight);
  if (!face) return line;

  // The extent first: the sum of the advances by the face's full height.
  long pen = 0;
  for (wchar_t ch : text) pen += glyphOf(*face, uint32_t(ch)).advance;
  line.width = int(std::min<long>((pen + 63) >> 6, kMaxLineWidth));
  line.height = face->ascent + face->descent;
  if (line.width <= 0 || line.height <= 0) {
    line.width = 0;
    return line;
  }
  line.grey.assign(size_t(line.width) * size_t(line.height), 0);

  pen = 0;
  for (wchar_t ch : text) {
    const Glyph& glyph = glyphOf(*face, uint32_t(ch));
    const long originX = (pen + 32) >> 6;
    if (originX >= line.width) break;
    const long x0 = originX + glyph.left;
    const long y0 = long(face->ascent) - glyph.top;
    for (int y = 0; y < glyph.rows; ++y) {
      const long ty = y0 + y;
      if (ty < 0 || ty >= line.height) continue;
      for (int x = 0; x < glyph.width; ++x) {
        const long tx = x0 + x;
        if (tx < 0 || tx >= line.width) continue;
        uint8_t& target = line.grey[size_t(ty) * size_t(line.width) + size_t(tx)];
        // Overlapping glyphs keep the stronger ink, as drawing white on black does.
        target = std::max(target, glyph.pixels[size_t(y) * size_t(glyph.width) + size_t(x)]);
      }
    }
    pen += glyph.advance;
  }
  return line;
}

} // namespace host::text
