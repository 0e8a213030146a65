// File streams over the host's POSIX file calls.
#include "engine/core/FileStream.h"

#include <climits>  // INT_MAX

#include "engine/core/String.h"
#include "engine/platform/LastError.h"
#include "host/File.h"

namespace Engine {
namespace {

// Returns a descriptor, negative on failure. CREATE_ALWAYS is the one disposition tested; any
// other value is treated like OPEN_EXISTING.
int openOrFail(const std::string& utf8Path, uint32_t access, uint32_t disposition) {
  const bool read = (access & GENERIC_READ) != 0;
  const bool write = (access & GENERIC_WRITE) != 0;
  return host::openFile(utf8Path, read, write, disposition == CREATE_ALWAYS);
}

// Results are ints; larger requests are served up to INT_MAX bytes.
unsigned clampCount(unsigned count) { return count > unsigned(INT_MAX) ? unsigned(INT_MAX) : count; }

} // namespace

cFileStream::cFileStream(const std::string& path, uint32_t access, uint32_t disposition) {
  descriptor_ = openOrFail(path, access, disposition);
  // The destructor does not run when a constructor throws, but at this point there is no open
  // descriptor to release.
  if (descriptor_ < 0) {
    const std::string message = "Can't open file \"" + path + "\".";
    lastErrorMessage() = message;
    throw message;
  }
}

cFileStream::cFileStream(const std::wstring& path, uint32_t access, uint32_t disposition) {
  descriptor_ = openOrFail(toNarrow(path), access, disposition);
  if (descriptor_ < 0) {
    const std::wstring message = L"Can't open file \"" + path + L"\".";
    // The entry point's handlers only know narrow texts; without this the report
    // would show whatever failure came before.
    lastErrorMessage() = toNarrow(message);
    throw message;
  }
}

// Inside a destructor the call reaches this class's own close(), which does nothing if the stream
// was closed earlier.
cFileStream::~cFileStream() { close(); }

// Measures by moving: it notes the position, seeks to the end and goes back. At position 10 of a
// 100-byte file it returns 100 and leaves the position at 10. A closed stream gives 0.
long cFileStream::size() {
  if (descriptor_ < 0) return 0;
  const long current = host::seekFile(descriptor_, 0, 1);
  const long end = host::seekFile(descriptor_, 0, 2);
  host::seekFile(descriptor_, current, 0);
  return end;
}

long cFileStream::seek(long offset, int origin) {
  if (descriptor_ < 0) return 0;
  return host::seekFile(descriptor_, offset, origin);
}

int cFileStream::read(void* buffer, unsigned count) {
  if (descriptor_ < 0 || count == 0) return 0;
  // The clamp keeps the byte count within the int result: a request for 3000000000 bytes asks for
  // 2147483647, so callers must loop on the returned count.
  return static_cast<int>(host::readFile(descriptor_, buffer, clampCount(count)));
}

int cFileStream::write(const void* buffer, unsigned count) {
  if (descriptor_ < 0 || count == 0) return 0;
  return static_cast<int>(host::writeFile(descriptor_, buffer, clampCount(count)));
}

void cFileStream::close() {
  if (descriptor_ < 0) return;
  host::closeFile(descriptor_);
  // Resetting to -1 makes later calls return 0 and a second close() harmless; the system may
  // already have given the old number to another file.
  descriptor_ = -1;
}

} // namespace Engine
