#pragma once
// cUnitView: the on-screen button of one unit of the running level. It follows
// its unit through the unit's change signals and copies, state by state,
// the look of the prototype that the type's view description holds for the
// unit's level, state, angle and state argument; it carries the upgrade button,
// the upgrade indicator and the goal tick as children. It never keeps its unit
// alive, and clears the unit's pointer to it when it goes.

#include <set>
#include <string>
#include <utility>
#include <vector>

#include <boost/signals2/connection.hpp>
#include <boost/weak_ptr.hpp>

#include "engine/core/Vector2.h"
#include "engine/ui/Button.h"
#include "game/model/Unit.h"
#include "game/scene/UnitViewDesc.h"

namespace Engine {
class cLightButton;
class cPicture;
} // namespace Engine

class cUnitView : public Engine::cButton {
public:
  // Layouts of the three children.
  static constexpr const char* UPGRADE_BUTTON_FILE = "Common/upgradeButton.xml";
  static constexpr const char* UPGRADE_INDICATORS_FILE = "Common/upgradeIndicators.xml";
  static constexpr const char* GOAL_TICK_FILE = "Common/goalTick.xml";
  // Depth of the upgrade button and indicator, above every unit.
  static constexpr float WIDGET_DEPTH = 6000.0f;
  // Offset meaning "no upgrade button for this type", and where an indicator
  // goes without a position of its own.
  static const Engine::cVector2 NO_WIDGET;

  explicit cUnitView(Engine::cView* parent = nullptr);
  // Leaves the unit's pointer cleared (when it still points here) and hands
  // the composite parts it carries back to their view states.
  ~cUnitView() override;

  // Binds the view to its unit (its connections each replacing the former),
  // then shows the state for the unit's level, places the view and becomes the
  // unit's view.
  void setUnit(const UnitPtr& unit);
  // Stores the drawing layer; re-places the view while the unit lives.
  void setLayer(int layer);
  int getLayer() const { return layer_; }
  // Empty once the unit is gone.
  UnitPtr getUnit() const { return unit_.lock(); }
  // The description of the unit's type; empty without one (or without unit).
  UnitViewDescPtr getDescription() const;

  Engine::cLightButton* getUpgradeButton() const { return upgradeButton_; }
  Engine::cPicture* getUpgradeIndicator() const { return upgradeIndicator_; }
  Engine::cPicture* getGoalTick() const { return goalTick_; }
  // The look of the animal the unit carries, over the unit while it carries
  // it (the animal itself is hidden then); null until first needed.
  Engine::cPicture* getCarriedLook() const { return carriedLook_; }
  // Shows the goal tick (made on first use) at the description's goalTickOffset
  // from the view, or hides it.
  void showGoalTick(bool show);

  // The particle effects of the shown look fade to scale 0 over duration
  // seconds, one updateEffectsFade step at a time; a duration of 0 or less
  // clears them at once. Scales never go below 0.
  void beginEffectsFade(float duration);
  void updateEffectsFade(float dt);

  // The button's update, then the backward animation of a PlayBack state, or
  // the PlayCycles or Rotate timer, which chooses the state again when it ends.
  void update() override;

  // Handlers of the unit's signals.
  void onStateChanged(const UnitPtr& unit);
  void onAngleChanged(const UnitPtr& unit);
  void onUpgradesChanged(const UnitPtr& unit);
  void onUnitRemoved(const UnitPtr& unit);
  void onUnitStarted(const UnitPtr& unit);

  // Places the view from the level's position of the unit and its height;
  // without a level, at the point given last to placeAt.
  void updatePlacement(const UnitPtr& unit);
  // Puts the view on the unit's ground point (the depth: layer x 1000 + its y
  // + the state's deep_offset) and at that point lifted by height plus the
  // state's posoffset; the children move along. A state change places the
  // view again at the point given last.
  void placeAt(const Engine::cVector2& ground, float height);

