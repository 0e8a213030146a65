#pragma once
// UnitViewDesc: one unit type's view description ("Units/" + type name + ".xml"):
// where a unit view's widgets sit, the type's named view states and the matrix
// that picks a state for an upgrade level and a unit state. Fields are read
// directly by the unit view, the tooltips and the action progress bars.

#include <map>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "engine/core/Vector2.h"
#include "engine/core/XmlNode.h"
#include "game/scene/ViewState.h"

class UnitViewDesc {
public:
  // The one type whose states are parsed when its description loads.
  static constexpr int PARSE_AT_LOAD_TYPE_ID = 47;

  // Unit state value to view state; a cell may hold no state.
  using Row = std::map<int, ViewStatePtr>;

  // Root attributes, "UpgradeButtons" and "UpgradeIndicators", then loadStates.
  void loadXML(const Engine::XmlNodePtr& root);
  // "Selection", "ViewStates" and "UpStatesMatrix".
  void loadStates(const Engine::XmlNodePtr& root);

  // The row's cell for state (even one naming no state), else, for another
  // state than idle, the row's idle cell; past the rows or without either
  // cell, the state named "idle"; none when there is no such state.
  ViewStatePtr getUpState(unsigned level, int state) const;

  // Level clean-up, passed to every view state in name order.
  void detachStateViews();
  void hideStateViews();
  // Releases every view state and forgets them; the matrix keeps its pointers.
  void releaseStates();

  int typeId = 0;
  std::wstring name;
  Engine::cVector2 goalTickOffset;
  Engine::cVector2 progressOffset;
  // (-1000, -1000): units of the type carry no upgrade button.
  Engine::cVector2 upgradeButtonOffset;
  std::vector<Engine::cVector2> upgradeButtonPositions;  // by upgrade level
  std::vector<Engine::cVector2> upgradeIndicatorPositions;
  Engine::cVector2 upgradeIndicatorOffset{-1000.0f, -1000.0f};
  std::map<int, Engine::cVector2> selectionOffsets;  // by selection number
  std::map<std::wstring, ViewStatePtr> viewStates;
  std::vector<boost::shared_ptr<Row>> upStatesMatrix;  // row k: upgrade level k
};

using UnitViewDescPtr = boost::shared_ptr<UnitViewDesc>;
