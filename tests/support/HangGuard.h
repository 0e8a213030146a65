#pragma once
// How long a test waits for what must come (a line, an exit, a window, a
// mixed buffer, a packet) before it takes the case for hung. A guard, not a
// measure: a starved machine (a low priority on a core shared with busy and
// process-churn loops) stretches a start of the game from seconds to minutes,
// and the sanitizer build doubles that again, so the guard lies far above
// both. A case whose time is the behaviour under test measures it as a ratio,
// on the program's own clock or against a control in the same run instead.
// tests/CMakeLists.txt gives the listing of each program's cases the same guard,
// and each case a CTest TIMEOUT of three guards, which ends and names a hung
// case within CI's limit (see ChildProcess::readLine for why one is enough).

namespace test {

constexpr int kHangGuardMs = 600000;
constexpr unsigned kHangGuardSeconds = kHangGuardMs / 1000;

} // namespace test
