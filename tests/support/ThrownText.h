#pragma once
// The text a call throws as a C string or a std::string, for loaders that report
// failures that way; "(no exception)" when it returns. thrownAs<E> catches only
// an E, for tests that also pin the thrown type.

#include <functional>
#include <string>

namespace test {

std::string thrownText(const std::function<void()>& call);

// The text call throws as an E (a type that converts to std::string);
// "(no exception)" when it returns. Anything else it throws passes through.
template <class E>
std::string thrownAs(const std::function<void()>& call) {
  try {
    call();
  } catch (const E& text) {
    return std::string(text);
  }
  return "(no exception)";
}

} // namespace test
