// Scoped environment variables for tests.
#include "support/ScopedEnv.h"

#include <cstdlib>

namespace test {

namespace {
void setOrUnset(const std::string& name, const std::optional<std::string>& value) {
  if (value) {
    setenv(name.c_str(), value->c_str(), 1);
  } else {
    unsetenv(name.c_str());
  }
}
} // namespace

ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
  // Copied before the change, as setenv or unsetenv may invalidate getenv's pointer; a variable
  // that was not set leaves previous_ empty, so the destructor removes it again.
  if (const char* old = std::getenv(name_.c_str())) previous_ = old;
  setOrUnset(name_, value);
}

ScopedEnv::~ScopedEnv() { setOrUnset(name_, previous_); }

} // namespace test
