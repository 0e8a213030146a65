// A unit's fall onto the field: its configuration, its controls, its descent
// and its record.
#include "game/behaviour/FallActionItem.h"

#include <cmath>
#include <string>

#include "engine/core/FromString.h"
#include "engine/core/Random.h"
#include "engine/platform/ResourceManager.h"
#include "engine/platform/Timer.h"
#include "engine/ui/Control.h"
#include "engine/ui/Picture.h"
#include "engine/ui/Pyro.h"
#include "game/model/Game.h"
#include "game/model/GameConfig.h"
#include "game/model/LevelLimits.h"
#include "game/model/SaveStream.h"
#include "game/scene/GameSounds.h"
#include "game/scene/UnitView.h"
#include "game/states/PlayState.h"

namespace {

// Lowers a unit from a drawn height to the height it had before, under a parachute that follows it
// and over a shadow that grows more opaque. readConfiguration has to run before the descent, from
// the constructor or from load, as it sets the speed and creates the controls. The start records
// the ground and start heights, update steps the unit down, and land passes to finish once the
// ground is passed. A loaded fall takes its heights from the record instead.
template <class T>
T attribute(const Engine::XmlNodePtr& node, const wchar_t* name, T value) {
  Engine::fromString(value, node->getAttribute(name));
  return value;
}

float readFinite(Engine::cStream& stream, const char* what) {
  return cSaveStream::readFiniteFloat(stream, std::string("fall ") + what);
}

} // namespace

FallActionItem::FallActionItem() : ActionItem(kKind) {}

FallActionItem::FallActionItem(const UnitPtr& unit) : ActionItem(kKind), unit_(unit) {
  readConfiguration();
  // Undone by finish, which shows the attached view again once the unit is down.
  unit_->setAttachedViewVisible(false);
}

bool FallActionItem::isBase() const {
  return unit_->isKind(L"base");
}

void FallActionItem::readConfiguration() {
  const Engine::XmlNodePtr root = Engine::getResourceManager()->getDocument(kConfigFile, true);
  const bool base = isBase();
  fallingHeight_ = attribute(root, L"FallingHeight", Engine::cVector2());
  fallingSpeed_ = attribute(root, L"FallingSpeed", 0.0f);
  if (fallingSpeed_ == 0.0f) {
    const Engine::cVector2 time = attribute(root, base ? L"FallingBaseTime" : L"FallingTime", Engine::cVector2());
    // Zero times give no finite speed; the update lands such a fall at once.
    fallingSpeed_ = fallingHeight_.x / Engine::randomFloat(time.x, time.y, 0);
  }
  Engine::cView* levelView = CPlayState::instance().getLevelView();
  shadow_ = new Engine::cPicture(levelView);
  Engine::loadChildControl(shadow_, root, base ? L"BaseShadow" : L"Shadow");
  shadow_->hide();
  parachute_ = new Engine::cPicture(levelView);
  Engine::loadChildControl(parachute_, root, L"Parachute");
  // Taken before an update moves the parachute: the configured position and depth serve from here
  // on as offsets from the unit's view.
  parachuteOffset_ = parachute_->getPosition();
  parachuteDeep_ = parachute_->getDeep();
  parachute_->setVisible(!base);
  dust_ = new Engine::cPyro(levelView);
  Engine::loadChildControl(dust_, root, L"BaseDust");
  dust_->hide();
}

void FallActionItem::save(Engine::cStream& stream, const UnitIds& unitIds) {
  ActionItem::save(stream, unitIds);
  writeUnit(stream, unitIds, unit_);
  cSaveStream::writeFloat(stream, groundHeight_);
  cSaveStream::writeFloat(stream, fallDistance_);
  cSaveStream::writeFloat(stream, startHeight_);
  // A fall loaded without a level has no shadow control, so the alpha read from its record is
  // written back.
  cSaveStream::writeFloat(stream, shadow_ != nullptr ? shadow_->getAlpha() : shadowAlpha_);
}

void FallActionItem::load(Engine::cStream& stream, const Units& units) {
  ActionItem::load(stream, units);
  unit_ = readUnit(stream, units, false);
  // The unit lands at it: as the unit record bounds a height.
  groundHeight_ = cLevelLimits::readLength(stream, "fall's ground height");
  fallDistance_ = readFinite(stream, "distance");
  startHeight_ = readFinite(stream, "start height");
  shadowAlpha_ = readFinite(stream, "shadow alpha");
  // A record read outside a level (checked on its own) has nothing to show.
  Game* game = getGame();
  if (game == nullptr) return;
  // The attached unit's view stays as its own record left it: a hero parked
  // in the base after its fall began was shown.
  readConfiguration();
  shadow_->setPosition(game->getUnitPosition(unit_));
  shadow_->setAlpha(shadowAlpha_);
  // The configuration leaves the shadow hidden; only a fall already under way shows it.
  shadow_->setVisible(isRunning());
}

void FallActionItem::start() {
  unit_->setState(USTATE_FALLING);
  // Read before setHeight below overwrites it, as this is the height the unit lands at. With a
  // ground of 20, a start of 620 gives a distance of 600.
  groundHeight_ = unit_->getHeight();
  startHeight_ = Engine::randomFloat(fallingHeight_.x, fallingHeight_.y, 0);
  unit_->setHeight(startHeight_);
  fallDistance_ = startHeight_ - groundHeight_;
  shadow_->setPosition(getGame()->getUnitPosition(unit_));
  shadow_->setAlpha(0.0f);
  shadow_->show();
  ActionItem::start();
}

bool FallActionItem::update() {
  if (isPaused()) return true;
  // Catches zero, negative, infinite and NaN speeds; a zero height over a zero time gives NaN, for
  // example.
  if (!(std::isfinite(fallingSpeed_) && fallingSpeed_ > 0.0f)) {
    land();
    return false;
  }
  const float height = unit_->getHeight() - fallingSpeed_ * Engine::scaledFrameTime();
  if (height < groundHeight_) {
    land();
    return false;
  }
  unit_->setHeight(height);
  Game* game = getGame();
  parachute_->setPosition(game->getUnitViewPosition(unit_) + parachuteOffset_);
  const cUnitView* view = unit_->getView();
  parachute_->setDeep((view != nullptr ? view->getDeep() : 0.0f) + parachuteDeep_);
  shadow_->setDeep(parachute_->getDeep() - 1.0f);
  // The share of the descent done: from 620 to a ground of 20, a height of 170 gives 450 / 600 =
  // 0.75. A distance of zero cannot be divided by, so it counts as fully down.
  shadow_->setAlpha(fallDistance_ != 0.0f ? (startHeight_ - height) / fallDistance_ : 1.0f);
  return false;
}

void FallActionItem::land() {
  // The last step would pass the ground, so the recorded height is set in place of the computed
  // one.
  unit_->setHeight(groundHeight_);
  parachute_->hide();
  shadow_->hide();
  finish();
}

void FallActionItem::finish() {
  unit_->setState(USTATE_IDLE);
  if (isBase()) {
    unit_->showTutorialTip(1);
    if (cGameSounds* sounds = getGameSounds()) sounds->play("base_fall");
    const cUnitView* view = unit_->getView();
    dust_->setPosition(view != nullptr ? view->getPosition() : getGame()->getUnitViewPosition(unit_));
    dust_->play(false, 0.0f);
    dust_->show();
  }
  unit_->setAttachedViewVisible(true);
  shadow_->hide();
  ActionItem::finish();
}
