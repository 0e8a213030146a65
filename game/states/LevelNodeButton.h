#pragma once
// cLevelNodeButton: one level on a page of the level map. It knows its level and
// best result and shows the map's picture for its state (selected, locked,
// gold, silver, completed, new); the selected node carries a copy of the map's
// node effect. A node is available exactly while it is enabled.

#include "engine/ui/TextAnimButton.h"

namespace Engine {
class cPyro;
}
class cMap;

class cLevelNodeButton : public Engine::cTextAnimButton {
public:
  cLevelNodeButton(Engine::cView* parent, unsigned levelIndex);
  ~cLevelNodeButton() override;

  unsigned getLevelIndex() const { return levelIndex_; }
  void setLevelIndex(unsigned index) { levelIndex_ = index; }
  bool isCompleted() const { return completed_; }
  void setCompleted(bool completed) { completed_ = completed; }
  int getResult() const { return result_; }
  void setResult(int result) { result_ = result; }
  void setAvailable(bool available) { available ? enable() : disable(); }
  bool isAvailable() const { return getEnabledFlag(); }
  bool isOpen() const { return getVisibleFlag() && isAvailable(); }
  Engine::cPyro* getEffect() const { return effect_; }

  // Drops the attached effect, shows the map's picture for the node's state
  // (tests in order: selected and won, selected, not available, completed by
  // result, new) and, on the selected node, starts a copy of the map's node
  // effect just under the node.
  void updatePicture(const cMap& map);

private:
  unsigned levelIndex_;
  int result_ = 2;
  bool completed_ = false;
  Engine::cPyro* effect_ = nullptr;
};
