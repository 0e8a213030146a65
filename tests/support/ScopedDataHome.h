#pragma once
// A private XDG data home for the lifetime of the object, so the file systems that
// tests build never write into the real user's data folder; and the constants
// file that every data root needs before a file system starts over it.

#include <string>

#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace test {

// The application directory writeConstants names unless told otherwise.
extern const char* const kTestAppDirectory;

class ScopedDataHome {
public:
  // A fresh folder, with XDG_DATA_HOME pointing at it.
  ScopedDataHome();
  const std::string& path() const { return dir_.path(); }
  // Where a file system puts its data folder for appDirectory: path() + "/" +
  // appDirectory + "/".
  std::string dataFolder(const std::string& appDirectory = kTestAppDirectory) const;

private:
  TempDir dir_;
  ScopedEnv env_;
};

// Writes rootFolder + "/sys/constants.xml" with a "game" element whose
// "app_directory" is appDirectory; returns the file's path.
std::string writeConstants(const std::string& rootFolder, const std::string& appDirectory = kTestAppDirectory);

} // namespace test
