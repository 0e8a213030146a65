// A file-size cap that stands in for a full disk.
#include "support/ScopedFileSizeLimit.h"

#include <csignal>
#include <stdexcept>

namespace test {

ScopedFileSizeLimit::ScopedFileSizeLimit(rlim_t bytes) {
  if (getrlimit(RLIMIT_FSIZE, &previous_) != 0) throw std::runtime_error("getrlimit failed");
  // By default SIGXFSZ ends the process, so it is ignored before the cap takes hold.
  previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit capped = previous_;
  // The hard limit stays, so the destructor can raise the soft one again without privileges.
  capped.rlim_cur = bytes;
  if (setrlimit(RLIMIT_FSIZE, &capped) != 0) {
    std::signal(SIGXFSZ, previousHandler_);
    throw std::runtime_error("setrlimit failed");
  }
}

ScopedFileSizeLimit::~ScopedFileSizeLimit() {
  setrlimit(RLIMIT_FSIZE, &previous_);
  std::signal(SIGXFSZ, previousHandler_);
}

} // namespace test
