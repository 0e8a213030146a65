#pragma once
// BonusSpeedActionItem (kind 19) in two roles. The pickup (hero, bonus unit)
// ends a bonus goal: it starts a bonus timer, takes the bonus away and ends the
// hero's goal. The timer (bonus name, duration) keeps the level's speed flag of
// that name on while it counts down, with an icon and a bar. Pausing stops
// neither. Record: the header, int32 hero and target numbers (-1 for none),
// float remaining time, the bonus name as a byte-counted UTF-16LE text.

#include <cstdint>
#include <string>

#include "game/behaviour/ActionItem.h"

namespace Engine {
class cPicture;
}
class cUnitProgress;

class BonusSpeedActionItem : public ActionItem {
public:
  static constexpr int32_t kKind = 19;

  BonusSpeedActionItem();
  BonusSpeedActionItem(const UnitPtr& hero, const UnitPtr& target);
  // The icon and bar come from the "Icon" and "Progress" children of
  // "Units/" + name + ".xml" when the file has them.
  BonusSpeedActionItem(const std::wstring& name, float duration);
  // The icon and the bar belong to the view tree: finish and stop hand them to
  // the deferred removal, and so does the destructor when they are still held.
  ~BonusSpeedActionItem() override;

  void save(Engine::cStream& stream, const UnitIds& unitIds) override;
  // cSaveFormatError for a unit number outside the units read, a remaining time
  // that is not finite or a bad name; a hero without its bonus reads as a bonus
  // that left the level. A running timer of a level in play comes back with its
  // flag on, its icon, and its bar counting the time left.
  void load(Engine::cStream& stream, const Units& units) override;
  void start() override;
  void stop() override;
  bool update() override;
  void onIdle() override;
  bool actsOn(const UnitPtr& unit) const override { return unit && unit == hero_; }
  void finish() override;

  bool isTimer() const { return !target_; }
  const UnitPtr& getHero() const { return hero_; }
  const UnitPtr& getTarget() const { return target_; }
  float getRemaining() const { return remaining_; }
  float getDuration() const { return duration_; }
  const std::wstring& getName() const { return name_; }
  Engine::cPicture* getIcon() const { return icon_; }
  cUnitProgress* getBar() const { return bar_; }

private:
  void makeViews();
  void dropViews();
  // Sets the level's flag that the name selects; other names set nothing.
  void setFlag(bool on) const;
  void startPickup();
  void startTimer();

  UnitPtr hero_;
  UnitPtr target_;
  float remaining_ = 0.0f;
  float duration_ = 0.0f;
  std::wstring name_;
  Engine::cPicture* icon_ = nullptr;
  cUnitProgress* bar_ = nullptr;
};
