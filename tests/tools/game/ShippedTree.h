#pragma once
// The generated data tree (<build>/Data) as the data tests read it: the points
// of ".positions" the scripted runs click, and the tree's files as a graphics
// rig's or a level rig's data root.

#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "engine/core/Vector2.h"
#include "support/GraphicsRig.h"
#include "support/TempDir.h"
#include "support/game/GameConfigRig.h"

namespace test {

inline const std::string& shippedTree() {
  static const std::string tree = QM_DATA_TREE;
  return tree;
}

// ".positions": "name x y" per line, by name; comment and blank lines skipped.
inline std::map<std::string, Engine::cVector2> shippedPositions() {
  std::map<std::string, Engine::cVector2> points;
  std::istringstream lines(TempDir::read(shippedTree() + ".positions"));
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string name;
    float x = 0.0f, y = 0.0f;
    if (fields >> name >> x >> y) points[name] = Engine::cVector2(x, y);
  }
  return points;
}

inline std::string shippedTreeFile(const std::string& relative) { return TempDir::read(shippedTree() + relative); }

// The tree as a level rig's data files: the four configuration files by name,
// everything else but the rig's own constants and settings as further files.
inline GameDataFiles shippedGameDataFiles() {
  GameDataFiles files;
  files.game = shippedTreeFile("Game/Game.xml");
  files.startPoint = shippedTreeFile("Units/StartPoint.xml");
  files.resources = shippedTreeFile("Resources/Resources.xml");
  files.units = shippedTreeFile("Units/Units.xml");
  const std::string& tree = shippedTree();
  for (const auto& entry : std::filesystem::recursive_directory_iterator(tree)) {
    if (!entry.is_regular_file()) continue;
    const std::string relative = std::filesystem::relative(entry.path(), tree).generic_string();
    if (relative[0] == '.' || relative == "sys/constants.xml" || relative == "sys/settings.xml") continue;
    files.extra.emplace_back(relative, TempDir::read(entry.path().string()));
  }
  return files;
}

// Every file of the tree but the dot files; without "sys/" when the rig is to
// write its own constants and settings.
inline GraphicsConfig shippedTreeFiles(bool withSys) {
  GraphicsConfig config;
  const std::string& tree = shippedTree();
  for (const auto& entry : std::filesystem::recursive_directory_iterator(tree)) {
    if (!entry.is_regular_file()) continue;
    const std::string relative = std::filesystem::relative(entry.path(), tree).generic_string();
    if (relative[0] == '.' || (!withSys && relative.rfind("sys/", 0) == 0)) continue;
    config.files.push_back({relative, TempDir::read(entry.path().string())});
  }
  return config;
}

} // namespace test
