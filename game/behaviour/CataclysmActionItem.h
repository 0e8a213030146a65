#pragma once
// CataclysmActionItem (kind 18): an earthquake of one of the level's cataclysm
// records. Standing units and the background shake harder and harder for the
// record's Duration; the units named to disappear on it show "destroy" and go
// at the end, those named to appear become idle. Pausing does not stop it.
// Record: the header, int32 cataclysm index, floats elapsed, duration, amplitude.

#include <cstdint>
#include <memory>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "engine/core/Vector2.h"
#include "engine/ui/Tweener.h"
#include "game/behaviour/ActionItem.h"

namespace Engine {
class cControl;
}

class CataclysmActionItem : public ActionItem {
public:
  static constexpr int32_t kKind = 18;
  // Seconds of one shaking leg.
  static constexpr float kLegTime = 0.1f;

  CataclysmActionItem();
  explicit CataclysmActionItem(int32_t index);
  ~CataclysmActionItem() override;

  void save(Engine::cStream& stream, const UnitIds& unitIds) override;
  // cSaveFormatError for an index outside the level's list or a value that is
  // not finite. A running quake shakes again from the amplitude read.
  void load(Engine::cStream& stream, const Units& units) override;
  void start() override;
  bool update() override;
  // Stops every shake, then the named units disappear or turn idle.
  void finish() override;
  // Every control still shaking stands on its base point until the next
  // update, which shakes on within the leg it was in: a level held still
  // (paused, under a menu) shows its field at rest, not caught off it.
  void settle();

  // Marks the units to disappear, starts one shake chain per standing unit and
  // one for the background, and the tween that raises the amplitude.
  void setUp();

  int32_t getIndex() const { return index_; }
  float getElapsed() const { return elapsed_; }
  float getDuration() const { return duration_; }
  float getAmplitude() const { return amplitude_; }
  // Runs the amplitude's rise; null before the set-up and after the end.
  const std::shared_ptr<Engine::tween::Tweener>& getTweener() const { return tweener_; }
  // Controls still shaking.
  size_t shakingCount() const;

private:
  // One control's shaking: a chain of short legs from where it stands to a
  // point near its base, each begun as the one before ends. The item steps
  // them from one array instead of listing a tween per leg in a tweener: at a
  // thousand units the legs' own blocks, their list entries and the index of
  // them cost more than the moves (see the level update benchmark).
  struct ShakeChain {
    Engine::cControl* control = nullptr;  // none once the chain ended
    Engine::cVector2 base;
    Engine::cVector2 from;  // the leg's start and end
    Engine::cVector2 to;
    float legTime = 0.0f;
    float legElapsed = 0.0f;
  };
  // What a chain keeps that the steps never read: a unit's disappearance ends
  // its chain through one connection, cut when the quake ends.
  struct ChainHold {
    UnitPtr unit;
    boost::signals2::scoped_connection disappeared;
  };

  void addChain(Engine::cControl* control, const Engine::cVector2& base, const UnitPtr& unit);
  // Begins the chain's next leg, or ends the chain when the quake is over.
  void shakeStep(ShakeChain& chain);
  // Moves every chain's leg by dt; a leg that arrives begins the next one.
  void stepChains(float dt);
  void dropTweener();

  int32_t index_ = -1;
  std::shared_ptr<Engine::tween::Tweener> tweener_;
  float elapsed_ = 0.0f;
  float duration_ = 0.0f;
  float amplitude_ = 0.0f;
  std::vector<ShakeChain> chains_;
  std::vector<std::unique_ptr<ChainHold>> holds_;
  // The legs begun at the set-up step before the amplitude's rise, later
  // ones after it: the first legs draw their reach from the amplitude before
  // the step raises it, as they always have.
  bool firstLegs_ = false;
};
