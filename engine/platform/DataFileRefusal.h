#pragma once
// Engine::cDataFileRefusal: a file of the game's data that the game refuses (a
// level file it cannot play, a damaged or missing document, a configuration
// file whose values the game cannot run with). Its text names the file. A
// restart would read the same file: the fatal-error report adds
// DAMAGED_DATA_LINE (Application.h) instead of the advice to restart. A narrow
// engine string, so that every handler of the game's text failures still
// takes it.

#include <string>

#include "engine/core/String.h"

namespace Engine {

class cDataFileRefusal : public cString<std::string> {
public:
  // text as it stands; it names the file itself.
  explicit cDataFileRefusal(const std::string& text) : cString<std::string>(text) {}
  // text as the refusal of file, named once and as given: "<file>: <text>",
  // where text loses a " filename: <file>" end in any letter case (the
  // document loader's) and is taken as it is when it starts with file.
  cDataFileRefusal(const std::string& file, const std::string& text);
};

} // namespace Engine
