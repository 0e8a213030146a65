// Conversions between the engine's wide and narrow text, and wide lower-casing.
#include "engine/core/String.h"

#include "host/Utf.h"

#include <cstdint>

namespace Engine {
namespace {

// One run of upper-case letters whose lower-case forms sit at a fixed distance.
// With step 2 only every other character of the run (first, first + 2, ...) is an
// upper-case letter; the ones between are already lower case.
struct LowerRun {
  uint32_t first;
  uint32_t last;
  int32_t delta;
  uint32_t step;
};

// Unicode's simple lower-case mapping for the blocks the game's texts and paths use.
// Sorted by first; runs do not overlap.
constexpr LowerRun kLowerRuns[] = {
    {0x0041, 0x005A, 32, 1},    // A-Z
    {0x00C0, 0x00D6, 32, 1},    // Latin-1 letters (the multiplication sign 0xD7 is not one)
    {0x00D8, 0x00DE, 32, 1},
    {0x0100, 0x012E, 1, 2},     // Latin Extended-A pairs
    {0x0130, 0x0130, -199, 1},  // capital I with dot -> i
    {0x0132, 0x0136, 1, 2},
    {0x0139, 0x0147, 1, 2},
    {0x014A, 0x0176, 1, 2},
    {0x0178, 0x0178, -121, 1},  // capital Y with diaeresis -> 0xFF
    {0x0179, 0x017D, 1, 2},
    {0x0386, 0x0386, 38, 1},    // Greek with tonos
    {0x0388, 0x038A, 37, 1},
    {0x038C, 0x038C, 64, 1},
    {0x038E, 0x038F, 63, 1},
    {0x0391, 0x03A1, 32, 1},    // Greek capitals (0x03A2 is unassigned)
    {0x03A3, 0x03AB, 32, 1},
    {0x0400, 0x040F, 80, 1},    // Cyrillic capitals with marks
    {0x0410, 0x042F, 32, 1},    // Cyrillic basic capitals
    {0x0460, 0x0480, 1, 2},     // historic and non-Russian Cyrillic pairs
    {0x048A, 0x04BE, 1, 2},
    {0x04C0, 0x04C0, 15, 1},    // palochka
    {0x04C1, 0x04CD, 1, 2},
    {0x04D0, 0x052E, 1, 2},
};

wchar_t lowerChar(wchar_t ch) {
  const auto u = static_cast<uint32_t>(ch);
  if (u < 0x41 || u > 0x052E) return ch;
  for (const LowerRun& run : kLowerRuns) {
    if (u < run.first) break;
    if (u <= run.last && (u - run.first) % run.step == 0)
      return static_cast<wchar_t>(static_cast<int32_t>(u) + run.delta);
  }
  return ch;
}

} // namespace

std::string toNarrow(const std::wstring& text) { return host::wideToUtf8(text); }

std::wstring toWide(const std::string& text) { return host::utf8ToWide(text); }

cString<std::wstring>& cString<std::wstring>::toLower() {
  for (wchar_t& ch : *this) ch = lowerChar(ch);
  return *this;
}

} // namespace Engine
