#pragma once
// ViewState: one look of a unit view (its controls and sound) in a unit type's
// view description.

#include <string>

class ViewState {
public:
  // The state's sound id; empty for none.
  const std::string& getSoundId() const;
};
