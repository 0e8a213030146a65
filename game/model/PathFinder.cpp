// A* with a pooled, stamped node store, neighbour caches and an ordered open list.
#include "game/model/PathFinder.h"

#include <algorithm>
#include <cstring>

namespace {

int bucketCountFor(int blockSize) {
  int count = 8;
  while (count < blockSize) count *= 2;
  return count;
}

} // namespace

cPathFinder::cPathFinder(cPathGraph* graph, int blockSize, int neighboursPerNode)
    : graph_(graph), blockSize_(blockSize < 1 ? 1 : blockSize),
      buckets_(bucketCountFor(blockSize_), nullptr),
      cacheCapacity_(blockSize_ * (neighboursPerNode < 0 ? 0 : neighboursPerNode)) {
  cache_.reserve(cacheCapacity_);
  graphList_.reserve(8);
  open_.reserve(64);
  neighbours_.reserve(8);
  freeSentinel_.next = freeSentinel_.previous = &freeSentinel_;
  addBlock();
}

cPathFinder::~cPathFinder() {
  for (cPathNode* block : blocks_) delete[] block;
}

void cPathFinder::addBlock() {
  cPathNode* block = new cPathNode[blockSize_]();
  blocks_.push_back(block);
  for (int i = 0; i < blockSize_; ++i) linkBefore(&block[i], &freeSentinel_);
  nodesFree_ += blockSize_;
}

void cPathFinder::rebuildFreeList() {
  freeSentinel_.next = freeSentinel_.previous = &freeSentinel_;
  cPathNode* block = blocks_.front();
  for (int i = 0; i < blockSize_; ++i) linkBefore(&block[i], &freeSentinel_);
}

void cPathFinder::setArea(int width, int height) {
  // Larger areas (far beyond any field) fall back to hashing and to the graph.
  if (width < 0 || height < 0 || int64_t(width) * height > (int64_t(1) << 18)) width = height = 0;
  area_.assign(size_t(width) * size_t(height), nullptr);
  lists_.assign(area_.size() * kListRoom, Neighbour(nullptr, 0.0f));
  listVersions_.assign(area_.size(), 0);
  // Room for every cell of the area at once, so that no search has to grow it.
  open_.reserve(area_.size());
  areaWidth_ = width;
  areaHeight_ = height;
  handedOut_ = true;  // the bucket table too must start empty
  reset();
}

void cPathFinder::reset() {
  for (size_t i = 1; i < blocks_.size(); ++i) delete[] blocks_[i];
  blocks_.resize(1);
  if (handedOut_) {
    std::fill(buckets_.begin(), buckets_.end(), nullptr);
    std::fill(area_.begin(), area_.end(), nullptr);
    std::fill(listVersions_.begin(), listVersions_.end(), 0u);
    rebuildFreeList();
    handedOut_ = false;
  }
  nodesInUse_ = 0;
  nodesFree_ = blockSize_;
  cache_.clear();
  stamp_ = 0;
}

cPathNode* cPathFinder::takeFreeNode() {
  if (freeSentinel_.next == &freeSentinel_) addBlock();
  cPathNode* node = freeSentinel_.next;
  unlink(node);
  --nodesFree_;
  ++nodesInUse_;
  handedOut_ = true;
  std::memset(static_cast<void*>(node), 0, sizeof(cPathNode));
  node->neighbourCount = -1;
  node->neighbourIndex = -1;
  return node;
}

void cPathFinder::initNode(cPathNode* node, int stamp, int x, int y, float g, float h,
                           cPathNode* parent) {
  node->x = x;
  node->y = y;
  node->g = g;
  node->h = h;
  node->parent = parent;
  node->updateF();
  node->stamp = stamp;
  node->inOpen = false;
  node->closed = false;
}

