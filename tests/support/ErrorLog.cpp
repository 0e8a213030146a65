// The "error" log channel opened in a temporary folder for tests.
#include "support/ErrorLog.h"

#include <filesystem>
#include <sstream>

#include "engine/core/LogManager.h"
#include "engine/core/String.h"
#include "engine/platform/ProcessHelpers.h"
#include "support/TempDir.h"

namespace test {

namespace {

// Opens the channel in a folder that lives as long as the process; later channels
// go back to the usual folder choice.
const std::string& errorLogPath() {
  static TempDir* folder = nullptr;  // kept to the end: the channel stays open until exit
  static std::string path;
  if (folder == nullptr) {
    folder = new TempDir;
    Engine::setLogFolder(Engine::toWide(folder->path()));
    // Appending (the folder is new): the file can be emptied under the channel.
    Engine::cLogManager::getInstance()->getLog(L"error", false);
    Engine::setLogFolder(L"");
    path = folder->file("error.log");
  }
  return path;
}

// Opened before any test runs: a test that logs first would otherwise open the
// channel in the usual folder, out of the tests' sight.
[[maybe_unused]] const bool openedBeforeTests = (errorLogPath(), true);

} // namespace

std::string errorLogText() { return TempDir::read(errorLogPath()); }

void clearErrorLog() { std::filesystem::resize_file(errorLogPath(), 0); }

size_t errorLogLines(const std::string& needle) {
  std::istringstream lines(errorLogText());
  size_t count = 0;
  for (std::string line; std::getline(lines, line);)
    if (line.find(needle) != std::string::npos) ++count;
  return count;
}

} // namespace test
