#pragma once
// UnitViewDesc: how the units of one type look, by upgrade level and unit state.

#include <boost/shared_ptr.hpp>

class ViewState;

class UnitViewDesc {
public:
  // The view state for the level and unit state (with the idle fallbacks); empty
  // when there is none.
  boost::shared_ptr<ViewState> getUpState(unsigned level, int state) const;
};
