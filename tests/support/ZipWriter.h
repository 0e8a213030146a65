#pragma once
// Zip packs made by tests with minizip's writer, so every fixture is our own.

#include <string>
#include <vector>

namespace test {

struct ZipEntry {
  std::string name;   // a name ending in "/" makes a folder entry
  std::string bytes;
  bool deflate = true;  // false: stored
};

// Writes a zip archive at fullPath (creating its folders) holding entries in the given order; throws
// std::runtime_error when minizip refuses.
void writeZip(const std::string& fullPath, const std::vector<ZipEntry>& entries);

// A valid zip archive without entries (only the end record), with an optional comment.
std::string emptyZipBytes(const std::string& comment = "");

} // namespace test