  // Hides every child but the upgrade button and the upgrade indicator.
  void hideStateChildren();
  // Takes a view state prototype's look: its content, animation, flags, tile,
  // colour, effects and state images. The view keeps its place, depth, parent,
  // children, signals and connections.
  void copyLook(const Engine::cButton& prototype);
  // Makes a composite part of a view state a child of this view; the view
  // hands it back, not deletes it, when it goes.
  void carryPart(Engine::cView* part);

  bool isReverse() const { return reverse_; }
  float getRefreshDelay() const { return refreshDelay_; }
  float getCycleTimer() const { return cycleTimer_; }
  int getCycleIndex() const { return cycleIndex_; }
  const Engine::cVector2& getStatePosOffset() const { return statePosOffset_; }
  float getStateDeepOffset() const { return stateDeepOffset_; }

private:
  bool isMillLike(const cUnit& unit) const;
  // Shows the carried animal's look over the unit in the "carry" state, hides it otherwise.
  void updateCarriedLook(cUnit& unit);
  // One prototype of state for the unit's angle; none keeps the look (and
  // the state position offset). Returns the prototype.
  ViewState::ButtonPtr showDirectional(ViewState& state, const cUnit& unit);
  ViewState::ButtonPtr showDefaultState(ViewState& state, cUnit& unit);
  void showComplex(ViewState& state);
  void showRandomSubState(const cUnit& unit);
  void showNextCycle(const cUnit& unit);
  // The state chosen by kind; the state whose offsets and start frame apply.
  ViewStatePtr showState(const ViewStatePtr& state, cUnit& unit);
  void updateUpgradeButton(const cUnit& unit);
  void updateUpgradeIndicators(const cUnit& unit);
  // The upgrade button stays clickable; its look tells whether the stock can
  // pay the upgrade of an idle unit now.
  void refreshUpgradeButton();
  // The stock's change signal and the button's press, release and click.
  void connectUpgradeButton();
  // The state's sound, once the level runs, never for animals.
  void playStateSound(const ViewState& state, const cUnit& unit);
  // The position list's entry at index, or fallback (with one "error" line
  // naming the type when a non-empty list is too short).
  Engine::cVector2 widgetOffset(const std::vector<Engine::cVector2>& list, const char* listName, int index,
                                const Engine::cVector2& fallback, const UnitViewDesc& description);

  boost::signals2::scoped_connection angleConnection_;
  boost::signals2::scoped_connection stateConnection_;
  boost::signals2::scoped_connection positionConnection_;
  boost::signals2::scoped_connection levelConnection_;
  boost::signals2::scoped_connection disappearConnection_;
  boost::signals2::scoped_connection startConnection_;
  // What the unit carries changes its look too: a resumed carrier gets its
  // animal only after its state was set.
  boost::signals2::scoped_connection attachedConnection_;
  boost::signals2::scoped_connection detachedConnection_;
  // The stock outlives a view whose unit left the level: the view must not.
  boost::signals2::scoped_connection stockConnection_;
  boost::weak_ptr<cUnit> unit_;
  Engine::cLightButton* upgradeButton_ = nullptr;  // owned through the view tree
  Engine::cPicture* upgradeIndicator_ = nullptr;
  int layer_ = 0;
  Engine::cVector2 statePosOffset_;
  float refreshDelay_ = -1.0f;
  float cycleTimer_ = 0.0f;
  int cycleIndex_ = -1;
  bool reverse_ = false;
  float stateDeepOffset_ = 0.0f;
  Engine::cPicture* goalTick_ = nullptr;
  Engine::cPicture* carriedLook_ = nullptr;
  // Composite parts ever carried; only those still children are handed back.
  std::set<Engine::cView*> carriedParts_;
  std::vector<float> effectFadeRates_;
  std::set<std::pair<std::string, int>> reportedGaps_;  // logged once per view
  bool placed_ = false;
  Engine::cVector2 ground_;
  float height_ = 0.0f;
};
