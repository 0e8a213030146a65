#pragma once
// The one process-wide narrow text of the last failure. Code about to throw
// stores its description here first; the fatal-error report shows it.

#include <string>

namespace Engine {

// Empty until some code stores a text; a later store replaces the earlier one.
std::string& lastErrorMessage();

} // namespace Engine
