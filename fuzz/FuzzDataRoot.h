#pragma once
// A data root of a fuzz target's own: a fresh folder under /tmp, made once per
// process, with XDG_DATA_HOME pointing at it so user files land there too, and
// removed when the process exits.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

namespace fuzz {

// Writes text to path, making its folders first.
inline void writeFile(const std::string& path, const std::string& text) {
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
  if (FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }
}

// The smallest layouts a level and its scene read: the free-cell overlay, the
// obstacle arrow, the resource texts, the goal tick, the production bar, the
// falls, the tooltips, the briefing panel, flying texts and the finish salutes.
inline void writeLevelLayouts(const std::string& data) {
  writeFile(data + "/freecell.xml", "<Cell/>");
  writeFile(data + "/Effects/ObstacleArrow.xml", "<Arrow/>");
  writeFile(data + "/Resources/ResText.xml", "<Text/>");
  writeFile(data + "/Common/goalTick.xml", "<Tick/>");
  writeFile(data + "/UI/autoProgress.xml", "<Bar ProgressMaxValue=\"100\"/>");
  writeFile(data + "/Effects/Fall.xml", "<Fall FallingHeight=\"100 200\" FallingTime=\"1 2\"><Shadow/><Parachute/></Fall>");
  // The level's scene: tooltips, the briefing panel, flying texts, salutes.
  writeFile(data + "/UI/Tooltip.xml", "<Tooltip><Strings/></Tooltip>");
  writeFile(data + "/UI/selections.xml", "<Selections/>");
  writeFile(data + "/UI/BreafPanel.xml", "<Brief><Lips/></Brief>");
  writeFile(data + "/Effects/FlyingIconText.xml", "<Fly Visible=\"1\" Enable=\"1\" fly_up_dir=\"0 -40\"/>");
  writeFile(data + "/Effects/FinishLevelSaluts.xml",
            "<Saluts Visible=\"1\" Enable=\"1\"><PtList><P position=\"0 0\"/></PtList></Saluts>");
}

// "/tmp/qm-<name>-fuzz-XXXXXX", made on the first call; aborts when no folder
// can be made, since no input could then be judged.
inline const std::string& dataRoot(const char* name) {
  static const std::string root = [name] {
    std::string pattern = std::string("/tmp/qm-") + name + "-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
  }();
  static const bool cleanup = [] {
    std::atexit([] {
      std::error_code error;
      std::filesystem::remove_all(root, error);
    });
    setenv("XDG_DATA_HOME", root.c_str(), 1);
    return true;
  }();
  (void)cleanup;
  return root;
}

} // namespace fuzz
