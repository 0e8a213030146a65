// Sorted folder listings over opendir/readdir.
#include "host/Directory.h"

#include <algorithm>
#include <dirent.h>    // opendir, readdir
#include <fcntl.h>     // AT_SYMLINK_NOFOLLOW
#include <sys/stat.h>  // fstatat

namespace host {

// Gathers the entries in a local list, sorts that and only then appends it, so whatever out
// already holds stays in front, in its old order.
bool listDirectory(const std::string& path, std::vector<DirectoryEntry>& out) {
  DIR* folder = ::opendir(path.c_str());
  if (folder == nullptr) return false;
  std::vector<DirectoryEntry> found;
  const int descriptor = ::dirfd(folder);
  while (const dirent* item = ::readdir(folder)) {
    const std::string name = item->d_name;
    if (name == "." || name == "..") continue;
    struct stat info;
    // Looked up relative to the open folder; an entry deleted since readdir returned it fails here
    // and is skipped.
    if (::fstatat(descriptor, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISLNK(info.st_mode)) {
      // Follow a link only to see whether it names a regular file.
      if (::fstatat(descriptor, name.c_str(), &info, 0) != 0 || !S_ISREG(info.st_mode)) continue;
    }
    // For a followed link info now describes the target, but the entry keeps the link's own name.
    if (S_ISREG(info.st_mode)) found.push_back({name, false});
    else if (S_ISDIR(info.st_mode)) found.push_back({name, true});
  }
  ::closedir(folder);
  std::sort(found.begin(), found.end(),
            [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
  out.insert(out.end(), found.begin(), found.end());
  return true;
}

} // namespace host
