#pragma once
// Folder listings for the file system's scans. Paths are UTF-8.

#include <string>
#include <vector>

namespace host {

struct DirectoryEntry {
  std::string name;  // as on disk, no folder part
  bool folder = false;
};

// Appends the regular files and folders directly in path, sorted by name in byte
// order so that every scan sees the same order. "." and ".." are left out, and so is
// anything else that is neither a regular file nor a folder (devices, sockets,
// FIFOs). A symbolic link counts as what it points to, except that a link to a
// folder is left out: folders reached through links are never descended.
// Returns false (appending nothing) when the folder cannot be read.
bool listDirectory(const std::string& path, std::vector<DirectoryEntry>& out);

} // namespace host
