// SDL's errors kept across its forked copies; see SdlErrorLog.h.
#include "host/SdlErrorLog.h"

#include "host/File.h"

#include <SDL.h>

#include <sys/mman.h>   // memfd_create
#include <unistd.h>

#include <cstdlib>      // strtol

namespace host {
namespace {

// The file the logs go to: one line per error, "<process id> <text>".
int logFile = -1;
pid_t loggingProcess = 0;
SDL_LogOutputFunction replacedOutput = nullptr;
void* replacedData = nullptr;
SDL_LogPriority replacedPriority = SDL_LOG_PRIORITY_CRITICAL;

extern "C" void keepError(void* data, int category, SDL_LogPriority priority, const char* message) {
  if (category != SDL_LOG_CATEGORY_ERROR || logFile < 0) {
    if (replacedOutput != nullptr) replacedOutput(replacedData, category, priority, message);
    return;
  }
  std::string line = std::to_string(::getpid()) + ' ' + (message != nullptr ? message : "");
  for (char& character : line) {
    if (character == '\n') character = ' ';
  }
  line += '\n';
  // One write: the file's position is shared with the copies, and each write
  // lands whole after the ones before.
  writeFile(logFile, line.data(), line.size());
}

} // namespace

SdlErrorLog::SdlErrorLog() {
  logFile = ::memfd_create("sdl errors", MFD_CLOEXEC);
  loggingProcess = ::getpid();
  SDL_LogGetOutputFunction(&replacedOutput, &replacedData);
  replacedPriority = SDL_LogGetPriority(SDL_LOG_CATEGORY_ERROR);
  SDL_LogSetOutputFunction(keepError, nullptr);
  SDL_LogSetPriority(SDL_LOG_CATEGORY_ERROR, SDL_LOG_PRIORITY_DEBUG);
}

SdlErrorLog::~SdlErrorLog() {
  SDL_LogSetPriority(SDL_LOG_CATEGORY_ERROR, replacedPriority);
  SDL_LogSetOutputFunction(replacedOutput, replacedData);
  if (logFile >= 0) ::close(logFile);
  logFile = -1;
}

std::string SdlErrorLog::ofCopies() const { return joined(true); }

std::string SdlErrorLog::all() const { return joined(false); }

std::string SdlErrorLog::joined(bool copiesOnly) const {
  const std::string lines = logFile >= 0 ? readWholeFile(logFile) : std::string();
  std::string errors;
  for (size_t start = 0; start < lines.size();) {
    size_t end = lines.find('\n', start);
    if (end == std::string::npos) end = lines.size();
    const size_t space = lines.find(' ', start);
    const bool ofCopy = std::strtol(lines.c_str() + start, nullptr, 10) != loggingProcess;
    if (space < end && (ofCopy || !copiesOnly)) {
      if (!errors.empty()) errors += "; ";
      errors.append(lines, space + 1, end - space - 1);
    }
    start = end + 1;
  }
  return errors;
}

} // namespace host
