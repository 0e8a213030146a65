#pragma once
// ReleaseTargetActionItem (kind 3): clears its target's reservation on its first
// update that is not paused, then finishes. Record: the header, int32 target
// number.

#include <cstdint>

#include "game/behaviour/ActionItem.h"

class ReleaseTargetActionItem : public ActionItem {
public:
  static constexpr int32_t kKind = 3;

  ReleaseTargetActionItem();
  explicit ReleaseTargetActionItem(const UnitPtr& target);

  void save(Engine::cStream& stream, const UnitIds& unitIds) override;
  void load(Engine::cStream& stream, const Units& units) override;
  bool update() override;
  // Frees the target, then ends as every item does.
  void finish() override;

  const UnitPtr& getTarget() const { return target_; }

private:
  UnitPtr target_;
};
