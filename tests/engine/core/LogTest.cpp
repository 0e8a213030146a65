// The channel interface's formatting: narrow text reaches the wide writer
// unchanged and unbounded.
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdarg>
#include <vector>

namespace {

// Keeps the formatted text of every line instead of writing a file.
class RecordingLog : public Engine::cLog {
public:
  void wprintf(const wchar_t* format, ...) override {
    va_list args;
    va_start(args, format);
    lines.push_back(formatWide(format, args));
    va_end(args);
  }
  std::vector<std::wstring> lines;
};

TEST(Log, NarrowAndWideFormatsGiveTheSameLine) {
  RecordingLog log;
  log.printf("n=%d x=%.2f s=%s c=%c", 42, 1.5, "h\xc3\xa9llo \xf0\x9f\x98\x80", 'z');
  log.wprintf(L"n=%d x=%.2f s=%ls c=%lc", 42, 1.5, L"h\u00e9llo \U0001F600", L'z');
  log.printf("%s", "100% sure %d");
  log.wprintf(L"%ls", L"100% sure %d");
  log.printf("%5s|%-3d|%05u", "ab", 7, 12u);
  log.wprintf(L"%5ls|%-3d|%05u", L"ab", 7, 12u);
  ASSERT_EQ(log.lines.size(), 6u);
  EXPECT_EQ(log.lines[0], L"n=42 x=1.50 s=h\u00e9llo \U0001F600 c=z");
  EXPECT_EQ(log.lines[2], L"100% sure %d") << "text passed in is never read as a format";
  EXPECT_EQ(log.lines[4], L"   ab|7  |00012");
  for (size_t i = 0; i < log.lines.size(); i += 2) {
    SCOPED_TRACE(i);
    EXPECT_EQ(log.lines[i], log.lines[i + 1]);
  }
}

TEST(Log, LongTextIsNeverCut) {
  RecordingLog log;
  const std::string narrow = std::string(5000, 'n') + "\xc3\xa9" + "end";
  const std::wstring wide = std::wstring(300000, L'w') + L"\u00e9end";
  log.printf("[%s]", narrow.c_str());
  log.wprintf(L"[%ls]", wide.c_str());
  ASSERT_EQ(log.lines.size(), 2u);
  EXPECT_EQ(log.lines[0], L"[" + std::wstring(5000, L'n') + L"\u00e9end]");
  EXPECT_EQ(log.lines[1], L"[" + wide + L"]");
}

TEST(Log, UnformattableTextFallsBackToTheFormat) {
  RecordingLog log;
  // A narrow argument in a wide format is converted by the C locale, which
  // refuses non-ASCII bytes: the line still appears, as its format.
  const std::string previous = std::setlocale(LC_CTYPE, nullptr);
  std::setlocale(LC_CTYPE, "C");
  log.wprintf(L"bad %s here", "\xc3\xa9");
  std::setlocale(LC_CTYPE, previous.c_str());
  log.printf(nullptr);
  ASSERT_EQ(log.lines.size(), 2u);
  EXPECT_EQ(log.lines[0], L"bad %s here");
  EXPECT_EQ(log.lines[1], L"");
}

} // namespace
