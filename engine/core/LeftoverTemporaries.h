#pragma once
// Engine::cLeftoverTemporaries: the hidden temporary files of cReplacingFileStream
// ("." + the target's name + "." + six letters or digits, beside the target)
// that a process killed between creating one and renaming it left behind.
// Nothing else would ever remove them; the file system's start does.

#include <string>

namespace Engine {

class cLeftoverTemporaries {
public:
  // Whether name (no folder part) has the temporaries' form.
  static bool isTemporaryName(const std::string& name);
  // Removes from folder and the folders below it (never through a link) the
  // regular files of this user of that form last written before this process
  // began: a running writer's file is never among them.
  static void remove(const std::string& folder);

private:
  static void removeOlderThan(const std::string& folder, double started);
};

} // namespace Engine
