// Removing what killed writers left behind; see LeftoverTemporaries.h.
#include "engine/core/LeftoverTemporaries.h"

#include <vector>

#include "host/Directory.h"
#include "host/File.h"

namespace Engine {
namespace {

constexpr size_t kSuffixLength = 6;  // the random part host::createUniqueFile appends

bool isAsciiLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

} // namespace

bool cLeftoverTemporaries::isTemporaryName(const std::string& name) {
  // "." + at least one character + "." + the suffix.
  if (name.size() < 3 + kSuffixLength || name[0] != '.' || name[name.size() - kSuffixLength - 1] != '.') return false;
  for (size_t i = name.size() - kSuffixLength; i < name.size(); ++i) {
    if (!isAsciiLetterOrDigit(name[i])) return false;
  }
  return true;
}

void cLeftoverTemporaries::remove(const std::string& folder) {
  // Without the start time no file is known to be another process's.
  const double started = host::processStartTime();
  if (started <= 0.0 || folder.empty()) return;
  removeOlderThan(folder.back() == '/' ? folder : folder + "/", started);
}

void cLeftoverTemporaries::removeOlderThan(const std::string& folder, double started) {
  std::vector<host::DirectoryEntry> entries;
  host::listDirectory(folder, entries);
  for (const host::DirectoryEntry& entry : entries) {
    const std::string path = folder + entry.name;
    if (entry.folder) {
      removeOlderThan(path + "/", started);
    } else if (isTemporaryName(entry.name) && host::isOwnFileOlderThan(path, started)) {
      host::removeFile(path);
    }
  }
}

} // namespace Engine
