#pragma once
// cUnitView: the on-screen button of one unit of the running level; it follows
// its unit through the unit's change signals.

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "engine/ui/Button.h"

class cUnit;
class UnitViewDesc;

class cUnitView : public Engine::cButton {
public:
  explicit cUnitView(Engine::cView* parent = nullptr);

  // The drawing layer of the unit's kind; the depth follows from it.
  void setLayer(int layer);
  int getLayer() const { return layer_; }
  // Keeps the unit weakly and makes the unit point to this view.
  void setUnit(const boost::shared_ptr<cUnit>& unit);
  boost::shared_ptr<cUnit> getUnit() const { return unit_.lock(); }
  // The view description of the unit's type; empty when it has none.
  boost::shared_ptr<UnitViewDesc> getDescription() const;

private:
  int layer_ = 0;
  boost::weak_ptr<cUnit> unit_;
};
