// Pack archives over minizip; the pack file is opened through the engine's own
// open function so that the engine's wide path is what names it.
#include "engine/core/PackArchive.h"

#include <cstdio>
#include <minizip/unzip.h>

#include "engine/core/String.h"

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

unzFile openPack(const std::wstring& path) {
  zlib_filefunc_def functions;
  fill_fopen_filefunc(&functions);
  functions.zopen_file = openPackFile;
  return unzOpen2(toNarrow(path).c_str(), &functions);
}

} // namespace

cPackArchive::cPackArchive(std::wstring path) : path_(std::move(path)) {}

cPackArchive::~cPackArchive() {
  if (shared_ != nullptr) unzClose(static_cast<unzFile>(shared_));
}

void* cPackArchive::borrow() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!lent_) {
      // A pack that failed to open is tried again on the next borrow.
      if (shared_ == nullptr) shared_ = openPack(path_);
      if (shared_ != nullptr) {
        lent_ = true;
        return shared_;
      }
      return nullptr;
    }
  }
  return openPack(path_);
}

void cPackArchive::giveBack(void* zip) {
  if (zip == nullptr) return;
  unzFile handle = static_cast<unzFile>(zip);
  unzCloseCurrentFile(handle);  // a CRC complaint about a partly read entry means nothing here
  std::lock_guard<std::mutex> lock(mutex_);
  if (zip == shared_) lent_ = false;
  else unzClose(handle);
}

} // namespace Engine
