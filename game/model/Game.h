#pragma once
// Game: the level in play, one at a time (a second throws "Object already
// exist."), reached through getGame. It owns the units and their indexes, the
// two cell grids of the field (the path grid that routes are searched on, the
// layout grid of the level's own free cells), the level's settings, the stock
// and the goal controller, and the few views of the level scene that are not
// unit views. Views are made under the play state's level view, which owns them.

#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include "engine/core/Singleton.h"
#include "engine/core/Vector2.h"
#include "engine/core/XmlNode.h"
#include "game/behaviour/GameController.h"
#include "game/model/Aim.h"
#include "game/model/CataclysmRecord.h"
#include "game/model/CellGrid.h"
#include "game/model/CellGridOwner.h"
#include "game/model/GameResources.h"
#include "game/model/Path.h"
#include "game/model/Point.h"
#include "game/model/Route.h"
#include "game/model/Unit.h"

namespace Engine {
class cControl;
class cStream;
class cText;
class cTextureAnimation;
class cView;
} // namespace Engine

class cArrowHint;
class cSaveStream;

class Game : public Engine::cSingleton<Game>, public cCellGridOwner {
public:
  using UnitIndex = std::multimap<int, UnitPtr>;
  // A level's FreeCells entry: the cell and its walking point's offset (points).
  using FreeCellEntry = std::pair<cPoint, cPoint>;
  // (path, end offset, arrival record)
  using RouteResult = std::tuple<PathPtr, Engine::cVector2, cRoute>;
  // (unit, path, end offset)
  using UnitRoute = std::tuple<UnitPtr, PathPtr, Engine::cVector2>;
  // (hero, path, end offset, arrival record)
  using HeroRoute = std::tuple<UnitPtr, PathPtr, Engine::cVector2, cRoute>;

  // Needs the configuration and the play state's level view. Sizes both grids
  // to MapSize with every cell blocked, wires the controller's problem signals
  // to the tooltips and makes the hidden obstacle arrow.
  Game();
  virtual ~Game();

  static Game* instance() { return getInstance(); }

  virtual bool& getBonusSpeedHero() override { return bonusSpeedHero_; }
  virtual void setBonusSpeedHero(const bool& on) { bonusSpeedHero_ = on; }
  virtual bool& getBonusSpeedMan() override { return bonusSpeedMan_; }
  virtual void setBonusSpeedMan(const bool& on) { bonusSpeedMan_ = on; }
  virtual bool& getBonusSpeedMills() { return bonusSpeedMills_; }
  virtual void setBonusSpeedMills(const bool& on) { bonusSpeedMills_ = on; }
  virtual bool& getBonusSpeedUpgrades() { return bonusSpeedUpgrades_; }
  virtual void setBonusSpeedUpgrades(const bool& on) { bonusSpeedUpgrades_ = on; }

  // A fresh start of the level file (getLevelPath(level) when empty), its units
  // and its initial stock, as level number level of the map (-1: a file that is
  // none of the map's levels), the number its save carries. Not recorded, its
  // leave writes nothing for the player (see leave).
  // The resource manager's errors pass out; data errors of the file (wrong
  // upgrade counts among them) are an Engine::cDataFileRefusal naming it.
  void startLevel(int level, const std::wstring& file = std::wstring(), bool recorded = true);
  // The base's level + 1 heroes, parked; none without a base.
  void spawnHeroes();

  // The level file's root: field offset, free cells, cheat points, waves,
  // background, target times, cataclysms, briefings.
  void loadLevelXML(const Engine::XmlNodePtr& root);
  void loadFreeCells(const Engine::XmlNodePtr& root);
  // Waves and background pictures; a picture not found is refused naming the
  // level file and the picture.
  void loadWaves(const Engine::XmlNodePtr& root);
  void loadWavesAndBackground(const Engine::XmlNodePtr& root);
  void addBackgroundPicture(const Engine::XmlNodePtr& node, int group, float deep);
  void loadCataclysms(const Engine::XmlNodePtr& root);
  void loadBriefData(const Engine::XmlNodePtr& root);
  // Every entry of "Buildings" as a unit with its level settings.
  void loadBuildings(const Engine::XmlNodePtr& root, int level);
  // A copy of a unit with its level settings, through addUnit.
  UnitPtr cloneUnit(const UnitPtr& unit);

  // Parking at the base: drops the homeward item, level 0, idle, attached once,
  // laid out on the base level's places; then the controller's next goal.
  void parkUnit(const UnitPtr& unit);
  bool isParked(const UnitPtr& unit) const;
  // Every hero attached to the base on its place (a fifth and later hero on the
  // row's last place), drawn just in front of the base.
  void arrangeParking();
  void onMovePoint(Engine::cVector2) {}

