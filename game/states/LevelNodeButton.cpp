// A level node of the level map; see LevelNodeButton.h.
#include "game/states/LevelNodeButton.h"

#include "engine/ui/Pyro.h"
#include "game/states/Map.h"

cLevelNodeButton::cLevelNodeButton(Engine::cView* parent, unsigned levelIndex)
    : Engine::cTextAnimButton(parent), levelIndex_(levelIndex) {}

cLevelNodeButton::~cLevelNodeButton() = default;

void cLevelNodeButton::updatePicture(const cMap& map) {
  if (effect_ != nullptr) {
    effect_->stop();
    Engine::cView::deleteLater(effect_);
    effect_ = nullptr;
  }
  Engine::TextureFramePtr picture;
  const bool selected = static_cast<int>(levelIndex_) == cMap::getSelectedLevel();
  if (selected && completed_) {
    // A won level keeps its medal while selected: the last level stays selected after its win.
    picture = map.getSelectedResultPicture(result_);
  } else if (selected) {
    picture = map.getSelectedPicture();
  } else if (!isAvailable()) {
    picture = map.getDisabledPicture();
  } else if (completed_) {
    switch (result_) {
    case 0: picture = map.getGoldPicture(); break;
    case 1: picture = map.getSilverPicture(); break;
    case 2: picture = map.getCompletedPicture(); break;
    default: break;  // a result the game never writes: no picture
    }
  } else {
    picture = map.getNewPicture();
  }
  setSingleFrame(picture);
  invalidate();
  if (!selected || !picture || map.getNodeEffect() == nullptr) return;
  effect_ = new Engine::cPyro(*map.getNodeEffect());
  effect_->setParent(this);
  effect_->setDeep(getDeep() - 0.01f);
  effect_->setPosition(getPosition());
  effect_->play(false, 0.0f);
}
