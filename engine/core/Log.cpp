// The channel interface's formatting; see Log.h for the contract.
#include "engine/core/Log.h"

#include <cerrno>
#include <cstdio>
#include <cwchar>
#include <vector>

#include "engine/core/String.h"

namespace Engine {
namespace {

// Wide formatting cannot report the size it needs, so its buffer grows by
// doubling up to this many characters (64 MiB) before giving up.
constexpr size_t kMaxWideChars = size_t(1) << 24;

} // namespace

void cLog::printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = formatNarrow(format, args);
  va_end(args);
  // NOTE: the text goes in as an argument, so a "%" inside it is not a directive.
  this->wprintf(L"%ls", toWide(text).c_str());
}

std::string cLog::formatNarrow(const char* format, va_list args) {
  if (format == nullptr) return std::string();
  char small[512];
  va_list attempt;
  va_copy(attempt, args);
  const int needed = std::vsnprintf(small, sizeof small, format, attempt);
  va_end(attempt);
  if (needed < 0) return format;
  if (static_cast<size_t>(needed) < sizeof small) return std::string(small, static_cast<size_t>(needed));
  std::vector<char> buffer(static_cast<size_t>(needed) + 1);
  va_copy(attempt, args);
  const int written = std::vsnprintf(buffer.data(), buffer.size(), format, attempt);
  va_end(attempt);
  if (written < 0) return format;
  return std::string(buffer.data(), static_cast<size_t>(written));
}

std::wstring cLog::formatWide(const wchar_t* format, va_list args) {
  if (format == nullptr) return std::wstring();
  std::vector<wchar_t> buffer(256);
  for (;;) {
    va_list attempt;
    va_copy(attempt, args);
    errno = 0;
    const int written = std::vswprintf(buffer.data(), buffer.size(), format, attempt);
    const int code = errno;
    va_end(attempt);
    if (written >= 0) return std::wstring(buffer.data(), static_cast<size_t>(written));
    // glibc reports a full buffer as -1 with errno untouched; EILSEQ means a narrow
    // argument the locale cannot convert, which no buffer size cures.
    if (code == EILSEQ || buffer.size() >= kMaxWideChars) return format;
    buffer.resize(buffer.size() * 2);
  }
}

} // namespace Engine
