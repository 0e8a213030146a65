#pragma once
// A fresh folder under the system's temporary folder, removed with its contents
// when the object goes out of scope. Tests build their data roots inside it.

#include <string>
#include <vector>

namespace test {

class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + relative
  std::string file(const std::string& relative) const;
  // Writes bytes to relative (creating folders on the way) and returns the full path.
  std::string write(const std::string& relative, const std::string& bytes) const;
  // Writes bytes to any full path (creating folders on the way) and returns it.
  static std::string writeFile(const std::string& fullPath, const std::string& bytes);
  // Whole contents of a file, or an empty string when it cannot be read.
  static std::string read(const std::string& fullPath);

private:
  std::string path_;
};

// Every name in folder (files and folders, hidden ones included, no path), sorted.
std::vector<std::string> namesIn(const std::string& folder);

} // namespace test