cPathNode* cPathFinder::getNode(int stamp, int x, int y, float g, float h, cPathNode* parent) {
  cPathNode** link;
  if (x >= 0 && x < areaWidth_ && y >= 0 && y < areaHeight_) {
    link = &area_[size_t(x) * size_t(areaHeight_) + size_t(y)];
    if (cPathNode* node = *link) {
      if (node->stamp != stamp) initNode(node, stamp, x, y, g, h, parent);
      return node;
    }
  } else {
    // Unsigned so that any cell, however far outside, hashes without overflow.
    const uint32_t key = static_cast<uint32_t>(x) * 1000u + static_cast<uint32_t>(y);
    link = &buckets_[key % static_cast<uint32_t>(buckets_.size() - 1)];
    while (cPathNode* node = *link) {
      if (x == node->x && y == node->y) {
        if (node->stamp != stamp) initNode(node, stamp, x, y, g, h, parent);
        return node;
      }
      link = (x < node->x || (x == node->x && y < node->y)) ? &node->left : &node->right;
    }
  }
  cPathNode* node = takeFreeNode();
  initNode(node, stamp, x, y, g, h, parent);
  *link = node;
  return node;
}

std::pair<const cPathFinder::Neighbour*, int> cPathFinder::fetchNeighbours(cPathNode* node) {
  if (node->neighbourCount == 0) return {nullptr, 0};
  if (node->neighbourCount > 0 && node->neighbourIndex >= 0) {
    const Neighbour* first = &cache_[node->neighbourIndex];
    for (int i = 0; i < node->neighbourCount; ++i) {
      cPathNode* neighbour = first[i].first;
      if (neighbour->stamp != stamp_) {
        initNode(neighbour, stamp_, neighbour->x, neighbour->y, FLT_MAX, FLT_MAX, nullptr);
      }
    }
    return {first, node->neighbourCount};
  }
  // Not cached: the graph must be asked, unless it vouches that its answer for
  // this cell has not changed since it was last kept.
  const bool inArea = node->x >= 0 && node->x < areaWidth_ && node->y >= 0 && node->y < areaHeight_;
  const size_t cell = inArea ? size_t(node->x) * size_t(areaHeight_) + size_t(node->y) : 0;
  if (inArea && listVersion_ != 0 && listVersions_[cell] == listVersion_) {
    const Neighbour* first = &lists_[cell * kListRoom];
    for (int i = 0; i < node->neighbourCount; ++i) {
      cPathNode* neighbour = first[i].first;
      if (neighbour->stamp != stamp_) {
        initNode(neighbour, stamp_, neighbour->x, neighbour->y, FLT_MAX, FLT_MAX, nullptr);
      }
    }
    return {first, node->neighbourCount};
  }
  graphList_.clear();
  graph_->getNeighbours(node->x, node->y, graphList_);
  node->neighbourCount = static_cast<int>(graphList_.size());
  neighbours_.clear();
  for (const cPathNeighbour& step : graphList_) {
    neighbours_.emplace_back(getNode(stamp_, step.x, step.y, FLT_MAX, FLT_MAX, nullptr), step.cost);
  }
  const size_t count = neighbours_.size();
  if (count != 0 && cache_.size() + count <= static_cast<size_t>(cacheCapacity_)) {
    node->neighbourIndex = static_cast<int>(cache_.size());
    cache_.insert(cache_.end(), neighbours_.begin(), neighbours_.end());
  } else if (inArea && listVersion_ != 0 && count <= size_t(kListRoom)) {
    std::copy(neighbours_.begin(), neighbours_.end(), lists_.begin() + cell * kListRoom);
    listVersions_[cell] = listVersion_;
  }
  return {neighbours_.data(), node->neighbourCount};
}

int cPathFinder::search(int startX, int startY, int goalX, int goalY, const PathPtr& path,
                        float& cost, cPoint& nearest) {
  cost = 0.0f;
  if (startX == goalX && startY == goalY) return SameCell;
  ++stamp_;
  openClear();
  unsigned version = 0;
  listVersion_ = graph_->getNeighboursVersion(version) ? version + 1 : 0;
  cPathNode* start =
      getNode(stamp_, startX, startY, 0.0f, graph_->heuristic(startX, startY, goalX, goalY), nullptr);
  openInsert(start);
  graphList_.clear();
  neighbours_.clear();
  float best = FLT_MAX;
  nearest = cPoint(-1, -1);
  while (!open_.empty()) {
    cPathNode* node = openTakeFirst();
    if (node->x == goalX && node->y == goalY) {
      if (path) buildPath(node, startX, startY, goalX, goalY, *path);
      cost = node->g;
      return Found;
    }
    node->closed = true;
    ++expansions_;
    const std::pair<const Neighbour*, int> neighbours = fetchNeighbours(node);
    for (int i = 0; i < neighbours.second; ++i) {
      const Neighbour& entry = neighbours.first[i];
      const float step = entry.second;
      if (step == FLT_MAX) continue;
      cPathNode* next = entry.first;
      const float g = node->g + step;
      if (next->inOpen || next->closed) {
        if (next->g > g) {
          next->parent = node;
          next->g = g;
          next->h = graph_->heuristic(next->x, next->y, goalX, goalY);
          next->updateF();
          if (next->inOpen) openReposition(next);
        }
      } else {
        next->parent = node;
        next->g = g;
        next->h = graph_->heuristic(next->x, next->y, goalX, goalY);
        next->updateF();
        openInsert(next);
      }
      // The start is where the walker already stands: never a place to head for
      // instead of the goal.
      if (next != start && next->h < best) {
        best = next->h;
        nearest = cPoint(next->x, next->y);
      }
    }
  }
  return NotFound;
}

