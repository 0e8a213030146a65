// Reversing walks over cells.
#include "game/model/Path.h"

#include <algorithm>

#include <boost/make_shared.hpp>

void reversePath(const PathPtr& path) {
  if (path) std::reverse(path->begin(), path->end());
}

PathPtr reversedPath(const PathPtr& path) {
  if (!path) return PathPtr();
  return boost::make_shared<std::vector<cPoint>>(path->rbegin(), path->rend());
}
