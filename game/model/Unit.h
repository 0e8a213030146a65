#pragma once
// cUnit: one object of the level field (building, barrier, road, resource pile,
// animal, hero, bonus ...). It keeps its fields consistent and announces every
// change through its signals, which run synchronously after the field is stored;
// whatever moves or works is done to it from outside. Always owned by shared
// pointers (signals pass the unit as one). It owns its attached units, goal,
// homeward item, upgrade lists and tutorial tips; refers to its owner weakly and
// to its view without owning it.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>
#include <boost/weak_ptr.hpp>

#include "engine/core/Vector2.h"
#include "engine/core/XmlNode.h"
#include "game/model/GameResources.h"
#include "game/model/Point.h"
#include "game/model/Route.h"
#include "game/model/UnitState.h"
#include "game/model/UnitTypeRecord.h"
#include "game/model/UpgradeRecord.h"

class ActionItem;
class Goal;
class TutorialTip;
class cUnitView;
class cUnit;

using UnitPtr = boost::shared_ptr<cUnit>;

class cUnit : public boost::enable_shared_from_this<cUnit> {
public:
  using UnitSignal = boost::signals2::signal<void(UnitPtr)>;
  using TransitionSignal = boost::signals2::signal<void(UnitPtr, eUnitState, eUnitState)>;
  using Connection = boost::signals2::scoped_connection;
  using FreeCells = boost::shared_ptr<std::map<int, cPoint>>;
  using TipList = std::vector<std::unique_ptr<TutorialTip>>;

  explicit cUnit(int typeId);
  cUnit(const cUnit&) = delete;
  cUnit& operator=(const cUnit&) = delete;
  // Clears the tutorial tips first, so the tutorial lets go of them.
  ~cUnit();

  int getTypeId() const { return typeId_; }
  // The type's record; empty when the configuration has none for the type id.
  UnitTypeRecordPtr getType() const;
  // The name of the type's kind ("hero", "mill", ...); empty without a record.
  const std::wstring& getKindName() const;
  // Whether the type's kind is the one named kind.
  bool isKind(const wchar_t* kind) const { return getKindName() == kind; }
  // Burning: the first fire upgrade, else the first record of "FakeFireBarrier";
  // otherwise getLevelUpgrade. Empty where the list in use has no such record.
  UpgradeRecordPtr getCurrentUpgrade() const;
  // The own upgrade at the level when the unit has own upgrades, else the type's;
  // empty for a level outside the list.
  UpgradeRecordPtr getLevelUpgrade() const;

  float getAngle() const { return angle_; }
  void setAngle(float angle);  // angle changed
  eUnitState getState() const { return state_; }
  int getStateArgument() const { return stateArgument_; }
  // The argument alone, without signals (a resumed level restores it).
  void setStateArgument(int argument) { stateArgument_ = argument; }
  // state changed, then state transition (unit, old, new); both also when the
  // state stays the same.
  void setState(eUnitState state, int argument = -1);
  int getLevel() const { return level_; }
  // Level and state together; level changed unless silent, never a state signal.
  void setLevel(int level, eUnitState state, bool silent = false);
  const cPoint& getCell() const { return cell_; }
  const Engine::cVector2& getCellOffset() const { return cellOffset_; }
  void setCell(const cPoint& cell, const Engine::cVector2& offset);  // moved
  void setCellOffset(const Engine::cVector2& offset);                // moved
  float getHeight() const { return height_; }
  void setHeight(float height);  // moved
  void notifyStart();            // started