  // The stock. addResources lets the tooltips refresh; spending never refuses.
  void addResources(const cGameResources& resources);
  void spendResources(cGameResources resources);
  // Credits the ResOut of the unit's current upgrade and shows it flying.
  void produceResources(const UnitPtr& unit);
  // "+N" per resource (ascending id, 50 points apart), "give_resource" and the
  // status panel's effects.
  void showFlyingResources(const Engine::cVector2& point, const cGameResources& resources);
  static bool isResourceName(const std::wstring& name);
  // The sound of the unit's current view state, once in 2 s per sound id.
  void playUnitSound(const UnitPtr& unit);

  // A building of the level file that a save no longer holds (it went during
  // the play), and its place among the file's buildings of its type.
  struct GoneBuilding {
    int typeId = -1;
    size_t rank = 0;
    Engine::XmlNodePtr entry;
  };
  // Aims: made from the units' TargetType (in type order), counted, and the
  // level finished when none is open; a done aim opens its briefing once.
  // A resumed level passes the buildings gone before its save (ordered by
  // type, then rank): each gets its aim back, done, where a fresh start puts it.
  void buildAims(const std::vector<GoneBuilding>& gone = {});
  // A resumed level's aims as they stood when it was left: each aim its unit
  // meets is done, without its briefing (shown then already) or the level
  // finishing.
  void restoreAimStates();
  int countOpenAims();
  bool updateAims();
  const std::vector<Aim>& getAims() const { return aims_; }

  // Per frame while the level runs: the clock, the tutorial, the obstacle arrow,
  // the help drop at the gold time and the controller; once finished, the
  // finish sequence, then the level-finished signal.
  void update();
  void fireLevelFinished() { levelFinished_(); }
  boost::signals2::connection connectLevelFinished(const std::function<void()>& slot) {
    return levelFinished_.connect(slot);
  }
  // What the level's barriers, roads, quests and animals still ask for.
  cGameResources getRemainingCosts();
  // The heroes line up beside the base; those out on the field get a copy there.
  void celebrateHeroes();
  void resetHeroAnimations();
  void showObstacleArrow(const Engine::cVector2& point);
  void updateObstacleArrow(float dt);
  bool isHelpStarted() const { return helpStarted_; }
  const cGameResources& getHelpResources() const { return helpResources_; }
  bool isFinishPending() const { return finishPending_; }
  float getFinishCountdown() const { return finishCountdown_; }

  // Leaving the level: drops the secondary-button binding; after some play either
  // records the won level (medal, next level, map page; the save deleted) or
  // writes the level save. Without a profile store or current profile neither,
  // nor for a level started as not recorded or numbered -1.
  // Then the running items are stopped and every goal and item let go (so does
  // the destructor).
  void leave();
  // Writes the current profile's level save (nothing without a profile store or
  // current profile). A failed write keeps the previous save and logs one
  // "error" line; it never throws.
  void saveLevel();
  // One unit record of the level save.
  void saveUnit(Engine::cStream& stream, const UnitPtr& unit, const std::map<UnitPtr, int>& unitIds);

  // Resumes the current profile's level save (nothing when there is none). A
  // damaged save, or one its level file refuses, is refused: one "error" line
  // naming which of the two refused it, the file moved aside as
  // "<save>.bad", the views made so far queued for deletion, and the
  // cSaveFormatError thrown; this Game must then be dropped without leave.
  void loadSavedLevel();
  // Moves a save aside as "<path>.bad" holding bytes (it stays in place when
  // the copy cannot be written); failures go to the "error" log.
  static void keepBadSave(const std::string& path, const std::vector<uint8_t>& bytes);
  // Reads one unit record, makes the unit (out) and answers its owner index.
  int loadUnit(Engine::cStream& stream, UnitPtr& out);

  // Level views: the free-cell overlay, the resource texts, the stock's display
  // and the secondary mouse button, which clears the waiting goals.
  void initLevelView();
  // Remakes the hidden debugging overlay of the path grid's free cells; it keeps
  // the visibility the old one had. Its pictures (one per free cell) are made
  // while it is shown.
  void buildFreeCellOverlay() override;
  // The secondary mouse button's handler (the view is not used).
  void onFieldInput(Engine::cView* levelView);

