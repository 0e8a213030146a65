// The bonus pickup and the bonus timer it starts; see BonusSpeedActionItem.h.
#include "game/behaviour/BonusSpeedActionItem.h"

#include <cmath>

#include <boost/make_shared.hpp>

#include "engine/core/FileSystem.h"
#include "engine/core/String.h"
#include "engine/platform/ResourceManager.h"
#include "engine/platform/Timer.h"
#include "engine/ui/Control.h"
#include "engine/ui/Picture.h"
#include "game/behaviour/BaseActionsItem.h"
#include "game/behaviour/GameController.h"
#include "game/behaviour/Goal.h"
#include "game/model/Game.h"
#include "game/model/SaveStream.h"
#include "game/scene/GameSounds.h"
#include "game/scene/UnitProgress.h"
#include "game/scene/UnitView.h"
#include "game/scene/UnitViewDesc.h"

namespace {

// The pickup lasts a moment, so that it ends in one of the next frames.
constexpr float kPickupTime = 0.01f;
constexpr float kSoundCooldown = 0.2f;

void playSound(const std::string& id) {
  if (cGameSounds* sounds = getGameSounds()) sounds->playSingle(id, kSoundCooldown, 0.0f);
}

// A name read from a save goes into a file path: it must stay a plain name.
bool isPlainName(const std::wstring& name) {
  return !name.empty() && name.find_first_of(L"/\\:") == std::wstring::npos && name.find(L"..") == std::wstring::npos;
}

} // namespace

BonusSpeedActionItem::BonusSpeedActionItem() : ActionItem(kKind) {}

BonusSpeedActionItem::BonusSpeedActionItem(const UnitPtr& hero, const UnitPtr& target)
    : ActionItem(kKind), hero_(hero), target_(target) {}

BonusSpeedActionItem::BonusSpeedActionItem(const std::wstring& name, float duration)
    : ActionItem(kKind), remaining_(duration), duration_(duration), name_(name) {
  makeViews();
}

// A level let go without stopping its items still owes the views back.
BonusSpeedActionItem::~BonusSpeedActionItem() { dropViews(); }

void BonusSpeedActionItem::makeViews() {
  icon_ = new Engine::cPicture(nullptr);
  bar_ = new cUnitProgress(nullptr, false);
  if (!isPlainName(name_)) return;
  const std::string path = "Units/" + Engine::toNarrow(name_) + ".xml";
  const Engine::cFileSystem* files = Engine::getFileSystem();
  if (files == nullptr || !files->exists(path)) return;
  const Engine::XmlNodePtr document = Engine::getResourceManager()->getDocument(path, true);
  Engine::loadChildControl(icon_, document, L"Icon");
  Engine::loadChildControl(bar_, document, L"Progress");
}

void BonusSpeedActionItem::dropViews() {
  if (icon_ != nullptr) {
    icon_->hide();
    Engine::cView::deleteLater(icon_);
    icon_ = nullptr;
  }
  if (bar_ != nullptr) {
    bar_->hide();
    Engine::cView::deleteLater(bar_);
    bar_ = nullptr;
  }
}

void BonusSpeedActionItem::setFlag(bool on) const {
  Game* game = getGame();
  if (game == nullptr) return;
  if (name_ == L"BonusSpeedHero") {
    game->setBonusSpeedHero(on);
  } else if (name_ == L"BonusSpeedMan") {
    game->setBonusSpeedMan(on);
  } else if (name_ == L"BonusSpeedMills") {
    game->setBonusSpeedMills(on);
  } else if (name_ == L"BonusSpeedUpgrades") {
    game->setBonusSpeedUpgrades(on);
  }
}

void BonusSpeedActionItem::save(Engine::cStream& stream, const UnitIds& unitIds) {
  ActionItem::save(stream, unitIds);
  writeUnit(stream, unitIds, hero_);
  writeUnit(stream, unitIds, target_);
  cSaveStream::writeFloat(stream, remaining_);
  cSaveStream::writeByteCountedText(stream, name_);
}

void BonusSpeedActionItem::load(Engine::cStream& stream, const Units& units) {
  ActionItem::load(stream, units);
  hero_ = readUnit(stream, units, true);
  // A pickup needs its bonus: without one it would read as a timer and never
  // end its hero's goal.
  target_ = readUnit(stream, units, !hero_);
  remaining_ = cSaveStream::readFiniteFloat(stream, "bonus item's remaining time");
  name_ = cSaveStream::readByteCountedText(stream);
  duration_ = 0.0f;
  if (!isRunning() || !isTimer() || getGame() == nullptr) return;
  // The flags are not saved: a running timer switches its own on again and
  // shows what is left of it.
  duration_ = remaining_ > 0.0f ? remaining_ : 0.0f;
  makeViews();
  setFlag(true);
  bar_->setMaxProgress(duration_);
  bar_->setProgress(0.0f);
}

void BonusSpeedActionItem::start() {
  if (isTimer()) {
    startTimer();
  } else {
    startPickup();
  }
}

void BonusSpeedActionItem::startPickup() {
  ActionItem::start();
  if (hero_ && hero_->getGoal()) hero_->getGoal()->setState(Goal::Working);
  const UpgradeRecordPtr upgrade = target_->getCurrentUpgrade();
  auto timer = boost::make_shared<BonusSpeedActionItem>(target_->getTypeName(), upgrade ? upgrade->UpgradeTime : 0.0f);
  auto composite = boost::make_shared<BaseActionsItem>();
  composite->addItem(timer);
  GameController& controller = getGame()->getController();
  composite->connectStarted([&controller](ActionItemPtr item) { controller.registerGoal(item); });
  composite->start();
  remaining_ = kPickupTime;
  cUnitView* view = target_->getView();
  const UnitViewDescPtr description = view ? view->getDescription() : UnitViewDescPtr();
  if (!description) return;
  const ViewStatePtr state = description->getUpState(static_cast<unsigned>(target_->getLevel()), target_->getState());
  if (state && !state->soundId.empty()) playSound(state->soundId);
}

void BonusSpeedActionItem::startTimer() {
  ActionItem::start();
  setFlag(true);
  if (bar_ != nullptr) {
    bar_->setMaxProgress(duration_);
    bar_->setProgress(duration_ - remaining_);
  }
}

bool BonusSpeedActionItem::update() {
  if (remaining_ > 0.0f) {
    remaining_ -= Engine::scaledFrameTime();
    if (bar_ != nullptr) bar_->setProgress(duration_ - remaining_);
  } else {
    finish();
  }
  return isPaused();
}

void BonusSpeedActionItem::finish() {
  if (target_) {
    if (!target_->isDisappeared()) target_->disappear();
    target_.reset();
    // A hero whose goal a damaged save lost has nothing to end: it goes home.
    if (hero_ && hero_->getGoal()) {
      updateActiveGoal(hero_, false);
    } else if (hero_) {
      onIdle();
    }
  } else {
    setFlag(false);
    dropViews();
    playSound("bonus_finish");
  }
  ActionItem::finish();
}

void BonusSpeedActionItem::onIdle() {
  if (hero_) getGame()->getController().assignGoHomeGoal(hero_);
}

void BonusSpeedActionItem::stop() { dropViews(); }