  // Level attributes without signals.
  int getMaxLevel() const { return maxLevel_; }
  void setMaxLevel(int level) { maxLevel_ = level; }
  int getTargetType() const { return targetType_; }
  void setTargetType(int type) { targetType_ = type; }
  int getTargetLevel() const { return targetLevel_; }
  void setTargetLevel(int level) { targetLevel_ = level; }
  const Engine::cVector2& getProductionOffset() const { return productionOffset_; }
  void setProductionOffset(const Engine::cVector2& offset) { productionOffset_ = offset; }
  const std::wstring& getViewStateId() const { return viewStateId_; }
  void setViewStateId(const std::wstring& id) { viewStateId_ = id; }
  const std::string& getBriefId() const { return briefId_; }
  void setBriefId(const std::string& id) { briefId_ = id; }
  const std::string& getGoalCategory() const { return goalCategory_; }
  void setGoalCategory(const std::string& category) { goalCategory_ = category; }
  bool isBurning() const { return burning_; }
  void setBurning(bool burning) { burning_ = burning; }
  bool isDamaged() const { return damaged_; }
  void setDamaged(bool damaged) { damaged_ = damaged; }
  bool isBurningOrDamaged() const { return burning_ || damaged_; }
  float getFallingDelay() const { return fallingDelay_; }
  void setFallingDelay(float delay) { fallingDelay_ = delay; }
  int getAppearOnCataclysm() const { return appearOnCataclysm_; }
  void setAppearOnCataclysm(int number) { appearOnCataclysm_ = number; }
  int getDisappearOnCataclysm() const { return disappearOnCataclysm_; }
  void setDisappearOnCataclysm(int number) { disappearOnCataclysm_ = number; }
  int getTriggerCataclysm() const { return triggerCataclysm_; }
  void setTriggerCataclysm(int number) { triggerCataclysm_ = number; }
  bool isCompleted() const { return completed_; }
  void setCompleted(bool completed) { completed_ = completed; }
  const std::wstring& getTypeName() const { return typeName_; }
  void setTypeName(const std::wstring& name) { typeName_ = name; }
  const FreeCells& getFreeCells() const { return freeCells_; }
  void setFreeCells(const FreeCells& cells) { freeCells_ = cells; }
  cGameResources& getResources() { return resources_; }
  cUnitView* getView() const { return view_; }
  void setView(cUnitView* view) { view_ = view; }

  std::vector<cRoute>& getCameOffsetPoints() { return cameOffsetPoints_; }
  cRoute& getCurrentRoute() { return currentRoute_; }

  // Appends the unit, makes this its owner (owner set), then fires attached.
  void attachUnit(const UnitPtr& unit);
  // When attached: erases it, clears its owner (owner cleared), fires detached.
  // Then attachments emptied whenever the list is empty, found or not.
  void detachUnit(const UnitPtr& unit);
  // Every attached unit off the list, owners cleared, no detached signal;
  // attachments emptied once when any was removed.
  void detachAll();
  void setOwner(const UnitPtr& owner);  // owner set
  void clearOwner();                    // owner cleared
  UnitPtr getOwner() const { return owner_.lock(); }
  std::vector<UnitPtr>& getAttaches() { return attaches_; }
  // The first attached unit of the kind "attach"; empty when none.
  UnitPtr getAttach() const;
  // Shows or hides the view of the first attached unit only.
  void setAttachedViewVisible(bool visible);

  // Attached units first (chains included), then off the owner, then disappeared;
  // nothing for a unit that has already disappeared.
  void disappear();
  bool isDisappeared() const { return disappearOnCataclysm_ == kDisappeared; }

  const boost::shared_ptr<Goal>& getGoal() const { return goal_; }
  // Throws "cUnit::setGoal(): goal is not 0" (const char*) while it has one.
  void setGoal(const boost::shared_ptr<Goal>& goal);
  // Throws "cUnit::resetGoal(): goal is 0" (const char*) without one.
  void resetGoal();
  const boost::shared_ptr<ActionItem>& getHomewardItem() const { return homewardItem_; }
  void setHomewardItem(const boost::shared_ptr<ActionItem>& item) { homewardItem_ = item; }
  // Lets go of the homeward item without cancelling it (parking).
  void dropHomewardItem() { homewardItem_.reset(); }
  // Cancels and drops the homeward item, then takes the cell under the view's
  // position with the offset from that cell's centre (moved), so that a new
  // route starts where the unit is drawn. Needs the level and the view.
  void syncCellFromView();

  void reserve(int code);
  void clearReservation();
  bool isReserved() const { return reserved_; }
  int getReservation() const { return reservation_; }

  std::vector<UpgradeRecordPtr>& getOwnUpgrades() { return ownUpgrades_; }
  bool hasOwnUpgrades() const { return hasOwnUpgrades_; }
  // Makes list the unit's own upgrade list (a resumed level restores it).
  void restoreOwnUpgrades(std::vector<UpgradeRecordPtr> list) {
    ownUpgrades_ = std::move(list);
    hasOwnUpgrades_ = true;
  }
  std::vector<UpgradeRecordPtr>& getFireUpgrades() { return fireUpgrades_; }
  std::vector<UpgradeRecordPtr>& getRepairUpgrades() { return repairUpgrades_; }

