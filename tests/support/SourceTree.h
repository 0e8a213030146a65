#pragma once
// Files of the checkout the tests read as they are: the shipped data folder and
// the fixtures under tests/data/.

#include <string>

namespace test {

// The checkout's data/ folder (the game's shipped data root).
std::string shippedDataRoot();
// The bytes of tests/data/<name>; empty when the file cannot be read.
std::string readTestData(const std::string& name);

} // namespace test
