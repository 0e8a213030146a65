#pragma once
// Caps the size of files this process may write (RLIMIT_FSIZE) for the lifetime
// of the object, with SIGXFSZ ignored, so a write past the cap comes back short
// as it would on a full disk. Both are put back afterwards.

#include <sys/resource.h>

namespace test {

class ScopedFileSizeLimit {
public:
  explicit ScopedFileSizeLimit(rlim_t bytes);
  ~ScopedFileSizeLimit();
  ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
  ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

private:
  struct rlimit previous_ {};
  void (*previousHandler_)(int) = nullptr;
};

} // namespace test
