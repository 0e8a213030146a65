// Paths into the checkout, found from this file's place (tests/support/).
#include "support/SourceTree.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace test {
namespace {

std::filesystem::path checkout() { return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path(); }

} // namespace

std::string shippedDataRoot() { return (checkout() / "data").string(); }

std::string readTestData(const std::string& name) {
  std::ifstream in(checkout() / "tests" / "data" / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace test
