#pragma once
// Engine::cDataFileRefusal: a file of the game's data that the game refuses (a
// level file it cannot play). Its text names the file. A restart would read
// the same file: the fatal-error report adds DAMAGED_DATA_LINE (Application.h)
// instead of the advice to restart. A narrow engine string, so that every
// handler of the game's text failures still takes it.

#include <string>

#include "engine/core/String.h"

namespace Engine {

class cDataFileRefusal : public cString<std::string> {
public:
  explicit cDataFileRefusal(const std::string& text) : cString<std::string>(text) {}
};

} // namespace Engine
