#pragma once
// cPathGraph: the search graph that cPathFinder walks. Cells are integer pairs
// (any values, also outside the graph's own area); costs are floats, and the
// largest float marks a step that cannot be taken.

#include <vector>

// One step the graph offers from a cell: the cell it leads to and its cost.
struct cPathNeighbour {
  int x;
  int y;
  float cost;
};

class cPathGraph {
public:
  virtual ~cPathGraph() = default;
  // Estimated cost from cell 1 to cell 2; the finder's paths are cheapest only
  // when it never overestimates.
  virtual float heuristic(int x1, int y1, int x2, int y2) const = 0;
  // Appends (never clears) the steps a walker may take from the cell, in the
  // order in which equally good ones are to be preferred.
  virtual void getNeighbours(int x, int y, std::vector<cPathNeighbour>& list) = 0;
  // Whether getNeighbours answers the same for the same cell as long as version
  // stays the same (and the finder is not reset), and that version. A graph that
  // cannot tell answers false, and every list the finder does not cache is
  // asked for again.
  virtual bool getNeighboursVersion(unsigned& version) const { return false; }
};
