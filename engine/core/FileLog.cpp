// File-backed log channels; see FileLog.h for the contract.
#include "engine/core/FileLog.h"

#include <cstdarg>
#include <ctime>
#include <cwchar>

#include "engine/core/String.h"
#include "engine/platform/LastError.h"
#include "engine/platform/ProcessHelpers.h"

namespace Engine {
namespace {

// The running line number shared by every channel of the program; the first
// line written in a run is 0. Single-threaded, like the rest of the log.
unsigned lineCounter = 0;

tm localNow() {
  const time_t now = std::time(nullptr);
  tm parts{};
  localtime_r(&now, &parts);
  return parts;
}

} // namespace

cFileLog::cFileLog(const std::wstring& name, bool truncate) {
  const tm now = localNow();
  m_path = getLogFolder() + L"/" + name + L".log";
  // "e": the descriptor is not handed to child processes.
  m_file = std::fopen(toNarrow(m_path).c_str(), truncate ? "we" : "ae");
  if (m_file == nullptr) {
    cString<std::wstring> error(toWide(lastErrorMessage()) + L"Unable to open [" + m_path + L"] log file.\n");
    lastErrorMessage() = toNarrow(error);
    throw error;
  }
  std::fprintf(m_file, "%02d/%02d/%04d - %02d:%02d:%02d ", now.tm_mday, now.tm_mon + 1, now.tm_year + 1900,
               now.tm_hour, now.tm_min, now.tm_sec);
  std::fputs(std::string(56, '-').c_str(), m_file);
  std::fputc('\n', m_file);
  std::fflush(m_file);
}

cFileLog::~cFileLog() {
  if (m_file != nullptr) std::fclose(m_file);
}

void cFileLog::wprintf(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  const std::wstring text = formatWide(format, args);
  va_end(args);
  writeLine(text);
}

void cFileLog::writeLine(const std::wstring& text) {
  const tm now = localNow();
  const unsigned number = lineCounter++;
  char stamp[48];
  const int length = std::snprintf(stamp, sizeof stamp, "[%02d:%02d:%02d - %05u]\t", now.tm_hour, now.tm_min,
                                   now.tm_sec, number);
  std::string line(stamp, static_cast<size_t>(length));
  line += toNarrow(text);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), m_file);
  std::fflush(m_file);
}

} // namespace Engine
