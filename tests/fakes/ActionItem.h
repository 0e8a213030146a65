#pragma once
// Bare stand-in of an action item, until the goal machinery exists.

class ActionItem {
public:
  virtual ~ActionItem() = default;
};
