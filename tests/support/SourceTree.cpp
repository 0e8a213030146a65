// Paths into the checkout, whose folder the build names (QM_SOURCE_DIR).
#include "support/SourceTree.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace test {
namespace {

// From the build, not from __FILE__: a compiler cache with a base folder makes
// __FILE__ relative to the build folder, which the tests do not run in.
std::filesystem::path checkout() { return std::filesystem::path(QM_SOURCE_DIR); }

} // namespace

std::string shippedDataRoot() { return (checkout() / "data").string(); }

std::string readTestData(const std::string& name) {
  std::ifstream in(checkout() / "tests" / "data" / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace test
