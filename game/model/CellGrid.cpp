// The field's cells, their speeds and step costs, and path search over them.
#include "game/model/CellGrid.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "game/model/GameConfig.h"

namespace {

// Nodes allocated at a time and neighbour entries cached per node.
const int kNodeBlock = 250;
const int kNeighboursPerNode = 6;

// Tried in this order; among equally good cells the search takes the first.
const int kOffsets[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};

std::string cellText(const cPoint& cell) {
  return "(" + std::to_string(cell.x) + ", " + std::to_string(cell.y) + ")";
}

} // namespace

cCellGrid::cCellGrid() : cells_(boost::extents[0][0]), finder_(this, kNodeBlock, kNeighboursPerNode) {}

// A negative size becomes 0. The stored width and height must match the array, because isInside
// relies on them to guard each access to the cells.
void cCellGrid::resize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  cells_.resize(boost::extents[width][height]);
  width_ = width;
  height_ = height;
  finder_.setArea(width, height);
}

// The 0 for a cell off the field looks just like free ground, so a caller who must tell the two
// apart has to ask isInside first.
uint16_t cCellGrid::getFlags(const cPoint& cell) const {
  return isInside(cell.x, cell.y) ? cells_[cell.x][cell.y] : 0;
}

// setFlag and clearFlag end here as well, so they throw for the same cells.
void cCellGrid::setFlags(const cPoint& cell, uint16_t flags) {
  if (!isInside(cell.x, cell.y)) {
    throw std::out_of_range("cCellGrid::setFlags(): cell " + cellText(cell) + " outside the " +
                            std::to_string(width_) + " x " + std::to_string(height_) + " grid");
  }
  cells_[cell.x][cell.y] = flags;
}

// The right and bottom ends are excluded: x 2 with width 3 fills columns 2, 3 and 4. A width or
// height of 0 or less fills nothing.
void cCellGrid::setRectFlags(const cPoint& topLeft, int width, int height, uint16_t flags) {
  fillRect(topLeft.x, topLeft.y, int64_t(topLeft.x) + width, int64_t(topLeft.y) + height, flags);
}

// The added 1 turns included corners into excluded ends: columns 2 to 4 pass 5 as the right end.
// Swapped corners fill nothing.
void cCellGrid::setRectFlags(const cPoint& topLeft, const cPoint& bottomRight, uint16_t flags) {
  fillRect(topLeft.x, topLeft.y, int64_t(bottomRight.x) + 1, int64_t(bottomRight.y) + 1, flags);
}

// The rectangle is cut to the grid: left -2 and right 3 fill columns 0 to 2. Flags are replaced,
// not merged, so a cell's earlier flags are lost. The finder is reset even when no cell was
// inside.
void cCellGrid::fillRect(int64_t left, int64_t top, int64_t right, int64_t bottom, uint16_t flags) {
  right = std::min<int64_t>(right, width_);
  bottom = std::min<int64_t>(bottom, height_);
  for (int64_t x = std::max<int64_t>(left, 0); x < right; ++x) {
    for (int64_t y = std::max<int64_t>(top, 0); y < bottom; ++y) cells_[x][y] = flags;
  }
  finder_.reset();
}

// Fast wins when a cell has both ground flags. The bonus is multiplied in last, on top of the
// ground's speed, and each kind of walker gets only its own.
float cCellGrid::getCellSpeed(int x, int y, bool worker) const {
  const GameConfig& config = getGameConfig();
  const uint16_t flags = isInside(x, y) ? cells_[x][y] : 0;
  float speed;
  if (flags & Fast) {
    speed = worker ? config.ManFastSpeed : config.HeroFastSpeed;
  } else if (flags & Slow) {
    speed = worker ? config.ManSlowSpeed : config.HeroSlowSpeed;
  } else {
    speed = worker ? config.HeroSpeedMan : config.HeroSpeed;
  }
  if (owner_ != nullptr) {
    if (worker && owner_->getBonusSpeedMan()) speed *= config.kManBonusSpeed;
    if (!worker && owner_->getBonusSpeedHero()) speed *= config.kHeroBonusSpeed;
  }
  return speed;
}

