// Standard error kept aside for a moment; see StderrCapture.h.
#include "host/StderrCapture.h"

#include "host/File.h"

#include <fcntl.h>
#include <sys/mman.h>   // memfd_create
#include <unistd.h>

#include <cstdio>

namespace host {

StderrCapture::StderrCapture() {
  // A file in memory: a writer never blocks on it, whatever it writes.
  kept_ = ::memfd_create("standard error", MFD_CLOEXEC);
  if (kept_ < 0) return;
  std::fflush(stderr);
  saved_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  if (saved_ < 0 || ::dup2(kept_, STDERR_FILENO) < 0) {
    if (saved_ >= 0) ::close(saved_);
    ::close(kept_);
    saved_ = kept_ = -1;
  }
}

StderrCapture::~StderrCapture() { passOn(); }

std::string StderrCapture::take() {
  if (kept_ < 0) return std::string();
  std::fflush(stderr);
  ::dup2(saved_, STDERR_FILENO);
  ::close(saved_);
  const std::string text = readWholeFile(kept_);
  ::close(kept_);
  saved_ = kept_ = -1;
  return text;
}

void StderrCapture::passOn() {
  const std::string text = take();
  writeFile(STDERR_FILENO, text.data(), text.size());
}

} // namespace host
