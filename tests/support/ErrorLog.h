#pragma once
// The process's "error" log channel as tests see it: opened on first use in a
// temporary folder of its own, so tests can read what the code under test logged.
// The channel is opened there before the first test of the program runs.

#include <string>

namespace test {

// Everything written to the "error" channel so far.
std::string errorLogText();

// How many lines of the "error" channel contain needle.
size_t errorLogLines(const std::string& needle);

} // namespace test
