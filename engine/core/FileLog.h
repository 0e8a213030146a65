#pragma once
// Engine::cFileLog: a log channel written to <log folder>/<name>.log as UTF-8
// with LF line ends. The file is opened at construction and stays open until
// the channel is destroyed; each line is flushed before the call returns.

#include <cstdio> // FILE
#include <string>

#include "engine/core/Log.h"

namespace Engine {

class cFileLog : public cLog {
public:
  // Opens <getLogFolder()>/<name>.log, from empty when truncate is set, else
  // appending, and writes the dated header line. An open failure throws an
  // Engine::cString<std::wstring> of the last-error text followed by
  // "Unable to open [<path>] log file.\n", and stores that text (narrow) as the
  // last-error text.
  cFileLog(const std::wstring& name, bool truncate);
  ~cFileLog() override;
  cFileLog(const cFileLog&) = delete;
  cFileLog& operator=(const cFileLog&) = delete;

  void wprintf(const wchar_t* format, ...) override;

private:
  // Writes "[hh:mm:ss - nnnnn]\t" + text + "\n" and flushes.
  void writeLine(const std::wstring& text);

  std::wstring m_path;
  FILE* m_file = nullptr;
};

} // namespace Engine
