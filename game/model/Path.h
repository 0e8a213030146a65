#pragma once
// A walk over cells: a shared vector of cells, the start first and the goal last.

#include <vector>

#include <boost/shared_ptr.hpp>

#include "game/model/Point.h"

using PathPtr = boost::shared_ptr<std::vector<cPoint>>;

// Turns the path around in place (goal first); an empty pointer stays empty.
void reversePath(const PathPtr& path);
// A new path with the cells of path in reverse order; empty for an empty pointer.
PathPtr reversedPath(const PathPtr& path);
