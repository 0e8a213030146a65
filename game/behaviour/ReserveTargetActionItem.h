#pragma once
// ReserveTargetActionItem (kind 2): marks its target reserved with a code on its
// first update that is not paused, then finishes. Record: the header, int32
// code, int32 target number.

#include <cstdint>

#include "game/behaviour/ActionItem.h"

class ReserveTargetActionItem : public ActionItem {
public:
  static constexpr int32_t kKind = 2;

  ReserveTargetActionItem();
  ReserveTargetActionItem(const UnitPtr& target, int32_t code);

  void save(Engine::cStream& stream, const UnitIds& unitIds) override;
  void load(Engine::cStream& stream, const Units& units) override;
  bool update() override;
  // Reserves the target, then ends as every item does.
  void finish() override;

  const UnitPtr& getTarget() const { return target_; }
  int32_t getCode() const { return code_; }

private:
  UnitPtr target_;
  int32_t code_ = 0;
};
