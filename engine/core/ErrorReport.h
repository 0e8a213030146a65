#pragma once
// Reporting a failure that must not travel further (a save run by a destructor, a
// damaged player file read as missing): the text of the exception in hand and one
// line in the "error" log. Neither function throws.

#include <string>

namespace Engine {

// The text of the exception being handled; call it only inside a catch block.
// Knows the engine's exception values: narrow and wide text pointers, std::string
// and std::wstring (Engine::cString included, wide text as UTF-8) and
// std::exception; anything else gives "unknown exception".
std::string currentExceptionText();

// text for the player: without the names of the functions that failed, which
// the engine's failure texts carry ("cUnit::setGoal(): goal is 0" gives
// "goal is 0"), nor the program's own class names that its texts put before
// a colon ("cD3DGraphics: ..." loses "cD3DGraphics: "; "Profile cJohn: x"
// stays), wherever they stand ("n1.xml: A::b(): bad" gives "n1.xml: bad"); a
// name inside a word, a path or a file name stays. Any length of text, in
// time linear in it. The log keeps them.
std::string withoutFunctionNames(const std::string& text);

// Writes text as one line of the "error" log channel. A log that cannot be opened
// is passed over in silence: the report must never become a failure of its own.
void logError(const std::string& text);

} // namespace Engine
