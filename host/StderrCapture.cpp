// Standard error kept aside for a moment; see StderrCapture.h.
#include "host/StderrCapture.h"

#include <fcntl.h>
#include <sys/mman.h>   // memfd_create
#include <unistd.h>

#include <cerrno>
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
  std::string text;
  char chunk[4096];
  for (off_t at = 0;;) {
    const ssize_t got = ::pread(kept_, chunk, sizeof chunk, at);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(chunk, static_cast<size_t>(got));
    at += got;
  }
  ::close(kept_);
  saved_ = kept_ = -1;
  return text;
}

void StderrCapture::passOn() {
  const std::string text = take();
  for (size_t done = 0; done < text.size();) {
    const ssize_t written = ::write(STDERR_FILENO, text.data() + done, text.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    done += static_cast<size_t>(written);
  }
}

} // namespace host
