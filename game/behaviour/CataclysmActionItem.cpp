// The earthquake: every shaking control runs a chain of short linear legs
// around its base point, each begun by the end of the one before, while a
// tween raises the amplitude the legs draw their offsets from.
#include "game/behaviour/CataclysmActionItem.h"

#include <cmath>
#include <string>

#include "engine/core/Random.h"
#include "engine/platform/Timer.h"
#include "engine/ui/Control.h"
#include "engine/ui/Easing.h"
#include "game/model/Game.h"
#include "game/model/GameConfig.h"
#include "game/model/SaveStream.h"
#include "game/scene/UnitView.h"

namespace {

// The easing of the amplitude: "Back", eased out.
constexpr int kBackTransition = 10;
constexpr int kEaseOut = 1;

// The amplitude as whole points. Kept within int: a level may ask for any
// strength, and the "Back" easing overshoots it.
int reachOf(float amplitude) {
  if (!std::isfinite(amplitude)) return 0;
  if (amplitude > 1e9f) return 1000000000;
  if (amplitude < -1e9f) return -1000000000;
  return static_cast<int>(amplitude);
}

// Units that never shake: the heroes and what they carry, the scenery, and
// whatever is not standing on its place.
bool shakes(const UnitPtr& unit) {
  const eUnitState state = unit->getState();
  if (state == USTATE_HIDDEN || state == USTATE_FALLING || state == USTATE_MOVE || state == USTATE_CARRY) {
    return false;
  }
  const UnitTypeRecordPtr type = unit->getType();
  if (!type) return true;
  NameIdMap& kinds = getGameConfig().getKindNames();
  return type->KindId != kinds.getId(L"hero") && type->KindId != kinds.getId(L"attach") &&
         type->KindId != kinds.getId(L"ambient");
}

// The level's units in the order of the kind index. A copy: units leave the
// index while the walk handles them.
std::vector<UnitPtr> levelUnits() {
  std::vector<UnitPtr> units;
  for (const auto& entry : getGame()->getUnitsByKind()) units.push_back(entry.second);
  return units;
}

void readFinite(Engine::cStream& stream, float& value, const char* field) {
  value = cSaveStream::readFiniteFloat(stream, std::string("cataclysm item's ") + field);
}

} // namespace

CataclysmActionItem::CataclysmActionItem() : ActionItem(kKind) {}

CataclysmActionItem::CataclysmActionItem(int32_t index) : ActionItem(kKind), index_(index) {}

CataclysmActionItem::~CataclysmActionItem() { dropTweener(); }

void CataclysmActionItem::save(Engine::cStream& stream, const UnitIds& unitIds) {
  ActionItem::save(stream, unitIds);
  cSaveStream::writeInt(stream, index_);
  cSaveStream::writeFloat(stream, elapsed_);
  cSaveStream::writeFloat(stream, duration_);
  cSaveStream::writeFloat(stream, amplitude_);
}

void CataclysmActionItem::load(Engine::cStream& stream, const Units& units) {
  ActionItem::load(stream, units);
  index_ = cSaveStream::readInt(stream);
  Game* game = getGame();
  if (game == nullptr || index_ < 0 || static_cast<size_t>(index_) >= game->getCataclysms().size()) {
    cSaveStream::refuse(stream, "cataclysm item names cataclysm " + std::to_string(index_) + " the level lacks");
  }
  readFinite(stream, elapsed_, "elapsed time");
  readFinite(stream, duration_, "duration");
  readFinite(stream, amplitude_, "amplitude");
  if (isRunning()) setUp();
}

void CataclysmActionItem::start() {
  duration_ = static_cast<float>(getGame()->getCataclysms().at(index_).Duration);
  setUp();
  ActionItem::start();
}

void CataclysmActionItem::setUp() {
  dropTweener();
  tweener_ = std::make_shared<Engine::tween::Tweener>();
  Game* game = getGame();
  for (const UnitPtr& unit : levelUnits()) {
    if (unit->isDisappeared()) continue;
    if (unit->getDisappearOnCataclysm() == index_) unit->setState(USTATE_DESTROY);
    if (!shakes(unit) || unit->getView() == nullptr) continue;
    addChain(unit->getView(), game->getUnitViewPosition(unit), unit);
  }
  if (Engine::cControl* background = game->getBackgroundLayer()) {
    // Its place is the origin, where the level makes it and only quakes move
    // it off: a quake set off while another shakes it must not take the
    // shaken place for its rest, or the field ends off its place for good.
    addChain(background, Engine::cVector2(), UnitPtr());
  }
  const CataclysmRecord& record = game->getCataclysms().at(index_);
  auto rise = std::make_shared<Engine::tween::TweenerParam>(static_cast<float>(record.Duration), kBackTransition,
                                                            kEaseOut, 0.0f);
  rise->addProperty(&amplitude_, static_cast<float>(record.RichterPoints) * 3.0f);
  tweener_->addTween(rise);
  firstLegs_ = true;
}

