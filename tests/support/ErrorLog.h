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

// Empties the channel's file; later lines go to its new end. For a test that
// needs the log small, whatever earlier tests (or earlier repeats) wrote.
void clearErrorLog();

} // namespace test
