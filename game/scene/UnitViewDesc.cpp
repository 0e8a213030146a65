// Unit view descriptions: reading a description and picking a view state.
#include "game/scene/UnitViewDesc.h"

#include <utility>

#include <boost/make_shared.hpp>

#include "engine/core/FromString.h"
#include "game/model/UnitState.h"

namespace {

using Engine::cVector2;
using Engine::XmlNodePtr;

// One entry per child of the root's child listName, from its "pos" (two integers).
void readPositions(const XmlNodePtr& root, const wchar_t* listName, std::vector<cVector2>& out) {
  // Emptied first, so a second load replaces the positions and a missing list leaves none.
  out.clear();
  XmlNodePtr list;
  if (!root->getChild(listName, list)) return;
  Engine::XmlNodeList children;
  list->getChildren(children);
  for (const XmlNodePtr& child : children) {
    // Every child appends one entry, with (0, 0) as the starting value, so entry k belongs to the
    // k-th child and the index can serve as the upgrade level.
    std::pair<int, int> pos(0, 0);
    Engine::fromString(pos, child->getAttribute(L"pos"));
    out.emplace_back(static_cast<float>(pos.first), static_cast<float>(pos.second));
  }
}

cVector2 readOffset(const XmlNodePtr& root, const wchar_t* name, const cVector2& whenEmpty) {
  cVector2 offset = whenEmpty;
  Engine::fromString(offset, root->getAttribute(name));
  return offset;
}

} // namespace

// typeId must be set before this call, because loadStates compares it with PARSE_AT_LOAD_TYPE_ID
// to decide whether states are parsed at once.
void UnitViewDesc::loadXML(const XmlNodePtr& root) {
  name = root->getAttribute(L"name");
  goalTickOffset = readOffset(root, L"goalTickOffset", cVector2());
  progressOffset = readOffset(root, L"progressOffset", cVector2());
  upgradeButtonOffset = readOffset(root, L"upgradeButtonOffset", cVector2());
  upgradeIndicatorOffset = readOffset(root, L"upgradeIndicatorOffset", cVector2(-1000.0f, -1000.0f));
  readPositions(root, L"UpgradeButtons", upgradeButtonPositions);
  readPositions(root, L"UpgradeIndicators", upgradeIndicatorPositions);
  loadStates(root);
}

// "ViewStates" has to be read before "UpStatesMatrix", since matrix cells are resolved through
// viewStates. Call it once per object: rows are appended and states already present are kept.
void UnitViewDesc::loadStates(const XmlNodePtr& root) {
  XmlNodePtr list;
  Engine::XmlNodeList children;
  if (root->getChild(L"Selection", list)) {
    list->getChildren(children);
    for (const XmlNodePtr& child : children) {
      int number = 0;
      Engine::fromString(number, child->getAttribute(L"number"));
      // Of two children with the same number the later one wins, unlike viewStates below, where
      // emplace keeps the first.
      selectionOffsets[number] = readOffset(child, L"pos", cVector2());
    }
  }
  // The list is reused, so it is emptied to keep nodes of one section out of the next, even when
  // that section is absent.
  children.clear();
  if (root->getChild(L"ViewStates", list)) {
    list->getChildren(children);
    for (const XmlNodePtr& child : children) {
      const std::wstring& stateName = child->getAttribute(L"Name");
      if (stateName.empty()) continue;
      ViewStatePtr state(new ViewState());
      state->setNode(child, typeId == PARSE_AT_LOAD_TYPE_ID);
      viewStates.emplace(stateName, state);
    }
  }
  children.clear();
  if (root->getChild(L"UpStatesMatrix", list)) {
    list->getChildren(children);
    for (const XmlNodePtr& child : children) {
      auto row = boost::make_shared<Row>();
      for (int state = 0; state < kUnitStateCount; ++state) {
        const std::wstring& stateName = child->getAttribute(kUnitStateNames[state]);
        // An empty attribute leaves no cell, which lets getUpState fall back to the idle cell; an
        // unknown name stores an empty pointer, which stops that fallback.
        if (stateName.empty()) continue;
        const auto found = viewStates.find(stateName);
        // A name the description lacks still takes the cell: it means no state.
        (*row)[state] = found != viewStates.end() ? found->second : ViewStatePtr();
      }
      // The row is added even when it has no cells, so that the row index stays equal to the
      // upgrade level.
      upStatesMatrix.push_back(row);
    }
  }
}

// With two rows, level 1 reads the second row, while level 2 skips the matrix and takes the state
// named idle.
ViewStatePtr UnitViewDesc::getUpState(unsigned level, int state) const {
  if (level < upStatesMatrix.size()) {
    const Row& row = *upStatesMatrix[level];
    auto cell = row.find(state);
    if (cell != row.end()) return cell->second;
    if (state != USTATE_IDLE) {
      cell = row.find(USTATE_IDLE);
      if (cell != row.end()) return cell->second;
    }
  }
  const auto idle = viewStates.find(kUnitStateNames[USTATE_IDLE]);
  return idle != viewStates.end() ? idle->second : ViewStatePtr();
}

void UnitViewDesc::detachStateViews() {
  for (const auto& entry : viewStates) entry.second->detachViews();
}

void UnitViewDesc::hideStateViews() {
  for (const auto& entry : viewStates) entry.second->hideViews();
}

// The matrix rows share these pointers, so clearing the map alone would not free the prototypes;
// each state has to let go of its own first.
void UnitViewDesc::releaseStates() {
  for (const auto& entry : viewStates) entry.second->release();
  viewStates.clear();
}
