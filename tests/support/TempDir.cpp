// Temporary folders for tests.
#include "support/TempDir.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace test {

// Creates a uniquely named folder, resolves and writes files under it, and deletes the whole tree
// at destruction. The constructor throws when the folder cannot be made, so a destructor that runs
// has a real path_ to walk.
TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  // An unset TMPDIR and an empty one both fall back to /tmp.
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/quillmoor-test-XXXXXX";
  // mkdtemp replaces the six X's in place, so pattern holds the real name afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed for " + pattern);
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Make read-only folders made by tests removable again.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // Runs before the iterator steps into this folder, so a locked one can be opened.
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  }
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::file(const std::string& relative) const { return path_ + "/" + relative; }

std::string TempDir::write(const std::string& relative, const std::string& bytes) const {
  return writeFile(file(relative), bytes);
}

std::string TempDir::writeFile(const std::string& full, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(full).parent_path());
  std::ofstream out(full, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open ends here too, since the stream stays failed.
  if (!out) throw std::runtime_error("cannot write " + full);
  return full;
}

std::string TempDir::read(const std::string& fullPath) {
  std::ifstream in(fullPath, std::ios::binary);
  std::ostringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  // Directory iteration has no specified order.
  std::sort(names.begin(), names.end());
  return names;
}

} // namespace test
