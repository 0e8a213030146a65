#pragma once
// A small reader of minidump files for tests: the header, the stream
// directory and the streams the crash-dump writer puts in, each read by its
// byte offsets in the published layout (independently of the writer's code).
// Any offset or size outside the file throws std::runtime_error.

#include <cstdint>
#include <string>
#include <vector>

namespace test {

class MinidumpReader {
public:
  struct Exception {
    uint32_t threadId = 0, code = 0, flags = 0;
    uint64_t address = 0;
    uint32_t contextSize = 0, contextOffset = 0;
  };
  struct Thread {
    uint32_t id = 0;
    uint64_t stackStart = 0;
    uint32_t stackSize = 0, stackOffset = 0;
    uint32_t contextSize = 0, contextOffset = 0;
  };
  // The x86-64 registers the tests look at.
  struct Context {
    uint32_t flags = 0;
    uint64_t ip = 0, sp = 0;
  };
  struct Module {
    uint64_t base = 0;
    uint32_t size = 0;
    std::string name;     // UTF-8
    uint32_t codeViewSignature = 0;
    std::string buildId;  // lower-case hex of the bytes after the signature
  };
  struct MemoryRange {
    uint64_t start = 0;
    uint32_t size = 0, offset = 0;
  };

  explicit MinidumpReader(std::string bytes);
  static MinidumpReader fromFile(const std::string& path);

  uint32_t signature() const { return u32(0); }
  uint32_t version() const { return u32(4); }
  // Every stream type in directory order.
  std::vector<uint32_t> streamTypes() const;
  // The first stream of this type as {offset, size}; throws when absent.
  std::pair<uint32_t, uint32_t> streamPlace(uint32_t type) const;

  Exception exception() const;
  std::vector<Thread> threads() const;
  Context context(uint32_t offset, uint32_t size) const;
  std::vector<Module> modules() const;
  std::vector<MemoryRange> memoryList() const;
  uint16_t processorArchitecture() const;
  uint32_t platformId() const;
  // The process id of the misc-info stream; 0 when it gives none.
  uint32_t processId() const;
  // The Linux maps stream's text.
  std::string linuxMaps() const;
  // The length-prefixed UTF-16LE string at offset, as UTF-8.
  std::string stringAt(uint32_t offset) const;
  // size bytes at offset in the file.
  std::string bytesAt(uint32_t offset, uint32_t size) const;

private:
  std::pair<uint32_t, uint32_t> stream(uint32_t type) const;
  uint16_t u16(uint64_t at) const;
  uint32_t u32(uint64_t at) const;
  uint64_t u64(uint64_t at) const;
  void need(uint64_t at, uint64_t size) const;

  std::string bytes_;
};

// The GNU build id of the ELF file at path as lower-case hex, read from the
// file's program headers; empty when it has none.
std::string elfFileBuildId(const std::string& path);

} // namespace test
