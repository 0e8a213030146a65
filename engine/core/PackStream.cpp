// Pack streams over minizip; the pack file is opened through the engine's own
// open function so that the engine's wide path is what names it.
#include "engine/core/PackStream.h"

#include <climits>  // INT_MAX
#include <cstdio>
#include <minizip/unzip.h>

#include "engine/core/String.h"
#include "engine/platform/LastError.h"

namespace Engine {
namespace {

// minizip hands the path over as UTF-8 text; it is taken back to the engine's wide
// path and then given to the system in the system's own encoding. Only the three
// modes minizip asks for are served.
voidpf ZCALLBACK openPackFile(voidpf /*opaque*/, const char* filename, int mode) {
  if (filename == nullptr) return nullptr;
  const char* fileMode = nullptr;
  if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) == ZLIB_FILEFUNC_MODE_READ) fileMode = "rb";
  else if (mode & ZLIB_FILEFUNC_MODE_EXISTING) fileMode = "r+b";
  else if (mode & ZLIB_FILEFUNC_MODE_CREATE) fileMode = "wb";
  if (fileMode == nullptr) return nullptr;
  const std::wstring widePath = toWide(filename);
  return std::fopen(toNarrow(widePath).c_str(), fileMode);
}

[[noreturn]] void fail(const std::string& message) {
  lastErrorMessage() = message;
  throw cString<std::string>(message);
}

unsigned clampCount(unsigned count) { return count > unsigned(INT_MAX) ? unsigned(INT_MAX) : count; }

} // namespace

cPackStream::cPackStream(const std::wstring& packPath, const std::string& entryKey,
                         const cPackPosition& position) {
  const std::string path = toNarrow(packPath);
  zlib_filefunc_def functions;
  fill_fopen_filefunc(&functions);
  functions.zopen_file = openPackFile;
  unzFile zip = unzOpen2(path.c_str(), &functions);
  if (zip == nullptr) fail("Cant't open pack file '" + path + "'");

  unz_file_pos record;
  record.pos_in_zip_directory = static_cast<uLong>(position.directoryOffset);
  record.num_of_file = static_cast<uLong>(position.entryNumber);
  if (unzGoToFilePos(zip, &record) != UNZ_OK) {
    unzClose(zip);
    fail("Cant't find file '" + entryKey + "' in the '" + path + "' pack.");
  }
  unz_file_info info;
  if (unzOpenCurrentFile(zip) != UNZ_OK ||
      unzGetCurrentFileInfo(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
    unzClose(zip);  // also closes an entry opened above
    fail("Cant't open file '" + entryKey + "' in the '" + path + "' pack.");
  }
  zip_ = zip;
  size_ = static_cast<uint32_t>(info.uncompressed_size);
}

cPackStream::~cPackStream() { close(); }

long cPackStream::size() { return zip_ ? static_cast<long>(size_) : 0; }

long cPackStream::seek(long offset, int origin) {
  if (zip_ == nullptr) return 0;
  const long base = origin == 1 ? position_ : origin == 2 ? static_cast<long>(size_) : 0;
  long target = 0;
  if (__builtin_add_overflow(base, offset, &target) || target < 0) return -1;
  if (target > static_cast<long>(size_)) target = static_cast<long>(size_);
  if (target < position_ && !reopenEntry()) return -1;
  skip(target - position_);
  return position_;
}

int cPackStream::read(void* buffer, unsigned count) {
  if (zip_ == nullptr || count == 0) return 0;
  const int got = unzReadCurrentFile(static_cast<unzFile>(zip_), buffer, clampCount(count));
  if (got <= 0) return 0;
  position_ += got;
  return got;
}

int cPackStream::write(const void* /*buffer*/, unsigned /*count*/) { return 0; }

void cPackStream::close() {
  if (zip_ == nullptr) return;
  unzFile zip = static_cast<unzFile>(zip_);
  unzCloseCurrentFile(zip);
  unzClose(zip);
  zip_ = nullptr;
  size_ = 0;
  position_ = 0;
}

// Inflation only runs forward, so going back means starting the entry again.
bool cPackStream::reopenEntry() {
  unzFile zip = static_cast<unzFile>(zip_);
  unzCloseCurrentFile(zip);  // a CRC complaint about a partly read entry means nothing here
  position_ = 0;
  return unzOpenCurrentFile(zip) == UNZ_OK;
}

void cPackStream::skip(long count) {
  char scratch[16384];
  while (count > 0) {
    const unsigned chunk = count < long(sizeof scratch) ? unsigned(count) : unsigned(sizeof scratch);
    const int got = read(scratch, chunk);
    if (got <= 0) return;
    count -= got;
  }
}

} // namespace Engine
