#pragma once
// cPathNode: a cell's record in cPathFinder's node store. The stamp tells which
// search last initialised it; its neighbour count and cache index belong to the
// cell and live until the finder is reset.

#include <cfloat>

struct cPathNode {
  int x;
  int y;
  float g;                 // cost of the best known way from the start
  float h;                 // the graph's estimate to the goal
  float f;                 // g + h; FLT_MAX when either is FLT_MAX
  cPathNode* parent;       // none for the start
  int stamp;
  int neighbourCount;      // -1 until the graph was asked
  int neighbourIndex;      // first entry in the neighbour cache; -1 when not cached
  cPathNode* left;         // bucket tree, cells ordered by x, then y
  cPathNode* right;
  cPathNode* next;         // the free list
  cPathNode* previous;
  int openIndex;           // place in the open list's heap while in open
  bool inOpen;
  bool closed;

  void updateF() { f = (g == FLT_MAX || h == FLT_MAX) ? FLT_MAX : g + h; }
};
