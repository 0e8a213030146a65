#pragma once
// cCellGridOwner: what a cell grid asks of the level that owns it: the two
// walking bonuses (read on every speed lookup) and a rebuild of the free-cell
// overlay after the cells changed. A grid without an owner walks without
// bonuses and rebuilds nothing.

class cCellGridOwner {
public:
  // True while the hero speed bonus, or the worker speed bonus, runs.
  virtual bool& getBonusSpeedHero() = 0;
  virtual bool& getBonusSpeedMan() = 0;
  // Redraws whatever shows the grid's free cells.
  virtual void buildFreeCellOverlay() = 0;

protected:
  ~cCellGridOwner() = default;
};
