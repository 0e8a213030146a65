// Removing what killed writers left behind; see LeftoverTemporaries.h.
#include "engine/core/LeftoverTemporaries.h"

#include <vector>

#include "engine/core/ReplacingFileStream.h"
#include "host/Directory.h"
#include "host/File.h"

namespace Engine {
namespace {

constexpr size_t kSuffixLength = 6;  // the random part host::createUniqueFile appends

bool isAsciiLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

} // namespace

bool cLeftoverTemporaries::isUnmarkedTemporaryName(const std::string& name, std::string& target) {
  // "." + at least one character + "." + the suffix.
  if (name.size() < 3 + kSuffixLength || name[0] != '.' || name[name.size() - kSuffixLength - 1] != '.') return false;
  for (size_t i = name.size() - kSuffixLength; i < name.size(); ++i) {
    if (!isAsciiLetterOrDigit(name[i])) return false;
  }
  target = name.substr(1, name.size() - kSuffixLength - 2);
  return true;
}

bool cLeftoverTemporaries::isTemporaryName(const std::string& name) {
  std::string marked;
  const std::string mark = std::string(".") + cReplacingFileStream::TEMPORARY_MARK;
  return isUnmarkedTemporaryName(name, marked) && marked.size() > mark.size() &&
         marked.compare(marked.size() - mark.size(), mark.size(), mark) == 0;
}

bool cLeftoverTemporaries::isLeftover(const std::string& name, const std::set<std::string>& files) {
  std::string target;
  return isTemporaryName(name) || (isUnmarkedTemporaryName(name, target) && files.count(target) != 0);
}

void cLeftoverTemporaries::remove(const std::string& folder) {
  if (folder.empty()) return;
  // Without the start time (0) no file is known by its age to be abandoned.
  removeAbandoned(folder.back() == '/' ? folder : folder + "/", host::processStartTime());
}

void cLeftoverTemporaries::removeAbandoned(const std::string& folder, double started) {
  std::vector<host::DirectoryEntry> entries;
  host::listDirectory(folder, entries);
  std::set<std::string> files;
  for (const host::DirectoryEntry& entry : entries) {
    if (!entry.folder) files.insert(entry.name);
  }
  for (const host::DirectoryEntry& entry : entries) {
    const std::string path = folder + entry.name;
    if (entry.folder) {
      removeAbandoned(path + "/", started);
    } else if (isTemporaryName(entry.name)) {
      // Its writer holds it while it lives.
      host::removeAbandonedFile(path, started);
    } else if (isLeftover(entry.name, files) && host::isOwnFileOlderThan(path, started)) {
      // Earlier writers took no lock: only the age tells.
      host::removeFile(path);
    }
  }
}

} // namespace Engine
