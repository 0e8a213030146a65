#pragma once
// Engine::cStartRefusal: the program cannot start on this system, for a reason
// the player can mend (there is no display to show the window on). Its text is
// meant for the player as it is; the fatal-error report adds no advice to
// restart, which would meet the same refusal.

#include <stdexcept>

namespace Engine {

class cStartRefusal : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

} // namespace Engine
