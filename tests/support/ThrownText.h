#pragma once
// The text a call throws as a C string or a std::string, for loaders that report
// failures that way; "(no exception)" when it returns.

#include <functional>
#include <string>

namespace test {

std::string thrownText(const std::function<void()>& call);

} // namespace test
