#pragma once
// GameConfig: the game's tuning and catalogues for the whole run, read once from
// Game/Game.xml, Units/StartPoint.xml, Resources/Resources.xml and Units/Units.xml
// (in that order, which fixes the ids of the three name tables run after run),
// and the place of the current player's level save. Bad data files are refused
// (Engine::cDataFileRefusal, naming the file) while it is built.

#include <map>
#include <string>
#include <vector>

#include "engine/core/Vector2.h"
#include "game/model/NameIdMap.h"
#include "game/model/Point.h"
#include "game/model/UnitTypeRecord.h"

class GameConfig {
public:
  // Reads the four files through the resource manager (hashed documents), the
  // screen size from the settings store ("graphics" "width"/"height", 800 x 600
  // without a store or for values below 1). While it runs, getGameConfig answers
  // this instance, so the records it reads register their names here.
  GameConfig();
  GameConfig(const GameConfig&) = delete;
  GameConfig& operator=(const GameConfig&) = delete;

  // Makes config the one getGameConfig answers; null returns to the program's own,
  // built on first use. For tests, which build configurations over their own data.
  static void install(GameConfig* config);

  NameIdMap& getUnitTypeNames() { return unitTypeNames_; }
  NameIdMap& getKindNames() { return kindNames_; }
  NameIdMap& getResourceNames() { return resourceNames_; }

  // The type id of a name, registered when new.
  int getUnitTypeId(const std::wstring& name) { return unitTypeNames_.getId(name); }
  // The record of a type id; empty when it has none.
  UnitTypeRecordPtr getUnitType(int typeId) const;
  // The records of the types "FakeFireBarrier" and "FakeDamagedUnit" (empty
  // without such a type): templates of burning and damaged units.
  UnitTypeRecordPtr getFakeFireBarrier();
  UnitTypeRecordPtr getFakeDamagedUnit();

  // Drawing layer of a kind's unit views: 4 for "road" and "barrierroad", 5 for
  // the other fourteen kinds, 0 for any other id. The first call registers the
  // sixteen kind names.
  int getKindLayer(int kindId);
  int getKindLayer(const std::wstring& kindName);
  // The layer of the type's kind; 0 for a type without a record.
  int getUnitLayer(int typeId);
  int getUnitLayer(const std::wstring& typeName);

  // Parking place index (0 to 3) of base level level. Throws the text
  // "GameConfig::getParkingOffset(): bad upgrade number" (const char*) for a level
  // or index outside the rows.
  Engine::cVector2 getParkingOffset(int level, int index) const;
  size_t getParkingRowCount() const { return parking_.size(); }

  // <profiles folder>/<8-digit current profile id>.save, lower-cased. Throws
  // "ProfileID error." (const char*) without a profile store or current profile.
  std::string getSavePath() const;
  // getSavePath, or empty without a profile store or current profile: a level
  // played without a player (one named on the command line) keeps no save.
  std::string findSavePath() const;
  // False without a player, as above.
  bool savedGameExists() const;
  // The level number at the start of the save (little-endian int32); 0 when the
  // file holds fewer than 4 bytes. Throws as the file system's open for a
  // missing file.
  int getSavedLevel() const;
  // Deletes the user copy of the save; shipped files are never touched. Nothing
  // without a player.
  void deleteSavedGame() const;

  // Values of Game/Game.xml (child elements of the root; a missing one keeps the
  // default here), read directly by their users.
  int LevelsCount = 1;
  int CellWidth = 20;              // points per cell side
  cPoint MapSize{40, 20};          // cells; replaced by the screen size in cells + 1
  float HeroSpeed = 2.0f;          // cells per second on a normal cell
  float HeroSpeedMan = 1.0f;       // a worker's, likewise
  float kSlowCellSpeed = 0.75f;
  float kFastCellSpeed = 1.5f;
  float kHeroBonusSpeed = 1.0f;
  float kManBonusSpeed = 1.0f;
  float kMillBonusSpeed = 1.0f;
  float kUpgradeBonusSpeed = 1.0f;
  float HeroAttachDelay = 0.0f;
  int CheatResourcesPartsNumber = 10;
  float CheatResourcesDelay = 10.0f;
  int GoalsListLimit = 1;
  float FinishLevelTime = 3.0f;
  float UnitSoundDelay = 0.1f;
  int TutorialClicksNumber = 2;
  float GarbageDisapperSpeed = 1.0f;
  float ObstacleShowTime = 1.0f;
  float GoldSilverDeltaParam = 1.0f;
  Engine::cVector2 FunHeroesOffset{10.0f, 0.0f};

  // Cell speeds derived once from the values above.
  float HeroSlowSpeed = 0.0f;   // HeroSpeed x kSlowCellSpeed
  float HeroFastSpeed = 0.0f;   // HeroSpeed x kFastCellSpeed
  float ManSlowSpeed = 0.0f;    // HeroSpeedMan x kSlowCellSpeed
  float ManFastSpeed = 0.0f;    // HeroSpeedMan x kFastCellSpeed

private:
  void readGame();
  void checkGame() const;
  void readScreenSize();
  void readStartPoint();
  void readResources();
  void readUnits();
  void checkBaseParking() const;

  NameIdMap unitTypeNames_;
  NameIdMap kindNames_;
  NameIdMap resourceNames_;
  std::map<int, UnitTypeRecordPtr> unitTypes_;
  std::vector<std::vector<Engine::cVector2>> parking_;
  std::map<int, int> kindLayers_;  // filled on the first getKindLayer
};

// The one configuration: the installed one, else the program's own, built (and
// its files read) on the first call.
GameConfig& getGameConfig();