// A straight step walks 0.5 on each cell, a diagonal one about 0.707. From speed 2 onto speed 1 a
// straight step costs 0.25 + 0.5 = 0.75 seconds. The same cell twice counts as a straight step,
// not as 0.
float cCellGrid::stepCost(int x1, int y1, int x2, int y2, bool worker) const {
  static const float kDiagonalHalf = sqrtf(2.0f) / 2.0f;
  const float share = (x1 == x2 || y1 == y2) ? 0.5f : kDiagonalHalf;
  float cost = 0.0f;
  cost += share / getCellSpeed(x1, y1, worker);
  cost += share / getCellSpeed(x2, y2, worker);
  return cost;
}

float cCellGrid::heuristic(int x1, int y1, int x2, int y2) const {
  // In double: cells far apart (either end may lie off the field) never overflow.
  const float dx = static_cast<float>(static_cast<double>(x2) - x1);
  const float dy = static_cast<float>(static_cast<double>(y2) - y1);
  return sqrtf(dx * dx + dy * dy) / getGameConfig().HeroSpeed;
}

// Appends to the list without clearing it. Only the neighbour itself is tested for being inside
// and free, so a search can leave a start cell that is blocked or off the field.
void cCellGrid::getNeighbours(int x, int y, std::vector<cPathNeighbour>& list) {
  for (const auto& offset : kOffsets) {
    // 64-bit: a search may start from a cell at the edge of the int range.
    const int64_t wideX = int64_t{x} + offset[0];
    const int64_t wideY = int64_t{y} + offset[1];
    if (wideX < 0 || wideX >= width_ || wideY < 0 || wideY >= height_) continue;
    const int nx = static_cast<int>(wideX);
    const int ny = static_cast<int>(wideY);
    if ((cells_[nx][ny] & Blocked) == 0) {
      list.push_back(cPathNeighbour{nx, ny, stepCost(x, y, nx, ny, false)});
    }
  }
}

// The version stands for the costs alone. Changed flags do not alter it, so they need a finder
// reset before cached lists are right again.
bool cCellGrid::getNeighboursVersion(unsigned& version) const {
  version = (owner_ != nullptr && owner_->getBonusSpeedHero()) ? 1 : 0;
  return true;
}

// Any answer of the finder but NotFound is returned as it is, so its codes must agree with the
// values of Result; nearest is then left unset.
int cCellGrid::findPath(const cPoint& start, const cPoint& goal, const PathPtr& path, cPoint& nearest) {
  float cost = 0.0f;
  cPoint reached(-1, -1);
  const int result = finder_.search(start.x, start.y, goal.x, goal.y, path, cost, reached);
  if (result != cPathFinder::NotFound) return result;
  nearest = reached;
  if (reached == cPoint(-1, -1)) return NotFound;
  // Both sides are divided by the hero's speed, so this tests for a distance below 2 cells: 1 and
  // 1.41 (a diagonal) pass, 2 does not.
  if (heuristic(reached.x, reached.y, goal.x, goal.y) < 2.0f / getGameConfig().HeroSpeed) {
    cPoint unused;
    // The first search wrote no path, so a second one runs to the reached cell. If it answers
    // anything but Found, as when the start is that cell, the result is NotFound with nearest
    // still set.
    if (finder_.search(start.x, start.y, reached.x, reached.y, path, cost, unused) == cPathFinder::Found) {
      return NextToGoal;
    }
  }
  return NotFound;
}

// Call it once after a batch of setFlags calls. The rectangle fills reset the finder themselves
// but leave the overlay as it was.
void cCellGrid::invalidate() {
  finder_.reset();
  if (owner_ != nullptr) owner_->buildFreeCellOverlay();
}
