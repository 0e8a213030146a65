#pragma once
// Engine::cFileStream: a byte stream over one operating-system file, unbuffered.
// Construction opens the file or throws "Can't open file \"<path>\"." (a std::string
// for a narrow path, a std::wstring for a wide one), storing the narrow text as the
// last-error text first. Read and write never throw; a short count is the only sign.

#include <cstdint>
#include <string>

#include "engine/core/Stream.h"

namespace Engine {

// Access bits (may be combined).
constexpr uint32_t GENERIC_READ = 0x80000000u;
constexpr uint32_t GENERIC_WRITE = 0x40000000u;
// Dispositions.
constexpr uint32_t CREATE_ALWAYS = 2;  // create, or empty an existing file
constexpr uint32_t OPEN_EXISTING = 3;  // the file must exist

class cFileStream : public cStream {
public:
  // path is UTF-8.
  cFileStream(const std::string& path, uint32_t access, uint32_t disposition);
  cFileStream(const std::wstring& path, uint32_t access, uint32_t disposition);
  ~cFileStream() override;
  cFileStream(const cFileStream&) = delete;
  cFileStream& operator=(const cFileStream&) = delete;

  // Total length; the current position is kept.
  long size() override;
  // origin 1 = current, 2 = end, every other value = start; returns the new position
  // (-1 when the system refuses, e.g. a negative target).
  long seek(long offset, int origin) override;
  int read(void* buffer, unsigned count) override;
  int write(const void* buffer, unsigned count) override;
  void close() override;

private:
  int descriptor_ = -1;  // -1 once closed
};

} // namespace Engine
