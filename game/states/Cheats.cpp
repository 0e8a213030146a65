// The developer's character listener; see Cheats.h.
#include "game/states/Cheats.h"

#include "engine/core/String.h"
#include "engine/platform/Input.h"

cCheats& cCheats::instance() {
  static cCheats cheats;
  return cheats;
}

cCheats::cCheats() {
  if (Engine::cInput* input = Engine::getInput()) charConnection_ = input->connectChar([this](char16_t ch) { onChar(ch); });
}

cCheats::~cCheats() { charConnection_.disconnect(); }

void cCheats::onChar(char16_t) {}

bool cCheats::match(const std::wstring& word) {
  // Also keeps the subtraction below from wrapping around.
  if (buffer_.size() < word.size()) return false;
  // Only the end counts: a buffer of "abGOLD" matches "gold". An empty word matches any buffer and
  // clears it.
  Engine::cString<std::wstring> tail(buffer_.substr(buffer_.size() - word.size()));
  if (tail.toLower() != word) return false;
  buffer_.clear();
  return true;
}