void cPathFinder::buildPath(const cPathNode* goal, int startX, int startY, int goalX, int goalY,
                            std::vector<cPoint>& path) const {
  path.clear();
  int count = 0;
  for (const cPathNode* node = goal; node != nullptr; node = node->parent) ++count;
  if (count < 3) {
    path.emplace_back(startX, startY);
    path.emplace_back(goalX, goalY);
    return;
  }
  path.resize(count);
  path[count - 1] = cPoint(goalX, goalY);
  const cPathNode* node = goal->parent;
  for (int i = count - 2; i > 0; --i, node = node->parent) path[i] = cPoint(node->x, node->y);
  path[0] = cPoint(startX, startY);
}

void cPathFinder::unlink(cPathNode* node) {
  node->previous->next = node->next;
  node->next->previous = node->previous;
}

void cPathFinder::linkBefore(cPathNode* node, cPathNode* position) {
  node->next = position;
  node->previous = position->previous;
  position->previous->next = node;
  position->previous = node;
}

// The open list keeps ascending f; among equal f a new node goes behind them,
// a node whose f dropped below its predecessor's goes ahead of them.
void cPathFinder::openClear() {
  open_.clear();
  behindTie_ = 0;
  aheadTie_ = 0;
}

void cPathFinder::openInsert(cPathNode* node) {
  open_.push_back(OpenEntry{node->f, ++behindTie_, node});
  node->openIndex = static_cast<int>(open_.size() - 1);
  node->inOpen = true;
  siftUp(open_.size() - 1);
}

cPathNode* cPathFinder::openTakeFirst() {
  cPathNode* node = open_.front().node;
  const OpenEntry last = open_.back();
  open_.pop_back();
  if (!open_.empty()) {
    place(last, 0);
    siftDown(0);
  }
  node->inOpen = false;
  return node;
}

// Called after node's f decreased. In list terms: a node whose predecessor has a
// greater f moves ahead of the nodes of its new f; otherwise it stays, which is
// behind all of them (every node before it has an f not above the new one).
void cPathFinder::openReposition(cPathNode* node) {
  const size_t index = static_cast<size_t>(node->openIndex);
  const OpenEntry old = open_[index];
  const float f = node->f;
  bool ahead = false;
  for (const OpenEntry& entry : open_) {
    if (entry.f > f && entry < old) {
      ahead = true;
      break;
    }
  }
  open_[index].f = f;
  open_[index].tie = ahead ? --aheadTie_ : ++behindTie_;
  siftUp(index);
}

void cPathFinder::place(const OpenEntry& entry, size_t index) {
  open_[index] = entry;
  entry.node->openIndex = static_cast<int>(index);
}

void cPathFinder::siftUp(size_t index) {
  const OpenEntry entry = open_[index];
  while (index > 0) {
    const size_t parent = (index - 1) / 2;
    if (!(entry < open_[parent])) break;
    place(open_[parent], index);
    index = parent;
  }
  place(entry, index);
}

void cPathFinder::siftDown(size_t index) {
  const OpenEntry entry = open_[index];
  const size_t count = open_.size();
  for (;;) {
    size_t child = 2 * index + 1;
    if (child >= count) break;
    if (child + 1 < count && open_[child + 1] < open_[child]) ++child;
    if (!(open_[child] < entry)) break;
    place(open_[child], index);
    index = child;
  }
  place(entry, index);
}
