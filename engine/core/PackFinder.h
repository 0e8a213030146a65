#pragma once
// The pack finder: walks the entries of a zip pack in central-directory order, for
// the file system's start-up index. Failures throw a narrow std::string
// (closePackFinder: an Engine::cString) and end the file system's start-up.

#include <string>

#include "engine/core/PackPosition.h"

namespace Engine {

// The state of one walk; made by openPackFinder, released by closePackFinder.
class cPackFinder;

// Opens the pack at packPath (UTF-8). A valid pack without entries opens and
// yields nothing. Anything that is not a zip pack throws packPath + " is cannot be opened.".
// A plain pack's directory is read in one go (the start-up scan's cost was
// minizip's per-entry reads); readWhole false walks every pack with minizip, as
// the tests and the fuzz target do to check the two walks against each other.
cPackFinder* openPackFinder(const std::string& packPath, bool readWhole = true);

// Moves to the first entry and stores its full name (any length) in name.
// False for a pack without entries; throws "Pack finder raise error during begin of
// search." (or that text + " (File name can't be obtained.)") on damaged packs.
bool findFirstEntry(cPackFinder* finder, std::string& name);

// Moves to the next entry; false after the last. Throws "Pack finder raise error
// during search." (or that text + " (File name can't be obtained.)").
bool findNextEntry(cPackFinder* finder, std::string& name);

// The position record of the entry the finder stands on, for a later cPackStream.
// Throws "Pack finder raise error during search." when it stands on none.
cPackPosition getEntryPosition(cPackFinder* finder);

// Releases the finder (null is ignored); it is released even when the pack reports a
// failure on closing, which then throws "Error has occurred while closing zip find.".
void closePackFinder(cPackFinder* finder);

} // namespace Engine
