#pragma once
// FallActionItem (kind 14): a unit drops from the sky onto its place. It is
// lifted to a random height and sinks at a constant speed back to the height it
// had, over a shadow that darkens as it comes down, under a parachute (any unit
// but the base); a base lands with dust, the sound "base_fall" and its tutorial
// tip of event type 1. The controls come from "Effects/Fall.xml" and belong to
// the level view. A speed that is not finite and above 0 lands the unit at the
// next update. Record: the header, int32 unit number, floats ground height,
// fall distance, start height and shadow alpha.

#include <cstdint>

#include "engine/core/Vector2.h"
#include "game/behaviour/ActionItem.h"

namespace Engine {
class cPicture;
class cPyro;
} // namespace Engine

class FallActionItem : public ActionItem {
public:
  static constexpr int32_t kKind = 14;
  static constexpr const char* kConfigFile = "Effects/Fall.xml";

  FallActionItem();
  // Reads the configuration and makes the controls at once.
  explicit FallActionItem(const UnitPtr& unit);

  void save(Engine::cStream& stream, const UnitIds& unitIds) override;
  // cSaveFormatError for a missing unit or a float that is not finite; then
  // the configuration is read again (a new speed may be drawn). Outside a level
  // only the record is kept.
  void load(Engine::cStream& stream, const Units& units) override;
  void start() override;
  bool update() override;
  // The unit stands idle; a base raises its dust, sound and tip; the unit's
  // tool shows again and the shadow goes.
  void finish() override;

  const UnitPtr& getUnit() const { return unit_; }
  float getGroundHeight() const { return groundHeight_; }
  float getStartHeight() const { return startHeight_; }
  float getFallDistance() const { return fallDistance_; }
  float getFallingSpeed() const { return fallingSpeed_; }
  const Engine::cVector2& getFallingHeight() const { return fallingHeight_; }
  Engine::cPicture* getParachute() const { return parachute_; }
  Engine::cPicture* getShadow() const { return shadow_; }
  Engine::cPyro* getDust() const { return dust_; }

private:
  void readConfiguration();
  bool isBase() const;
  void land();

  UnitPtr unit_;
  float groundHeight_ = 0.0f;
  float startHeight_ = 0.0f;
  float fallDistance_ = 0.0f;
  Engine::cPicture* parachute_ = nullptr;
  Engine::cVector2 parachuteOffset_;
  float parachuteDeep_ = 0.0f;
  Engine::cVector2 fallingHeight_;
  float fallingSpeed_ = 0.0f;
  Engine::cPicture* shadow_ = nullptr;
  // The alpha a record brought, kept for a record read outside a level.
  float shadowAlpha_ = 0.0f;
  Engine::cPyro* dust_ = nullptr;
};
