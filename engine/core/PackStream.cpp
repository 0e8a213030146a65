// Pack streams over minizip handles borrowed from a pack archive.
#include "engine/core/PackStream.h"

#include <climits>  // INT_MAX
#include <minizip/unzip.h>

#include "engine/core/PackArchive.h"
#include "engine/core/String.h"
#include "engine/platform/LastError.h"

namespace Engine {
namespace {

[[noreturn]] void fail(const std::string& message) {
  lastErrorMessage() = message;
  throw cString<std::string>(message);
}

unsigned clampCount(unsigned count) { return count > unsigned(INT_MAX) ? unsigned(INT_MAX) : count; }

} // namespace

cPackStream::cPackStream(const std::wstring& packPath, const std::string& entryKey,
                         const cPackPosition& position)
    : pack_(std::make_shared<cPackArchive>(packPath)) {
  openEntry(entryKey, position);
}

cPackStream::cPackStream(std::shared_ptr<cPackArchive> pack, const std::string& entryKey,
                         const cPackPosition& position)
    : pack_(std::move(pack)) {
  openEntry(entryKey, position);
}

void cPackStream::openEntry(const std::string& entryKey, const cPackPosition& position) {
  auto path = [this] { return toNarrow(pack_->path()); };
  unzFile zip = static_cast<unzFile>(pack_->borrow());
  if (zip == nullptr) fail("Cant't open pack file '" + path() + "'");

  unz64_file_pos record;
  record.pos_in_zip_directory = position.directoryOffset;
  record.num_of_file = position.entryNumber;
  if (unzGoToFilePos64(zip, &record) != UNZ_OK) {
    pack_->giveBack(zip);
    fail("Cant't find file '" + entryKey + "' in the '" + path() + "' pack.");
  }
  // The record was just read, so asking for it before the entry is opened costs no
  // read of the file.
  unz_file_info64 info;
  if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
      unzOpenCurrentFile(zip) != UNZ_OK) {
    pack_->giveBack(zip);  // also closes an entry opened above
    fail("Cant't open file '" + entryKey + "' in the '" + path() + "' pack.");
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
  pack_->giveBack(zip_);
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
