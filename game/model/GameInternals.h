#pragma once
// What the files of Game (Game.cpp, GameLevelFile.cpp, GameResume.cpp, ...)
// share: reading the level file's nodes, the level file's document, the
// profile's save path and the clamp of screen points to cells.

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/core/ErrorReport.h"
#include "engine/core/FromString.h"
#include "engine/core/String.h"
#include "engine/core/XmlNode.h"
#include "engine/platform/DataFileRefusal.h"
#include "engine/platform/ResourceManager.h"
#include "game/model/GameConfig.h"
#include "game/model/Point.h"

namespace GameInternals {

using DataError = Engine::cString<std::string>;

// The input code of the secondary mouse button's press.
constexpr int kSecondaryPressed = 0x209;
// Screen points farther out than this many cells are clamped before turning
// into an int, so huge or endless positions give far-off cells, never overflow.
constexpr float kCellLimit = 1000000.0f;

template <class T>
T attribute(const Engine::XmlNodePtr& node, const wchar_t* name, T value) {
  Engine::fromString(value, node->getAttribute(name));
  return value;
}

inline cPoint cellAttribute(const Engine::XmlNodePtr& node, const wchar_t* name) {
  const auto pair = attribute(node, name, std::pair<int, int>(0, 0));
  return cPoint(pair.first, pair.second);
}

inline Engine::XmlNodePtr child(const Engine::XmlNodePtr& node, const wchar_t* name) {
  Engine::XmlNodePtr found;
  if (!node || !node->getChild(name, found)) return nullptr;
  return found;
}

// A level file's document. What a file it copies from or the reading throws
// names that file only: the level file is named too (once), as its refusal.
inline Engine::XmlNodePtr levelDocument(const std::wstring& path) {
  const std::string narrow = Engine::toNarrow(path);
  try {
    return Engine::requireDocument(narrow, "Game");
  } catch (...) {
    throw Engine::cDataFileRefusal(narrow, Engine::currentExceptionText());
  }
}

inline int toCell(float value) {
  if (std::isnan(value)) return 0;
  return static_cast<int>(std::max(-kCellLimit, std::min(kCellLimit, value)));
}

} // namespace GameInternals
