#pragma once
// cCellGrid: the level's field as a width x height array of 16-bit flag words
// (blocked, fast, slow ground), the walking speeds and step costs they give, and
// the A* search over the free cells. Speeds come from GameConfig (cells per
// second), step costs are seconds. Cells outside the grid are never read: they
// count as free ground of normal speed, and are never stepped onto.

#include <cstdint>
#include <vector>

#include <boost/multi_array.hpp>

#include "game/model/CellGridOwner.h"
#include "game/model/Path.h"
#include "game/model/PathFinder.h"
#include "game/model/PathGraph.h"
#include "game/model/Point.h"

class cCellGrid : public cPathGraph {
public:
  enum Flag : uint16_t { Blocked = 0x1, Fast = 0x2, Slow = 0x4 };
  enum Result { Found = 0, NotFound = 1, SameCell = 2, NextToGoal = 3 };

  // An empty (0 x 0) grid.
  cCellGrid();
  ~cCellGrid() override = default;
  cCellGrid(const cCellGrid&) = delete;
  cCellGrid& operator=(const cCellGrid&) = delete;

  // The level the grid serves; null (the start) for none.
  void setOwner(cCellGridOwner* owner) { owner_ = owner; }

  // New size; cells inside both sizes keep their flags, new cells are 0 (free).
  // Resets the finder.
  void resize(int width, int height);
  int getWidth() const { return width_; }
  int getHeight() const { return height_; }
  bool isInside(const cPoint& cell) const { return isInside(cell.x, cell.y); }

  // Single cells. Reads outside the grid give 0; writes outside throw
  // std::out_of_range. Writes leave the finder alone: call invalidate when done.
  uint16_t getFlags(const cPoint& cell) const;
  void setFlags(const cPoint& cell, uint16_t flags);
  bool isFlagSet(const cPoint& cell, uint16_t flag) const { return (getFlags(cell) & flag) != 0; }
  bool isFlagClear(const cPoint& cell, uint16_t flag) const { return (getFlags(cell) & flag) == 0; }
  void setFlag(const cPoint& cell, uint16_t flag) { setFlags(cell, getFlags(cell) | flag); }
  void clearFlag(const cPoint& cell, uint16_t flag) {
    setFlags(cell, static_cast<uint16_t>(getFlags(cell) & ~flag));
  }

  // Assigns flags to the cells of the rectangle that lie inside the grid, then
  // resets the finder. The second form takes both corners, included.
  void setRectFlags(const cPoint& topLeft, int width, int height, uint16_t flags);
  void setRectFlags(const cPoint& topLeft, const cPoint& bottomRight, uint16_t flags);

  // The cell itself: positions are already cells.
  cPoint getCell(const cPoint& cell) const { return cell; }

  // Cells per second of a hero, or with worker set of a worker, on the cell.
  float getCellSpeed(int x, int y, bool worker) const;
  // Seconds to step from a cell to a neighbouring (or the same) cell: half the
  // step is walked on each.
  float stepCost(int x1, int y1, int x2, int y2, bool worker) const;

  // Straight-line cells at the hero's normal speed: never more than the cost.
  float heuristic(int x1, int y1, int x2, int y2) const override;
  // Free inside neighbours in the order right, then clockwise; hero step costs.
  void getNeighbours(int x, int y, std::vector<cPathNeighbour>& list) override;
  // Between resets the lists change only with the hero speed bonus.
  bool getNeighboursVersion(unsigned& version) const override;

  // Searches start to goal (see Result). NotFound and NextToGoal set nearest to
  // the explored cell closest to the goal; NextToGoal means the goal is out of
  // reach but that cell touches it, and path leads there. Found and NextToGoal
  // write path; NotFound and SameCell leave it alone.
  int findPath(const cPoint& start, const cPoint& goal, const PathPtr& path, cPoint& nearest);

  // The cells changed: forgets the finder's nodes and rebuilds the owner's overlay.
  void invalidate();

  cPathFinder& getFinder() { return finder_; }

private:
  bool isInside(int x, int y) const { return x >= 0 && x < width_ && y >= 0 && y < height_; }
  // Ends excluded, 64-bit so that far-off corners and large sizes cannot wrap.
  void fillRect(int64_t left, int64_t top, int64_t right, int64_t bottom, uint16_t flags);

  boost::multi_array<uint16_t, 2> cells_;  // [x][y]
  int width_ = 0;
  int height_ = 0;
  cCellGridOwner* owner_ = nullptr;
  cPathFinder finder_;
};
