#pragma once
// A call run in a fork of the test process, for what must happen in a process
// of its own: one that ends without tidying up, or one that starts later.

#include <functional>

namespace test {

// Runs call in a forked child, which then ends at once (_exit) with the call's
// result as its exit code (125 when the call throws). Returns that code once
// the child has ended, or -1 when it was ended by a signal or could not start.
int exitCodeInChild(const std::function<int()>& call);

} // namespace test
