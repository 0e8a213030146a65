#pragma once
// The particle kit's one exception: an effect file that the kit refuses, or a
// texture that could not be loaded for it. message() says which and why.

#include <stdexcept>
#include <string>

namespace host::fx {

class Exception : public std::runtime_error {
public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  std::string message() const { return what(); }
};

} // namespace host::fx
