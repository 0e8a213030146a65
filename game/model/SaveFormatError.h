#pragma once
// cSaveFormatError: a level save that is cut short, damaged or edited. A type of
// its own so that resuming a level can tell it from other failures; as a narrow
// engine string it still reaches the program's fatal report with its text.

#include <string>

#include "engine/core/String.h"

class cSaveFormatError : public Engine::cString<std::string> {
public:
  explicit cSaveFormatError(const std::string& text) : Engine::cString<std::string>(text) {}
};