  // Unit registry. addUnit makes, indexes, shows and wires a unit; a type id
  // without a record throws a data error (narrow engine string) naming it.
  UnitPtr addUnit(int typeId, int level, int maxLevel, eUnitState state, float angle,
                  const Engine::cVector2& position, const cUnit::FreeCells& freeCells,
                  const std::wstring& viewStateId);
  // Writes the unit's own cells into the path grid: free, or what the FreeCell
  // of its type's upgrade at its level says (0 blocked, 1 free, else nothing).
  void updateUnitCells(const UnitPtr& unit, bool free);
  void onUnitDisappeared(UnitPtr unit);
  void onUnitLevelChanged(UnitPtr unit);
  void onUnitStateChanged(UnitPtr unit, eUnitState oldState, eUnitState newState);
  void onResourcesChanged(cGameResources* stock);
  // The attach unit a hero carries to work on target; empty when none is needed.
  UnitPtr createFakeUnit(const UnitPtr& hero, const UnitPtr& target);
  // Records the type and two steps of its Attach chain as used by the level.
  void registerUnitType(int typeId);
  // True when path contains the name of a type the level uses.
  bool isLevelResource(const std::string& path) const;

  // Field geometry (screen points of the virtual screen).
  Engine::cVector2 cellToScreen(const cPoint& cell) const;
  // Truncates toward zero, each coordinate first clamped to +-1,000,000 cells.
  cPoint screenToCell(const Engine::cVector2& point) const;
  std::pair<cPoint, Engine::cVector2> snapToCell(const Engine::cVector2& point) const;
  Engine::cVector2 getCellPoint(const cPoint& cell) const;
  Engine::cVector2 getUnitPosition(const UnitPtr& unit) const;
  Engine::cVector2 getUnitViewPosition(const UnitPtr& unit) const;

  // Routes over the path grid to a target's arrival points.
  RouteResult buildRoute(const UnitPtr& target, const cPoint& start, cPoint* nearest);
  RouteResult findPath(const UnitPtr& unit, const UnitPtr& target);
  UnitRoute findUnitWithPath(int typeId, const cPoint& start, bool idleOnly);
  HeroRoute findHeroPath(const UnitPtr& target, cPoint* nearest);
  // The screen point of what blocks the way from the base (layout grid): (0, 0)
  // when nothing does, (-1000, -1000) when there is no way at all.
  Engine::cVector2 findPathFromBase(const UnitPtr& target);
  // The unit whose own cell is the first on that way, the base passed over;
  // empty when no unit's is.
  UnitPtr findObstacleFromBase(const UnitPtr& target);

  // Writes a cell's flags when it lies on the field; otherwise changes nothing
  // and logs one "error" line naming the cell.
  void setCellFlags(cCellGrid& grid, const cPoint& cell, uint16_t flags);

  GameController& getController() { return controller_; }
  cCellGrid& getPathGrid() { return pathGrid_; }
  cCellGrid& getLayoutGrid() { return layoutGrid_; }
  Engine::cVector2& getBaseExitPoint() { return baseExitPoint_; }
  const UnitPtr& getBase() const { return base_; }
  const UnitPtr& getBarrierFlood() const { return barrierFlood_; }
  UnitIndex& getUnitsByKind() { return kindIndex_; }
  UnitIndex& getUnitsByType() { return typeIndex_; }
  const std::set<int>& getLevelTypes() const { return levelTypes_; }
  cGameResources& getStock() { return stock_; }
  float getAutoProduceTime() const { return autoProduceTime_; }
  Engine::cControl* getBackgroundLayer() const { return backgroundLayer_; }
  Engine::cView* getFreeCellOverlay() const { return freeCellOverlay_; }
  cArrowHint* getObstacleArrow() const { return obstacleArrow_; }
  float getObstacleArrowTime() const { return obstacleArrowTime_; }
  Engine::cText* getResourceTextPrototype() const { return resourceTextPrototype_; }
  Engine::cText* getResourceCounterText() const { return resourceCounterText_; }
  const Engine::cVector2& getFieldOffset() const { return fieldOffset_; }
  void setFieldOffset(const Engine::cVector2& offset) { fieldOffset_ = offset; }
  std::map<int, FreeCellEntry>& getFreeCellsMap() { return freeCells_; }
  bool isFinished() const { return finished_; }
  float getElapsed() const { return elapsed_; }
  float getGoldTime() const { return goldTime_; }
  float getSilverTime() const { return silverTime_; }
  const std::wstring& getLevelPath() const { return levelPath_; }
  // The map's number of the level in play (its save's for a resumed one); -1
  // for a file that is none of the map's levels.
  int getLevelNumber() const { return levelNumber_; }
  void setLevelNumber(int level) { levelNumber_ = level; }
  std::vector<CataclysmRecord>& getCataclysms() { return cataclysms_; }
  const std::vector<cPoint>& getCheatPoints() const { return cheatPoints_; }
  const std::vector<Engine::cTextureAnimation*>& getWaves() const { return waves_; }
  const std::vector<Engine::cTextureAnimation*>& getFloodWaves() const { return floodWaves_; }
  const std::wstring& getFloodId() const { return floodId_; }
  bool isAutomaticWater() const { return automaticWater_; }

private:
  enum class WayFromBase { None, Clear, Blocked };
  // The straight way from the base to target over the layout grid, and the
  // first of its cells that a unit below or above level 1 (not passOver) owns.
  WayFromBase wayFromBase(const UnitPtr& target, const UnitPtr& passOver, cPoint& blocked, UnitPtr& owner);
  static Engine::cView* levelView();
  // The key of a cell in the FreeCells maps.
  static int cellKey(const cPoint& cell) { return cell.x * 1000 + cell.y; }
  void keep(boost::signals2::connection connection) { unitConnections_.push_back(connection); }
  void fillFreeCellOverlay(Engine::cView* overlay);
  void dropHelp();
  // units: every unit the save made, in its order, as they are made.
  void readSavedLevel(cSaveStream& stream, std::vector<UnitPtr>& units);
  std::vector<GoneBuilding> restoreBuildingCells(const Engine::XmlNodePtr& root, const std::vector<UnitPtr>& units);
  void releaseGoals();
  void runFinishSequence(float dt);
  void connectUnit(const UnitPtr& unit, cUnitView* view, const std::wstring& kind);
  void loadBuilding(const Engine::XmlNodePtr& entry);
  // A resumed level takes its buildings' cells and goals from the level file
  // and the save together: refuses buildings it could not bring back as they
  // were left, naming the first such building.
  void refuseUnresumable(const Engine::XmlNodeList& entries) const;
  void refuseKeptCells(const Engine::XmlNodePtr& entry, const std::wstring& type, const std::string& name) const;
  // startLevel's steps, which throw the file's data errors as they come.
  void startLevelFile(const std::wstring& path, int level, bool recorded);
  // A data error of the level file: text, then the file's name.
  [[noreturn]] void refuseLevel(const std::string& text) const;
  // refuseLevel(why + what it means) unless why (cLevelLimits::whyOutside) is empty.
  void refuseOutside(const std::string& why) const;

