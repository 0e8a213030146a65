#pragma once
// UnitViewDescCache: the unit types' view descriptions of the running level,
// each loaded on its first request and kept until the level's clean-up calls
// clear. One per process; the game's shutdown clears it while the view system
// still stands.

#include <map>

#include "game/scene/UnitViewDesc.h"

class UnitViewDescCache {
public:
  static UnitViewDescCache& instance();

  // The description of the type, loaded on the first request from "Units/" +
  // the type's name + ".xml" through the file system's index. Empty (and
  // nothing kept, so the next request looks again) when the file does not
  // exist or the name is no plain file name. A file that fails to load throws
  // the loader's exception and leaves the cache as it was.
  UnitViewDescPtr get(int typeId);
  // Releases the view states of every description in type-id order and forgets
  // the descriptions.
  void clear();

private:
  UnitViewDescCache() = default;

  std::map<int, UnitViewDescPtr> descriptions_;
};