void CataclysmActionItem::addChain(Engine::cControl* control, const Engine::cVector2& base, const UnitPtr& unit) {
  const size_t index = chains_.size();
  ShakeChain chain;
  chain.control = control;
  chain.base = base;
  chains_.push_back(chain);
  auto hold = std::make_unique<ChainHold>();
  hold->unit = unit;
  if (unit) {
    // A unit that leaves the level takes its view along: its chain stops at once.
    hold->disappeared = unit->connectDisappeared([this, index](UnitPtr) { chains_[index].control = nullptr; });
  }
  holds_.push_back(std::move(hold));
  shakeStep(chains_.back());
}

size_t CataclysmActionItem::shakingCount() const {
  size_t count = 0;
  for (const ShakeChain& chain : chains_) count += chain.control != nullptr ? 1 : 0;
  return count;
}

void CataclysmActionItem::shakeStep(ShakeChain& chain) {
  if (chain.control == nullptr) return;
  if (elapsed_ == duration_) {
    chain.control->setPosition(chain.base);
    chain.control = nullptr;
    return;
  }
  const float remaining = duration_ - elapsed_;
  const float legTime = remaining < kLegTime ? remaining : kLegTime;
  Engine::cVector2 target = chain.base;
  if (remaining > kLegTime) {
    const int reach = reachOf(amplitude_);
    const int dx = Engine::randomInRange(0, reach);
    target += Engine::cVector2(static_cast<float>(dx), static_cast<float>(Engine::randomInRange(0, reach)));
  }
  chain.from = chain.control->getPosition();
  chain.to = target;
  chain.legTime = legTime;
  chain.legElapsed = 0.0f;
}

void CataclysmActionItem::stepChains(float dt) {
  // By index, and the chain read again after each move: a slot on a move may
  // end a unit's chain or the whole quake.
  for (size_t i = 0; i < chains_.size(); ++i) {
    ShakeChain& chain = chains_[i];
    if (chain.control == nullptr) continue;
    // Clamped so the leg's last step lands on its end.
    chain.legElapsed += dt;
    if (chain.legElapsed > chain.legTime) chain.legElapsed = chain.legTime;
    const float t = chain.legElapsed;
    const Engine::cVector2 at(
        Engine::tween::runEquation(0, 0, t, chain.from.x, chain.to.x - chain.from.x, chain.legTime),
        Engine::tween::runEquation(0, 0, t, chain.from.y, chain.to.y - chain.from.y, chain.legTime));
    chain.control->setPosition(at);
    if (i >= chains_.size()) return;
    ShakeChain& moved = chains_[i];
    if (moved.control != nullptr && moved.legElapsed == moved.legTime) {
      // Every chain began with the set-up and runs the same legs, so all first
      // legs end in the same step.
      firstLegs_ = false;
      shakeStep(moved);
    }
  }
}

bool CataclysmActionItem::update() {
  elapsed_ += Engine::scaledFrameTime();
  if (elapsed_ > duration_) elapsed_ = duration_;
  const float dt = Engine::scaledFrameTime();
  // Held for the step: a slot may end the quake.
  const std::shared_ptr<Engine::tween::Tweener> tweener = tweener_;
  if (firstLegs_) {
    stepChains(dt);
    if (tweener) tweener->step(dt);
  } else {
    if (tweener) tweener->step(dt);
    stepChains(dt);
  }
  if (elapsed_ == duration_) finish();
  return isPaused();
}

void CataclysmActionItem::settle() {
  for (const ShakeChain& chain : chains_) {
    if (chain.control != nullptr) chain.control->setPosition(chain.base);
  }
}

void CataclysmActionItem::dropTweener() {
  // The connections first: their slots name the chains.
  holds_.clear();
  chains_.clear();
  tweener_.reset();
  firstLegs_ = false;
}

void CataclysmActionItem::finish() {
  // A last leg whose float clock lags the quake's by a rounding step has not
  // quite arrived: every control still shaking ends on its base point.
  settle();
  dropTweener();
  for (const UnitPtr& unit : levelUnits()) {
    if (unit->getDisappearOnCataclysm() == index_) {
      unit->disappear();
    } else if (unit->getAppearOnCataclysm() == index_) {
      unit->setState(USTATE_IDLE);
    }
  }
  ActionItem::finish();
}
