#pragma once
// Files of the checkout the tests read as they are: the shipped data folder, the
// fixtures under tests/data/ and the fuzz targets' seeds.

#include <string>

namespace test {

// The checkout's folder name (engine, game, ...).
std::string sourceFolder(const std::string& name);
// The checkout's data/ folder (the game's shipped data root).
std::string shippedDataRoot();
// The bytes of tests/data/<name>; empty when the file cannot be read.
std::string readTestData(const std::string& name);
// The seed folder of a fuzz target: fuzz/corpus/<target>.
std::string fuzzCorpus(const std::string& target);

} // namespace test
