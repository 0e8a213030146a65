// Zip writing for test fixtures.
#include "support/ZipWriter.h"

#include <filesystem>
#include <minizip/zip.h>
#include <stdexcept>
#include <zlib.h>

namespace test {

// Writes zip archives through minizip and builds an entry-free one by hand as bytes. When an entry
// is refused, the archive is closed before the exception leaves.
void writeZip(const std::string& fullPath, const std::vector<ZipEntry>& entries) {
  std::filesystem::create_directories(std::filesystem::path(fullPath).parent_path());
  zipFile zip = zipOpen(fullPath.c_str(), APPEND_STATUS_CREATE);
  if (zip == nullptr) throw std::runtime_error("zipOpen failed for " + fullPath);
  for (const ZipEntry& entry : entries) {
    zip_fileinfo info = {};
    // Method 0 stores the bytes uncompressed.
    const int method = entry.deflate ? Z_DEFLATED : 0;
    const int level = entry.deflate ? Z_BEST_COMPRESSION : 0;
    // The chain stops at the first refusal. An entry without bytes, such as a folder, skips the
    // write step.
    if (zipOpenNewFileInZip(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                            level) != ZIP_OK ||
        (!entry.bytes.empty() &&
         zipWriteInFileInZip(zip, entry.bytes.data(), unsigned(entry.bytes.size())) != ZIP_OK) ||
        zipCloseFileInZip(zip) != ZIP_OK) {
      zipClose(zip, nullptr);
      throw std::runtime_error("cannot add " + entry.name + " to " + fullPath);
    }
  }
  // Closing writes the central directory, so it can still fail after the entries went in.
  if (zipClose(zip, nullptr) != ZIP_OK) throw std::runtime_error("zipClose failed for " + fullPath);
}

std::string emptyZipBytes(const std::string& comment) {
  std::string bytes("PK\x05\x06", 4);
  // Disk numbers, entry counts, directory size and offset, all zero.
  bytes.append(16, '\0');
  // Low byte first: a length of 300 becomes 0x2C, 0x01. Two bytes hold at most 65535.
  bytes.push_back(char(comment.size() & 0xFF));
  bytes.push_back(char(comment.size() >> 8));
  return bytes + comment;
}

} // namespace test
