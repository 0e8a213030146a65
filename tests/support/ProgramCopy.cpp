/*
 * Gives a test its own path to an executable by hard-linking the program into the folder's bin
 * directory, and copies it when the link fails.
 */
#include "support/ProgramCopy.h"

#include <unistd.h>

#include <filesystem>

#include "support/TempDir.h"

namespace test {

std::string programUnderOwnName(const std::string& program, const TempDir& folder) {
  static int made = 0;
  // The process id tells test processes apart and the counter the calls within one.
  const std::string name = std::filesystem::path(program).filename().string() + "-" + std::to_string(getpid()) +
                           "-" + std::to_string(++made);
  const std::string path = folder.file("bin/" + name);
  std::filesystem::create_directories(folder.file("bin"));
  std::error_code linked;
  std::filesystem::create_hard_link(program, path, linked);
  if (linked) std::filesystem::copy_file(program, path);
  return path;
}

} // namespace test
