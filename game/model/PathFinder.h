#pragma once
// cPathFinder: A* over a cPathGraph that keeps its nodes and the neighbour lists
// it was given between searches (up to its cache's room, beyond that while the
// graph vouches they are unchanged) and starts each search by a new stamp instead
// of clearing them, so a warm search allocates nothing. Ties are settled in a
// fixed order (first way found, first inserted), which makes paths repeatable.
// Not re-entrant; the graph must outlive the finder.

#include <cstdint>
#include <utility>
#include <vector>

#include "game/model/Path.h"
#include "game/model/PathGraph.h"
#include "game/model/PathNode.h"
#include "game/model/Point.h"

class cPathFinder {
public:
  enum Result { Found = 0, NotFound = 1, SameCell = 2 };

  // blockSize nodes are allocated at a time (and set the bucket count);
  // blockSize x neighboursPerNode neighbour entries are cached at most.
  cPathFinder(cPathGraph* graph, int blockSize, int neighboursPerNode);
  ~cPathFinder();
  cPathFinder(const cPathFinder&) = delete;
  cPathFinder& operator=(const cPathFinder&) = delete;

  // Cheapest path from start to goal. Found: path (start, ..., goal) and cost
  // written. NotFound: nearest is the examined cell with the smallest estimate
  // to the goal ((-1, -1) when none but the start was examined), the path is
  // untouched. SameCell: nothing is touched but cost, which becomes 0 in every case.
  int search(int startX, int startY, int goalX, int goalY, const PathPtr& path, float& cost,
             cPoint& nearest);
  // Forgets every node and cached neighbour list; the graph changed.
  void reset();
  // Cells 0 <= x < width, 0 <= y < height (the graph's own) find their nodes by
  // direct index instead of hashing; the table is allocated here, never during
  // a search. Resets the finder.
  void setArea(int width, int height);
  // The cell's node, initialised for the search stamp when it was met by an
  // older search or is new.
  cPathNode* getNode(int stamp, int x, int y, float g, float h, cPathNode* parent);

  // What the store holds now, and how many nodes all searches so far expanded.
  int getBlockCount() const { return static_cast<int>(blocks_.size()); }
  int getNodesInUse() const { return nodesInUse_; }
  int getCachedNeighbours() const { return static_cast<int>(cache_.size()); }
  int getCacheCapacity() const { return cacheCapacity_; }
  int64_t getExpansions() const { return expansions_; }

private:
  using Neighbour = std::pair<cPathNode*, float>;
  // The open list is a binary heap on (f, tie): tie numbers keep the order of
  // nodes of equal f, growing for nodes that go behind their equals and
  // shrinking for nodes that go ahead of them.
  struct OpenEntry {
    float f;
    int tie;
    cPathNode* node;
    bool operator<(const OpenEntry& other) const { return f < other.f || (f == other.f && tie < other.tie); }
  };

  void initNode(cPathNode* node, int stamp, int x, int y, float g, float h, cPathNode* parent);
  cPathNode* takeFreeNode();
  void addBlock();
  void rebuildFreeList();
  // The node's neighbours, from the cache or the graph; valid until the next call.
  std::pair<const Neighbour*, int> fetchNeighbours(cPathNode* node);
  void buildPath(const cPathNode* goal, int startX, int startY, int goalX, int goalY,
                 std::vector<cPoint>& path) const;

  void openClear();
  void openInsert(cPathNode* node);
  cPathNode* openTakeFirst();
  void openReposition(cPathNode* node);
  void siftUp(size_t index);
  void siftDown(size_t index);
  void place(const OpenEntry& entry, size_t index);
  static void unlink(cPathNode* node);
  static void linkBefore(cPathNode* node, cPathNode* position);

  cPathGraph* graph_;
  int blockSize_;
  std::vector<cPathNode*> buckets_;
  std::vector<cPathNode*> area_;     // [x * areaHeight_ + y]
  // Lists of area cells that do not fit the cache, kept while the graph's
  // version holds: kListRoom entries per cell, with the version + 1 they were
  // made under (0: none).
  static const int kListRoom = 8;
  std::vector<Neighbour> lists_;
  std::vector<unsigned> listVersions_;
  unsigned listVersion_ = 0;         // this search's version + 1; 0 when the graph has none
  int areaWidth_ = 0;
  int areaHeight_ = 0;
  std::vector<cPathNode*> blocks_;   // the first lives as long as the finder
  bool handedOut_ = false;           // a node left the free list since the last reset
  std::vector<Neighbour> cache_;     // never grows past its capacity
  int cacheCapacity_;
  cPathNode freeSentinel_{};
  int nodesInUse_ = 0;
  int nodesFree_ = 0;
  std::vector<OpenEntry> open_;
  int behindTie_ = 0;
  int aheadTie_ = 0;
  std::vector<cPathNeighbour> graphList_;
  std::vector<Neighbour> neighbours_;
  int stamp_ = 0;
  int64_t expansions_ = 0;
};
