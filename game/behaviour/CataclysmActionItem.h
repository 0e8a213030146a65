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

  // Marks the units to disappear, starts one shake chain per standing unit and
  // one for the background, and the tween that raises the amplitude.
  void setUp();

  int32_t getIndex() const { return index_; }
  float getElapsed() const { return elapsed_; }
  float getDuration() const { return duration_; }
  float getAmplitude() const { return amplitude_; }
  const std::shared_ptr<Engine::tween::Tweener>& getTweener() const { return tweener_; }

private:
  // A position tween that begins its chain's next leg from its end hook.
  class ShakeLeg;

  // The legs of one control: two position tweens taking turns, each re-armed
  // when the other ends, so a long quake allocates nothing per leg. (A leg
  // armed from its predecessor's end runs from the next step, and the tweener
  // drops an ended tween after its end: one tween could not follow itself.)
  // A unit's disappearance ends the chain through one connection, cut when the
  // chain or quake ends.
  struct ShakeChain {
    Engine::cControl* control = nullptr;  // none once the chain ended
    Engine::cVector2 base;
    UnitPtr unit;
    std::shared_ptr<ShakeLeg> legs[2];
    int nextLeg = 0;
    boost::signals2::scoped_connection disappeared;
  };

  void addChain(Engine::cControl* control, const Engine::cVector2& base, const UnitPtr& unit);
  // Ends one leg of a chain (none at its start) and begins the next.
  void shakeStep(const ShakeLeg* finished, ShakeChain& chain);
  void dropTweener();

  int32_t index_ = -1;
  std::shared_ptr<Engine::tween::Tweener> tweener_;
  float elapsed_ = 0.0f;
  float duration_ = 0.0f;
  float amplitude_ = 0.0f;
  std::vector<std::unique_ptr<ShakeChain>> chains_;
};