  // Loaders of a building's child elements in a level file, called in this order
  // when the element exists. Each child of "CameOffsetPoints" is a route ("Pos",
  // its children the way points with "Pos" and "Angle").
  void loadCameOffsetPoints(const Engine::XmlNodePtr& node);
  // One child per upgrade record of the template type (the unit's own type,
  // "FakeFireBarrier", "FakeDamagedUnit"): each starts as a copy of the template
  // record with its five resource sets emptied, then takes "UpgradeTime" and the
  // sets the child gives. A child count other than the template's, and a
  // template type missing from the configuration, throw a data error (narrow
  // engine string) naming the unit, the element and the template type, with
  // both counts. Fire upgrades are read only while burning, repair upgrades
  // only while damaged.
  void loadSpecificUpgrades(const Engine::XmlNodePtr& node);
  void loadFireUpgrades(const Engine::XmlNodePtr& node);
  void loadRepairUpgrades(const Engine::XmlNodePtr& node);
  // Clears the old tips, then one tip per child, in order, each handed to the
  // tutorial. A tip type the tutorial cannot show is a data error (narrow engine
  // string) naming the unit's type and the tip type.
  void loadTutorialTips(const Engine::XmlNodePtr& node);

  // The unit's tips in order; the level save reads and writes them here.
  TipList& getTutorialTips() { return tutorialTips_; }
  // Offers the tips of that event type in order to the tutorial; the first it
  // shows is deleted and the answer is true.
  bool showTutorialTip(int eventType);
  // Deletes the tip, which the tutorial forgets first (it may still hold or
  // queue it).
  void removeTutorialTip(TutorialTip* tip);
  // Hands every tip to the tutorial's removeTip, then deletes them all, so the
  // tutorial never reaches a deleted tip on any of its lists.
  void clearTutorialTips();

  Connection connectAngleChanged(const UnitSignal::slot_type& slot);
  Connection connectStateChanged(const UnitSignal::slot_type& slot);
  Connection connectStateTransition(const TransitionSignal::slot_type& slot);
  Connection connectStarted(const UnitSignal::slot_type& slot);
  Connection connectMoved(const UnitSignal::slot_type& slot);
  Connection connectDisappeared(const UnitSignal::slot_type& slot);
  Connection connectLevelChanged(const UnitSignal::slot_type& slot);
  // The signals of attaching pass the unit that fires them: attached and
  // detached the owner, owner set and cleared the attached unit.
  Connection connectAttached(const UnitSignal::slot_type& slot);
  Connection connectDetached(const UnitSignal::slot_type& slot);
  Connection connectAttachmentsEmptied(const UnitSignal::slot_type& slot);
  Connection connectOwnerSet(const UnitSignal::slot_type& slot);
  Connection connectOwnerCleared(const UnitSignal::slot_type& slot);

private:
  static constexpr int kDisappeared = -5;

  UnitPtr self() { return shared_from_this(); }
  const std::vector<UpgradeRecordPtr>* levelList() const;
  void loadUpgradeList(const Engine::XmlNodePtr& node, const UnitTypeRecordPtr& templateType,
                       const wchar_t* templateName, std::vector<UpgradeRecordPtr>& list,
                       const wchar_t* element);

  int level_ = 0;
  int maxLevel_ = -1;
  int targetType_ = 0;
  int targetLevel_ = -1;
  eUnitState state_ = USTATE_IDLE;
  float angle_ = 0.0f;
  Engine::cVector2 cellOffset_;
  cPoint cell_;
  float height_ = 0.0f;
  std::vector<cRoute> cameOffsetPoints_;
  cRoute currentRoute_;
  Engine::cVector2 productionOffset_;
  const int typeId_;
  int stateArgument_ = -1;
  std::vector<UnitPtr> attaches_;
  int appearOnCataclysm_ = -1;
  int disappearOnCataclysm_ = -1;
  int triggerCataclysm_ = -1;
  cGameResources resources_;
  boost::weak_ptr<cUnit> owner_;
  cUnitView* view_ = nullptr;
  FreeCells freeCells_;
  bool reserved_ = false;
  int reservation_ = 0;
  float fallingDelay_ = 0.0f;
  bool burning_ = false;
  bool damaged_ = false;
  std::string briefId_;
  std::string goalCategory_;
  bool completed_ = false;
  std::wstring typeName_;
  UnitSignal angleChanged_;
  UnitSignal stateChanged_;
  TransitionSignal stateTransition_;
  UnitSignal started_;
  UnitSignal moved_;
  UnitSignal disappeared_;
  UnitSignal levelChanged_;
  boost::shared_ptr<ActionItem> homewardItem_;
  UnitSignal attached_;
  UnitSignal detached_;
  UnitSignal attachmentsEmptied_;
  UnitSignal ownerSet_;
  UnitSignal ownerCleared_;
  std::vector<UpgradeRecordPtr> ownUpgrades_;
  bool hasOwnUpgrades_ = false;
  std::vector<UpgradeRecordPtr> fireUpgrades_;
  std::vector<UpgradeRecordPtr> repairUpgrades_;
  std::wstring viewStateId_;
  boost::shared_ptr<Goal> goal_;
  TipList tutorialTips_;
};