  boost::signals2::signal<void()> levelFinished_;
  bool helpStarted_ = false;
  cGameResources helpResources_;
  boost::signals2::scoped_connection inputConnection_;
  std::vector<Aim> aims_;
  UnitIndex typeIndex_;
  UnitIndex kindIndex_;
  std::set<int> levelTypes_;
  Engine::cView* freeCellOverlay_ = nullptr;
  Engine::cControl* backgroundLayer_ = nullptr;
  Engine::cText* resourceTextPrototype_ = nullptr;
  Engine::cText* resourceCounterText_ = nullptr;
  std::vector<CataclysmRecord> cataclysms_;
  std::vector<Engine::cTextureAnimation*> waves_;
  std::vector<Engine::cTextureAnimation*> floodWaves_;
  Engine::cVector2 fieldOffset_;
  float autoProduceTime_ = 0.0f;
  bool automaticWater_ = false;
  std::wstring floodId_;
  std::map<int, FreeCellEntry> freeCells_;
  cCellGrid pathGrid_;
  cCellGrid layoutGrid_;
  UnitPtr base_;
  cGameResources stock_;
  GameController controller_;
  float elapsed_ = 0.0f;
  float goldTime_ = 60.0f;
  float silverTime_ = 120.0f;
  bool finished_ = false;
  std::wstring levelPath_;
  int levelNumber_ = -1;
  // Whether leaving writes the player's result or save (a resumed level is).
  bool recorded_ = true;
  bool bonusSpeedHero_ = false;
  bool bonusSpeedMan_ = false;
  bool bonusSpeedMills_ = false;
  bool bonusSpeedUpgrades_ = false;
  UnitPtr barrierFlood_;
  Engine::cVector2 baseExitPoint_;
  std::vector<cPoint> cheatPoints_;
  bool finishPending_ = false;
  float finishCountdown_ = 0.0f;
  cArrowHint* obstacleArrow_ = nullptr;
  float obstacleArrowTime_ = 0.0f;
  // The slots Game connected on units and their views: dropped when Game goes,
  // so a view or unit that outlives the level calls nothing of it.
  std::vector<boost::signals2::connection> unitConnections_;
  boost::signals2::scoped_connection stockConnection_;
};

// The unit's index in the save's table; -1 for a unit not in it (one that left
// the level), which a reader never looks up.
int getSavedId(const std::map<UnitPtr, int>& unitIds, const UnitPtr& unit);

// "Levels/n<level>.xml".
std::wstring getLevelPath(int level);

// The level in play; null when there is none.
inline Game* getGame() { return Game::instance(); }

// Length of a path in cells, not counting the step into its last cell; 0 for
// fewer than two cells.
float getPathLength(const PathPtr& path);
