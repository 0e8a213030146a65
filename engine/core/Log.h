#pragma once
// Engine::cLog: one named log channel. Every call writes one whole line, stamped
// with the local time and the program-wide line number, and flushed at once.
// Narrow text is UTF-8; narrow and wide lines with the same text look alike.

#include <cstdarg> // va_list
#include <string>

namespace Engine {

class cLog {
public:
  // Formats with the C printf rules (no length limit) and writes the text as
  // one line through wprintf.
  virtual void printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Formats with the C wide printf rules (wide text arguments use "%ls") and
  // writes one line.
  virtual void wprintf(const wchar_t* format, ...) = 0;
  virtual ~cLog() = default;

protected:
  // The formatted text, however long. A text the C library refuses to format
  // (a character the current locale cannot convert) gives the format itself.
  static std::string formatNarrow(const char* format, va_list args);
  static std::wstring formatWide(const wchar_t* format, va_list args);
};

} // namespace Engine
