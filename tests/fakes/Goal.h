#pragma once
// Bare stand-in of the goal record, until the goal machinery exists.

class Goal {
public:
  virtual ~Goal() = default;
};
