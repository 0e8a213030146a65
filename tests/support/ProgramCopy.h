#pragma once
// A program under a file name of its own, in a test's folder. The game lets
// one copy run per executable file name and user: a copy started by a test
// under the shipped name would hand over to any game already running on the
// machine (a player's, another test's) and end at once.

#include <string>

namespace test {

class TempDir;

// Links (or, across file systems, copies) program into folder as
// "<its file name>-<process id>-<count>"; returns the new path.
std::string programUnderOwnName(const std::string& program, const TempDir& folder);

} // namespace test
