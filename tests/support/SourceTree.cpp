// Paths into the checkout, whose folder the build passes in as QM_SOURCE_ROOT.
#include "support/SourceTree.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace test {
namespace {

// From the build, not from __FILE__: ccache with a base folder (CCACHE_BASEDIR)
// compiles with relative paths, which do not hold from the test's working folder.
std::filesystem::path checkout() { return std::filesystem::path(QM_SOURCE_ROOT); }

} // namespace

std::string sourceFolder(const std::string& name) { return (checkout() / name).string(); }

std::string shippedDataRoot() { return (checkout() / "data").string(); }

std::string readTestData(const std::string& name) {
  std::ifstream in(checkout() / "tests" / "data" / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string fuzzCorpus(const std::string& target) { return (checkout() / "fuzz" / "corpus" / target).string(); }

} // namespace test
