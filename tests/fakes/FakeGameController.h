#pragma once
// What the stand-in operations of the goal controller were asked, in order, as
// "<operation>" or "<operation> <unit type name>", until the goal machinery
// exists.

#include <functional>
#include <string>
#include <vector>

namespace fake_controller {

struct State {
  std::vector<std::string> calls;
  // Run by assignNextGoal after it is noted (a test hands out a goal there).
  std::function<void()> onAssignNextGoal;
};

State& state();
void reset();
// How many calls start with prefix.
size_t count(const std::string& prefix);

} // namespace fake_controller
