// The pack finder: a plain pack's central directory read in one go and walked in
// memory; any other pack (zip64, bytes before the archive, a long comment, an
// irregular directory) through minizip's entry-by-entry walk, which also gives
// every refusal. Packs without entries are recognised here (Debian's minizip
// refuses to open those).
#include "engine/core/PackFinder.h"

#include <cstdint>
#include <memory>
#include <minizip/unzip.h>
#include <vector>

#include "engine/core/String.h"
#include "host/File.h"

namespace Engine {

class cPackFinder {
public:
  unzFile zip = nullptr;  // minizip's walk; null for a directory read whole or no entries
  // The directory read whole: its bytes, where it starts in the file, its entry
  // count, and the entry the walk stands on (its index and record offset).
  std::vector<unsigned char> directory;
  uint64_t directoryOffset = 0;
  uint64_t entries = 0;
  uint64_t entry = 0;
  size_t record = 0;
};

namespace {

// End-of-central-directory record: fixed 22 bytes followed by a comment of up to
// 65,535 bytes, at the very end of the file.
constexpr size_t kEndRecordSize = 22;
constexpr size_t kMaxComment = 0xFFFF;

uint32_t little16(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t little32(const unsigned char* p) { return little16(p) | little16(p + 2) << 16; }

// True when the file at path is a well-formed zip archive that lists no entries.
bool isEmptyPack(const std::string& path) {
  const int descriptor = host::openFile(path, true, false, false);
  if (descriptor < 0) return false;
  bool empty = false;
  const long size = host::seekFile(descriptor, 0, 2);
  if (size >= long(kEndRecordSize)) {
    const size_t tail = size_t(size) < kEndRecordSize + kMaxComment ? size_t(size)
                                                                     : kEndRecordSize + kMaxComment;
    std::vector<unsigned char> bytes(tail);
    const long start = size - long(tail);
    if (host::seekFile(descriptor, start, 0) == start &&
        host::readFile(descriptor, bytes.data(), tail) == tail) {
      // The last signature whose comment reaches exactly to the end of the file.
      for (size_t at = tail - kEndRecordSize + 1; at-- > 0;) {
        const unsigned char* record = bytes.data() + at;
        if (little32(record) != 0x06054b50u) continue;
        if (at + kEndRecordSize + little16(record + 20) != tail) continue;
        const uint32_t disk = little16(record + 4);
        const uint32_t directoryDisk = little16(record + 6);
        const uint32_t entriesHere = little16(record + 8);
        const uint32_t entries = little16(record + 10);
        const uint64_t directorySize = little32(record + 12);
        const uint64_t directoryOffset = little32(record + 16);
        empty = disk == 0 && directoryDisk == 0 && entriesHere == 0 && entries == 0 &&
                directorySize == 0 && directoryOffset <= uint64_t(start) + at;
        break;
      }
    }
  }
  host::closeFile(descriptor);
  return empty;
}

// A central-directory record: 46 fixed bytes, then name, extra field, comment.
constexpr size_t kRecordSize = 46;
constexpr uint32_t kRecordSignature = 0x02014b50u;
constexpr uint32_t kEndSignature = 0x06054b50u;
constexpr uint32_t kZip64LocatorSignature = 0x07064b50u;
constexpr size_t kZip64LocatorSize = 20;
// The read-whole walk looks for the end record in this many last bytes only;
// a pack with a longer comment goes through minizip.
constexpr size_t kShortTail = 1024;

size_t recordLength(const unsigned char* record) {
  return kRecordSize + little16(record + 28) + little16(record + 30) + little16(record + 32);
}

// Reads the central directory of a plain pack into finder: the last end-record
// signature in the file's short tail, with a comment reaching exactly to the end,
// one disk, as many entries on it as in all, no zip64 marks or locator, the
// directory right before the end record, and every record whole inside the
// directory. Those are the packs on which minizip's walk finds the same names
// and positions. False leaves finder empty: minizip then walks the pack.
bool readDirectory(const std::string& path, cPackFinder& finder) {
  const int descriptor = host::openFile(path, true, false, false);
  if (descriptor < 0) return false;
  struct Closer {
    int descriptor;
    ~Closer() { host::closeFile(descriptor); }
  } closer{descriptor};
  const long fileSize = host::seekFile(descriptor, 0, 2);
  if (fileSize < long(kEndRecordSize)) return false;
  const size_t tail = size_t(fileSize) < kShortTail ? size_t(fileSize) : kShortTail;
  unsigned char bytes[kShortTail];
  const long tailStart = fileSize - long(tail);
  if (host::seekFile(descriptor, tailStart, 0) != tailStart || host::readFile(descriptor, bytes, tail) != tail) {
    return false;
  }
  // The last signature of all, as minizip takes it; one too close to the end
  // for a whole record leaves the pack to minizip.
  size_t at = tail - 4 + 1;
  while (at-- > 0 && little32(bytes + at) != kEndSignature) {
  }
  if (at == size_t(-1) || at + kEndRecordSize > tail) return false;
  const unsigned char* end = bytes + at;
  if (at + kEndRecordSize + little16(end + 20) != tail) return false;
  const uint32_t entriesHere = little16(end + 8);
  const uint32_t entries = little16(end + 10);
  const uint64_t size = little32(end + 12);
  const uint64_t offset = little32(end + 16);
  const uint64_t endPosition = uint64_t(tailStart) + at;
  if (little16(end + 4) != 0 || little16(end + 6) != 0 || entriesHere != entries || entries == 0 ||
      entries == 0xFFFF || size == 0xFFFFFFFFu || offset == 0xFFFFFFFFu || offset + size != endPosition) {
    return false;
  }
  if (at >= kZip64LocatorSize && little32(end - kZip64LocatorSize) == kZip64LocatorSignature) return false;
  // Below the end record, so no larger than the file.
  std::vector<unsigned char> directory(size_t(size), 0);
  if (host::seekFile(descriptor, long(offset), 0) != long(offset) ||
      host::readFile(descriptor, directory.data(), directory.size()) != directory.size()) {
    return false;
  }
  size_t record = 0;
  for (uint32_t i = 0; i < entries; ++i) {
    if (directory.size() - record < kRecordSize) return false;
    if (little32(directory.data() + record) != kRecordSignature) return false;
    const size_t length = recordLength(directory.data() + record);
    if (directory.size() - record < length) return false;
    record += length;
  }
  finder.directory = std::move(directory);
  finder.directoryOffset = offset;
  finder.entries = entries;
  return true;
}

// The name of the record the read-whole walk stands on (checked whole on reading).
void recordName(const cPackFinder& finder, std::string& name) {
  const unsigned char* record = finder.directory.data() + finder.record;
  name.assign(reinterpret_cast<const char*>(record + kRecordSize), little16(record + 28));
}

// The current entry's whole name: one read of its record fetches names of up to
// 512 bytes; a longer one is fetched again into a buffer of its size.
bool currentName(unzFile zip, std::string& name) {
  char buffer[512];
  unz_file_info64 info;
  if (unzGetCurrentFileInfo64(zip, &info, buffer, sizeof buffer, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
  if (info.size_filename <= sizeof buffer) {
    name.assign(buffer, info.size_filename);
    return true;
  }
  std::string whole(info.size_filename, '\0');
  if (unzGetCurrentFileInfo64(zip, &info, &whole[0], whole.size(), nullptr, 0, nullptr, 0) != UNZ_OK)
    return false;
  name = std::move(whole);
  return true;
}

bool step(cPackFinder* finder, std::string& name, bool first) {
  const char* text =
      first ? "Pack finder raise error during begin of search." : "Pack finder raise error during search.";
  if (finder == nullptr) throw std::string(text);
  if (finder->entries != 0) {
    // As minizip's walk: past the last entry it stays on that entry.
    if (first) {
      finder->entry = 0;
      finder->record = 0;
    } else {
      if (finder->entry + 1 >= finder->entries) return false;
      finder->record += recordLength(finder->directory.data() + finder->record);
      ++finder->entry;
    }
    recordName(*finder, name);
    return true;
  }
  if (finder->zip == nullptr) return false;
  const int result = first ? unzGoToFirstFile(finder->zip) : unzGoToNextFile(finder->zip);
  if (result == UNZ_END_OF_LIST_OF_FILE) return false;
  if (result != UNZ_OK) throw std::string(text);
  if (!currentName(finder->zip, name)) throw std::string(text) + " (File name can't be obtained.)";
  return true;
}

} // namespace

cPackFinder* openPackFinder(const std::string& packPath, bool readWhole) {
  std::unique_ptr<cPackFinder> finder(new cPackFinder);
  if (readWhole && readDirectory(packPath, *finder)) return finder.release();
  finder->zip = unzOpen64(packPath.c_str());
  if (finder->zip == nullptr && !isEmptyPack(packPath)) throw packPath + " is cannot be opened.";
  return finder.release();
}

bool findFirstEntry(cPackFinder* finder, std::string& name) { return step(finder, name, true); }

bool findNextEntry(cPackFinder* finder, std::string& name) { return step(finder, name, false); }

cPackPosition getEntryPosition(cPackFinder* finder) {
  if (finder != nullptr && finder->entries != 0) {
    cPackPosition position;
    position.directoryOffset = finder->directoryOffset + finder->record;
    position.entryNumber = finder->entry;
    return position;
  }
  unz64_file_pos record;
  if (finder == nullptr || finder->zip == nullptr || unzGetFilePos64(finder->zip, &record) != UNZ_OK) {
    throw std::string("Pack finder raise error during search.");
  }
  cPackPosition position;
  position.directoryOffset = record.pos_in_zip_directory;
  position.entryNumber = record.num_of_file;
  return position;
}

void closePackFinder(cPackFinder* finder) {
  if (finder == nullptr) return;
  const int result = finder->zip ? unzClose(finder->zip) : UNZ_OK;
  delete finder;
  if (result != UNZ_OK) throw cString<std::string>("Error has occurred while closing zip find.");
}

} // namespace Engine
