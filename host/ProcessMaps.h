#pragma once
// The process's memory mappings, read from /proc/self/maps into fixed storage
// with plain read calls: no heap, no stdio, no locks, so a signal handler may
// use it. One reader at a time (the storage is static).

#include <cstddef>  // size_t
#include <cstdint>  // uint64_t

namespace host {

class ProcessMaps {
public:
  struct Mapping {
    uint64_t start = 0, end = 0;  // [start, end)
    uint64_t offset = 0;          // file offset of start
    uint64_t device = 0, inode = 0;
    bool readable = false;
    const char* path = nullptr;   // into text(); not 0-terminated
    size_t pathLength = 0;        // 0 for anonymous memory
  };

  // Reads the table afresh; false when /proc/self/maps cannot be read (errno
  // kept). A table larger than the storage keeps its whole leading lines.
  bool load();

  // The table's text as the system gave it (whole lines).
  const char* text() const;
  size_t textSize() const;

  size_t count() const;
  const Mapping& at(size_t index) const;
  // The mapping holding address, or null.
  const Mapping* find(uint64_t address) const;
  // True when [address, address + size) lies in readable mappings end to end.
  bool isReadable(uint64_t address, uint64_t size) const;
  // True when both mappings name the same file (device, inode and path).
  static bool sameFile(const Mapping& a, const Mapping& b);
};

} // namespace host
