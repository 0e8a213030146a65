#pragma once
// Sets or removes one environment variable for the lifetime of the object and
// puts the previous value back afterwards.

#include <optional>
#include <string>

namespace test {

class ScopedEnv {
public:
  // value empty (std::nullopt): the variable is removed.
  ScopedEnv(std::string name, std::optional<std::string> value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
  std::string name_;
  std::optional<std::string> previous_;
};

} // namespace test
