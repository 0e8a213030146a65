// Temporary file, full-write check, flush and rename: the one way the engine
// replaces a file it owns.
#include "engine/core/ReplacingFileStream.h"

#include <cerrno>
#include <climits>  // INT_MAX
#include <exception>  // std::uncaught_exceptions
#include <vector>

#include "engine/core/String.h"
#include "engine/platform/LastError.h"
#include "engine/platform/ProcessHelpers.h"
#include "host/File.h"

namespace Engine {
namespace {

constexpr size_t kCopyChunk = 131072;  // bytes per step when starting from the target's contents

// Results are ints; larger requests are served up to INT_MAX bytes.
unsigned clampCount(unsigned count) { return count > unsigned(INT_MAX) ? unsigned(INT_MAX) : count; }

std::string withReason(std::string text) {
  const std::string reason = getLastSystemErrorText();
  if (!reason.empty()) text += " (" + reason + ")";
  return text;
}

} // namespace

cReplacingFileStream::cReplacingFileStream(const std::string& target, bool keepContents)
    : target_(target), unwinding_(std::uncaught_exceptions()) {
  const std::string message = open(keepContents);
  if (!message.empty()) {
    lastErrorMessage() = message;
    throw message;
  }
}

cReplacingFileStream::cReplacingFileStream(const std::wstring& target, bool keepContents)
    : target_(toNarrow(target)), unwinding_(std::uncaught_exceptions()) {
  const std::string message = open(keepContents);
  if (!message.empty()) {
    lastErrorMessage() = message;
    throw std::wstring(L"Can't open file \"" + target + L"\".");
  }
}

std::string cReplacingFileStream::open(bool keepContents) {
  const std::string failure = "Can't open file \"" + target_ + "\".";
  // A folder in the target's place would only refuse the rename at the very end,
  // after the caller believed its file was open.
  if (host::isFolder(target_)) return failure;
  const size_t slash = target_.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : target_.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
  // The leading "." hides a temporary file that a crash left behind from every
  // folder scan of the file system.
  descriptor_ = host::createUniqueFile(folder + "." + name + "." + TEMPORARY_MARK + ".", temporary_);
  if (descriptor_ < 0) {
    temporary_.clear();
    return failure;
  }
  if (!keepContents) return std::string();

  const int source = host::openFile(target_, true, false, false);
  bool copied = source >= 0;
  if (copied) {
    std::vector<char> chunk(kCopyChunk);
    for (;;) {
      const size_t got = host::readFile(source, chunk.data(), chunk.size());
      if (got > 0 && host::writeFile(descriptor_, chunk.data(), got) != got) copied = false;
      if (!copied || got < chunk.size()) break;
    }
    host::closeFile(source);
  }
  if (!copied || host::seekFile(descriptor_, 0, 0) != 0) {
    host::closeFile(descriptor_);
    descriptor_ = -1;
    removeTemporary();
    return failure;
  }
  return std::string();
}

cReplacingFileStream::~cReplacingFileStream() {
  try {
    // More exceptions in flight than at construction: the writer was cut short
    // by a throw, so what it wrote is incomplete.
    if (std::uncaught_exceptions() > unwinding_) {
      discard();
    } else {
      close();
    }
  } catch (...) {
    // A destructor never throws; close() itself only fails on memory.
  }
}

long cReplacingFileStream::size() {
  if (descriptor_ < 0) return 0;
  const long current = host::seekFile(descriptor_, 0, 1);
  const long end = host::seekFile(descriptor_, 0, 2);
  host::seekFile(descriptor_, current, 0);
  return end;
}

long cReplacingFileStream::seek(long offset, int origin) {
  if (descriptor_ < 0) return 0;
  return host::seekFile(descriptor_, offset, origin);
}

int cReplacingFileStream::read(void* buffer, unsigned count) {
  if (descriptor_ < 0 || count == 0) return 0;
  return static_cast<int>(host::readFile(descriptor_, buffer, clampCount(count)));
}

int cReplacingFileStream::write(const void* buffer, unsigned count) {
  if (descriptor_ < 0 || count == 0) return 0;
  const unsigned asked = clampCount(count);
  errno = 0;
  const size_t put = host::writeFile(descriptor_, buffer, asked);
  if (put != asked || asked != count) {
    if (!failed_) writeError_ = getLastSystemErrorText();
    failed_ = true;
  }
  return static_cast<int>(put);
}

void cReplacingFileStream::close() { commit(); }

bool cReplacingFileStream::commit() {
  if (ended_) return committed_;
  ended_ = true;
  if (failed_) {
    std::string text = "File \"" + target_ + "\" was not written: a write was cut short";
    if (!writeError_.empty()) text += " (" + writeError_ + ")";
    lastErrorMessage() = text + ". The old file is kept.";
    host::closeFile(descriptor_);
    descriptor_ = -1;
    removeTemporary();
    return false;
  }
  const bool flushed = host::syncFile(descriptor_);
  std::string failure;
  if (!flushed) failure = withReason("File \"" + target_ + "\" could not be written to the disk");
  // Renamed while still open: the open descriptor's lock keeps a starting
  // game's clean-up off the temporary file until it has its place.
  if (flushed && !host::renameFile(temporary_, target_))
    failure = withReason("File \"" + target_ + "\" could not be replaced");
  const int saved = errno;
  host::closeFile(descriptor_);
  errno = saved;
  descriptor_ = -1;
  if (!failure.empty()) {
    lastErrorMessage() = failure + ". The old file is kept.";
    removeTemporary();
    return false;
  }
  temporary_.clear();
  committed_ = true;
  if (replaced_) {
    try {
      replaced_();
    } catch (...) {
      // The file is in place; the hook only brings caches up to date.
    }
  }
  return true;
}

void cReplacingFileStream::discard() {
  if (ended_) return;
  ended_ = true;
  host::closeFile(descriptor_);
  descriptor_ = -1;
  removeTemporary();
}

void cReplacingFileStream::removeTemporary() {
  if (temporary_.empty()) return;
  const int saved = errno;  // keep the reason of the failure that brought us here
  host::removeFile(temporary_);
  errno = saved;
  temporary_.clear();
}

} // namespace Engine
