// The pack finder over minizip, with its own recognition of packs without entries
// (Debian's minizip refuses to open those).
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
  unzFile zip = nullptr;  // null for a pack without entries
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
  if (finder->zip == nullptr) return false;
  const int result = first ? unzGoToFirstFile(finder->zip) : unzGoToNextFile(finder->zip);
  if (result == UNZ_END_OF_LIST_OF_FILE) return false;
  if (result != UNZ_OK) throw std::string(text);
  if (!currentName(finder->zip, name)) throw std::string(text) + " (File name can't be obtained.)";
  return true;
}

} // namespace

cPackFinder* openPackFinder(const std::string& packPath) {
  std::unique_ptr<cPackFinder> finder(new cPackFinder);
  finder->zip = unzOpen64(packPath.c_str());
  if (finder->zip == nullptr && !isEmptyPack(packPath)) throw packPath + " is cannot be opened.";
  return finder.release();
}

bool findFirstEntry(cPackFinder* finder, std::string& name) { return step(finder, name, true); }

bool findNextEntry(cPackFinder* finder, std::string& name) { return step(finder, name, false); }

cPackPosition getEntryPosition(cPackFinder* finder) {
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
