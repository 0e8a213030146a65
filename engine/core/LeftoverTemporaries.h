#pragma once
// Engine::cLeftoverTemporaries: the hidden temporary files of cReplacingFileStream
// ("." + the target's name + "." + its mark + "." + six letters or digits,
// beside the target) that a process killed between creating one and renaming it
// left behind. Nothing else would ever remove them; the file system's start does.
// Earlier writers left them without the mark ("." + name + "." + six); such a
// name is the writer's only beside a file of that name, since a player's own
// hidden file may have the same form.

#include <set>
#include <string>

namespace Engine {

class cLeftoverTemporaries {
public:
  // Whether name (no folder part) has the marked temporaries' form.
  static bool isTemporaryName(const std::string& name);
  // Whether name has the unmarked form; target gets the name of the file it
  // was to replace.
  static bool isUnmarkedTemporaryName(const std::string& name, std::string& target);
  // Removes from folder and the folders below it (never through a link) the
  // regular files of this user of either form that no running writer can still
  // be writing: of the marked form, those no process holds (the writer's lock,
  // host::createUniqueFile); of the unmarked form, whose writers took no lock,
  // those last written before this process began.
  static void remove(const std::string& folder);

private:
  static void removeAbandoned(const std::string& folder, double started);
  static bool isLeftover(const std::string& name, const std::set<std::string>& files);
};

} // namespace Engine
