#pragma once
// cLevelFileRefusal: a Continue refused by its level file (missing, unreadable,
// or holding what a resume could not bring back), not by the save. A type of
// its own so that the resume's log line names what refused it.

#include <string>

#include "engine/core/String.h"

class cLevelFileRefusal : public Engine::cString<std::string> {
public:
  explicit cLevelFileRefusal(const std::string& text) : Engine::cString<std::string>(text) {}
};
