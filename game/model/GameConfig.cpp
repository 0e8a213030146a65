// The game configuration and its data files.
#include "game/model/GameConfig.h"

#include <cmath>
#include <cstdint>

#include <boost/make_shared.hpp>

#include "engine/core/FileSystem.h"
#include "engine/core/FromString.h"
#include "engine/core/Profiles.h"
#include "engine/core/Settings.h"
#include "engine/core/String.h"
#include "engine/platform/DataFileRefusal.h"
#include "engine/platform/ResourceManager.h"
#include "game/model/LevelLimits.h"

namespace {

// Loads the game's settings, parking places, resource names and unit types from four XML files,
// and answers lookups on unit types, layers, parking places and the player's save. The constructor
// does all the reading, then checks the files against one another, so a finished instance has
// passed every check made here. A fault in the data leaves as a cDataFileRefusal naming the file.
// Names turn into ids in the order they are first registered, which makes the reading order
// matter. getGameConfig chooses the instance that callers see: the one being built, the installed
// one or a default made on demand.
const char* const kGameFile = "Game/Game.xml";
const char* const kStartPointFile = "Units/StartPoint.xml";
const char* const kResourcesFile = "Resources/Resources.xml";
const char* const kUnitsFile = "Units/Units.xml";
const char* const kBadUpgradeNumber = "GameConfig::getParkingOffset(): bad upgrade number";

// The game's data files are at fault: a restart would read them again.
using Engine::cDataFileRefusal;

// Returns a reference to the pointer itself, so install can write it and getGameConfig can read
// it. As a function's static it is ready at its first use, whatever the order in which other
// globals are set up.
GameConfig*& installedConfig() {
  static GameConfig* config = nullptr;
  return config;
}

// The instance reading its files: the records it builds reach it through
// getGameConfig before anyone else may.
GameConfig*& buildingConfig() {
  static GameConfig* config = nullptr;
  return config;
}

// Makes config the instance that getGameConfig answers for as long as the scope lives. The
// destructor puts the previous one back even when a reading step throws, so no half-built
// configuration stays reachable.
class BuildingScope {
public:
  explicit BuildingScope(GameConfig* config) : previous_(buildingConfig()) { buildingConfig() = config; }
  ~BuildingScope() { buildingConfig() = previous_; }

private:
  GameConfig* previous_;
};

Engine::XmlNodePtr loadDataFile(const char* path) {
  Engine::cFileSystem* files = Engine::getFileSystem();
  Engine::cResourceManager* resources = Engine::getResourceManager();
  if (files == nullptr || resources == nullptr) {
    // Thrown as a plain engine string and not as a refusal: the file itself is not at fault here.
    throw Engine::cString<std::string>(std::string("GameConfig: no file system to read ") + path + " from.");
  }
  // Tested before loading, so a missing file gets its own message and not the loader's.
  if (!files->exists(path)) throw cDataFileRefusal(path, "the data file is missing.");
  try {
    return resources->getDocument(path, true);
  } catch (const std::string& text) {
    // The loader names the file as the resource manager keeps it: lower-cased.
    throw cDataFileRefusal(path, text);
  }
}

// The id a table holds for name, -1 when it holds none (without registering it).
int findId(const NameIdMap& table, const std::wstring& name) {
  for (const auto& entry : table) {
    if (entry.first == name) return entry.second;
  }
  return -1;
}

// Lets a value above the bound pass, and one equal to it only with orEqual. CellWidth 0 against
// bound 0 without orEqual is refused; LevelsCount 1 against bound 1 with orEqual passes. The key
// appears in the message so that the entry can be found in the file.
template <class T>
void requireAbove(const char* key, T value, T bound, bool orEqual) {
  if (orEqual ? value >= bound : value > bound) return;
  throw cDataFileRefusal(std::string(kGameFile) + ": " + key + " must be " + (orEqual ? "at least " : "above ") +
                  std::to_string(bound) + ", found " + std::to_string(value) + ".");
}

// A tool type without a record, or a base without the "hero" type its heroes are
// made of, would stop the game only when the player first orders that work or
// when a level's heroes come out; refusing the files here names them at once.
// The lookups register no name, so the type ids stay as the files give them.
void checkNamedTypes(const std::map<int, UnitTypeRecordPtr>& unitTypes, const NameIdMap& typeNames,
                     const NameIdMap& kindNames) {
  for (const auto& entry : unitTypes) {
    const UnitTypeRecord& type = *entry.second;
    // A negative Attach names no tool type, so there is nothing to look up.
    if (type.Attach < 0 || unitTypes.count(type.Attach) != 0) continue;
    throw cDataFileRefusal(std::string(kUnitsFile) + ": the type \"" +
                    Engine::toNarrow(typeNames.getName(type.TypeId)) + "\" names the Attach type \"" +
                    Engine::toNarrow(typeNames.getName(type.Attach)) + "\", which has no Unit element.");
  }
  const int baseKind = findId(kindNames, L"base");
  // Without a base kind no type sends out heroes, and the "hero" type may be absent.
  if (baseKind < 0) return;
  const int heroType = findId(typeNames, L"hero");
  // Both tests are needed: a name can have an id because some element mentions it, and still have
  // no record of its own.
  if (heroType >= 0 && unitTypes.count(heroType) != 0) return;
  for (const auto& entry : unitTypes) {
    if (entry.second->KindId != baseKind) continue;
    throw cDataFileRefusal(std::string(kUnitsFile) + ": the base type \"" +
                    Engine::toNarrow(typeNames.getName(entry.first)) +
                    "\" sends out heroes, but no Unit element is named \"hero\" (the name is case-sensitive).");
  }
}

} // namespace

GameConfig::GameConfig() {
  // Must come before the reading steps: the records loaded in readUnits call getGameConfig and
  // have to reach this instance.
  BuildingScope scope(this);
  readGame();
  readStartPoint();
  readResources();
  readUnits();
  // Compares the parking rows with the base's upgrades, so it can run only after both
  // readStartPoint and readUnits.
  checkBaseParking();
  checkNamedTypes(unitTypes_, unitTypeNames_, kindNames_);
  // The derived speeds are worked out once, from factors that checkGame has found to be above 0. A
  // HeroSpeed of 100 with a slow factor of 0.5 gives 50. Changing a base speed later does not
  // update them.
  HeroSlowSpeed = HeroSpeed * kSlowCellSpeed;
  HeroFastSpeed = HeroSpeed * kFastCellSpeed;
  ManSlowSpeed = HeroSpeedMan * kSlowCellSpeed;
  ManFastSpeed = HeroSpeedMan * kFastCellSpeed;
}

// Keeps the bare pointer, so the object must stay alive while it is installed. Installing null
// makes getGameConfig fall back to its default instance.
void GameConfig::install(GameConfig* config) { installedConfig() = config; }

void GameConfig::readGame() {
  const Engine::XmlNodePtr root = loadDataFile(kGameFile);
  root->getInt(L"CellWidth", CellWidth);
  std::pair<int, int> mapSize(MapSize.x, MapSize.y);
  if (root->getIntPair(L"MapSize", mapSize)) MapSize = cPoint(mapSize.first, mapSize.second);
  root->getInt(L"LevelsCount", LevelsCount);
  root->getFloat(L"HeroSpeed", HeroSpeed);
  root->getFloat(L"HeroSpeedMan", HeroSpeedMan);
  root->getFloat(L"kSlowCellSpeed", kSlowCellSpeed);
  root->getFloat(L"kFastCellSpeed", kFastCellSpeed);
  root->getFloat(L"kHeroBonusSpeed", kHeroBonusSpeed);
  root->getFloat(L"kManBonusSpeed", kManBonusSpeed);
  root->getFloat(L"kMillBonusSpeed", kMillBonusSpeed);
  root->getFloat(L"kUpgradeBonusSpeed", kUpgradeBonusSpeed);
  root->getFloat(L"HeroAttachDelay", HeroAttachDelay);
  root->getInt(L"GoalsListLimit", GoalsListLimit);
  root->getFloat(L"FinishLevelTime", FinishLevelTime);
  root->getInt(L"CheatResourcesPartsNumber", CheatResourcesPartsNumber);
  root->getFloat(L"CheatResourcesDelay", CheatResourcesDelay);
  root->getInt(L"TutorialClicksNumber", TutorialClicksNumber);
  root->getFloat(L"UnitSoundDelay", UnitSoundDelay);
  root->getFloat(L"GarbageDisapperSpeed", GarbageDisapperSpeed);
  root->getFloat(L"ObstacleShowTime", ObstacleShowTime);
  root->getFloat(L"GoldSilverDeltaParam", GoldSilverDeltaParam);
  root->getVector2(L"FunHeroesOffset", FunHeroesOffset);
  // Has to come before readScreenSize, which divides by CellWidth.
  checkGame();
  readScreenSize();
}

// Values the grid, the path finder and the level clock divide by or count on.
// NaN fails every comparison and so every check.
void GameConfig::checkGame() const {
  requireAbove("CellWidth", CellWidth, 0, false);
  requireAbove("LevelsCount", LevelsCount, 1, true);
  requireAbove("CheatResourcesPartsNumber", CheatResourcesPartsNumber, 1, true);
  // The cheat piles' falling delay, which their level's save holds.
  const std::string delay =
      cLevelLimits::whyOutside(cLevelLimits::Field::FallingDelay, CheatResourcesDelay, "CheatResourcesDelay");
  if (!delay.empty()) throw cDataFileRefusal(std::string(kGameFile) + ": " + delay + ".");
  const std::pair<const char*, float> speeds[] = {
      {"HeroSpeed", HeroSpeed},         {"HeroSpeedMan", HeroSpeedMan},
      {"kSlowCellSpeed", kSlowCellSpeed}, {"kFastCellSpeed", kFastCellSpeed},
      {"kHeroBonusSpeed", kHeroBonusSpeed}, {"kManBonusSpeed", kManBonusSpeed},
      {"kMillBonusSpeed", kMillBonusSpeed}, {"kUpgradeBonusSpeed", kUpgradeBonusSpeed}};
  for (const auto& speed : speeds) {
    if (!(speed.second > 0.0f)) {
      throw cDataFileRefusal(std::string(kGameFile) + ": " + speed.first + " must be a number above 0, found " +
                      std::to_string(speed.second) + ".");
    }
  }
}

// The grid covers the whole screen plus one cell.
void GameConfig::readScreenSize() {
  // Larger than any screen: both cell grids of a level are made this size.
  constexpr int kLargestSide = 8192;
  // The size used for a side that the settings lack or give as less than 1; each side falls back
  // on its own.
  int width = 800;
  int height = 600;
  if (Engine::cSettings* settings = Engine::cSettings::getInstance()) {
    for (const auto& side : {std::make_pair(L"width", &width), std::make_pair(L"height", &height)}) {
      int value = 0;
      if (!settings->getInt(L"graphics", side.first, value) || value < 1) continue;
      if (value > kLargestSide) {
        // The player's settings, not the game's data.
        throw Engine::cString<std::string>("sys/settings.xml: the graphics " + Engine::toNarrow(side.first) + " " +
                        std::to_string(value) + " is larger than a screen (at most " +
                        std::to_string(kLargestSide) + ")");
      }
      *side.second = value;
    }
  }
  const float cell = static_cast<float>(CellWidth);
  // Rounded up, so a partly covered cell at the edge counts, then one more is added. With cells of
  // 30, a screen of 800 by 600 gives 26.67, up to 27, plus 1 = 28 columns, and 20 + 1 = 21 rows.
  MapSize = cPoint(static_cast<int>(std::ceil(static_cast<float>(width) / cell) + 1),
                   static_cast<int>(std::ceil(static_cast<float>(height) / cell) + 1));
}

// Builds parking_, one row per child of Parking in file order. The row's number is the base level
// it serves, so moving rows in the file changes which level uses them.
void GameConfig::readStartPoint() {
  const Engine::XmlNodePtr root = loadDataFile(kStartPointFile);
  Engine::XmlNodePtr parking;
  if (!root->getChild(L"Parking", parking)) {
    throw cDataFileRefusal(std::string(kStartPointFile) + ": the element Parking is missing.");
  }
  static const wchar_t* const kPlaces[] = {L"pos1", L"pos2", L"pos3", L"pos4"};
  for (const auto& rowNode : Engine::childrenOf(parking)) {
    std::vector<Engine::cVector2> row;
    Engine::cVector2 offset(0.0f, 0.0f);
    // Every row gets four entries, whatever its element holds, so the indexes 0 to 3 exist in each
    // row.
    for (const wchar_t* place : kPlaces) {
      Engine::fromString(offset, rowNode->getAttribute(place));
      row.push_back(offset);
    }
    parking_.push_back(row);
  }
}

// Registers the resource names in file order, ahead of the unit types, so this file decides the
// first resource ids. An entry without a name is skipped and takes no id.
void GameConfig::readResources() {
  const Engine::XmlNodePtr root = loadDataFile(kResourcesFile);
  for (const auto& child : Engine::childrenOf(root)) {
    const std::wstring& name = child->getAttribute(L"Name");
    if (!name.empty()) resourceNames_.getId(name);
  }
}

void GameConfig::readUnits() {
  const Engine::XmlNodePtr root = loadDataFile(kUnitsFile);
  for (const auto& child : Engine::childrenOf(root)) {
    const std::wstring& name = child->getAttribute(L"Name");
    // A nameless element is passed over whole: it gets no type id, and its Category is not
    // registered.
    if (name.empty()) continue;
    auto record = boost::make_shared<UnitTypeRecord>();
    record->TypeId = getUnitTypeId(name);
    record->KindId = kindNames_.getId(child->getAttribute(L"Category"));
    // A repeated name keeps the first record; the later one still registers the
    // names it mentions, so ids stay as the file orders them.
    unitTypes_.emplace(record->TypeId, record);
    // Loaded after it was put in the table, so a first record can already be found under its own
    // id while it reads its element.
    record->loadXML(child);
  }
}

// A base rising to a level without a parking row could not park its heroes.
void GameConfig::checkBaseParking() const {
  const int baseKind = findId(kindNames_, L"base");
  if (baseKind < 0) return;
  for (const auto& entry : unitTypes_) {
    const UnitTypeRecord& type = *entry.second;
    // Upgrade levels count from 0 and pick the row of the same number: four upgrades are levels 0
    // to 3 and need four rows, while a fifth would ask for row 4 and is refused.
    if (type.KindId != baseKind || type.Upgrades.size() <= parking_.size()) continue;
    throw cDataFileRefusal(std::string(kStartPointFile) + ": the base type \"" +
                    Engine::toNarrow(unitTypeNames_.getName(type.TypeId)) + "\" has " +
                    std::to_string(type.Upgrades.size()) + " upgrade levels but Parking has " +
                    std::to_string(parking_.size()) + (parking_.size() == 1 ? " row." : " rows."));
  }
}

// Answers an empty pointer for an id without a record, so callers must test the result before
// using it.
UnitTypeRecordPtr GameConfig::getUnitType(int typeId) const {
  const auto found = unitTypes_.find(typeId);
  return found == unitTypes_.end() ? UnitTypeRecordPtr() : found->second;
}

// Empty when Units.xml has no element of this name; the constructor's checks do not ask for one.
// The same holds for the damaged-unit type below.
UnitTypeRecordPtr GameConfig::getFakeFireBarrier() { return getUnitType(getUnitTypeId(L"FakeFireBarrier")); }

UnitTypeRecordPtr GameConfig::getFakeDamagedUnit() { return getUnitType(getUnitTypeId(L"FakeDamagedUnit")); }

// The table is filled on the first call, not in the constructor. Road and barrierroad get layer 4,
// the other listed kinds 5, and a kind outside the list answers 0.
int GameConfig::getKindLayer(int kindId) {
  if (kindLayers_.empty()) {
    static const wchar_t* const kKinds[] = {L"hero",    L"attach",   L"transport", L"base",
                                            L"mill",    L"plant",    L"service",   L"barrier",
                                            L"barrierroad", L"road", L"resource",  L"animal",
                                            L"quest",   L"worker",   L"ambient",   L"bonus"};
    for (const wchar_t* kind : kKinds) {
      const std::wstring name(kind);
      // getId gives back the id a kind already has and registers the kinds that no unit used, so
      // the table may add names to kindNames_.
      kindLayers_[kindNames_.getId(name)] = (name == L"road" || name == L"barrierroad") ? 4 : 5;
    }
  }
  const auto found = kindLayers_.find(kindId);
  return found == kindLayers_.end() ? 0 : found->second;
}

int GameConfig::getKindLayer(const std::wstring& kindName) { return getKindLayer(kindNames_.getId(kindName)); }

int GameConfig::getUnitLayer(int typeId) {
  const UnitTypeRecordPtr type = getUnitType(typeId);
  // A type without a record answers 0, the same as an unlisted kind, so callers cannot tell the
  // two apart.
  return type ? getKindLayer(type->KindId) : 0;
}

int GameConfig::getUnitLayer(const std::wstring& typeName) { return getUnitLayer(getUnitTypeId(typeName)); }

// The place of hero number index at a base of this level, both counted from 0. A value out of
// range throws a const char*, which a handler for std::exception or std::string does not catch.
// The caller has to limit the index when there are more heroes than places.
Engine::cVector2 GameConfig::getParkingOffset(int level, int index) const {
  if (level < 0 || static_cast<size_t>(level) >= parking_.size()) throw kBadUpgradeNumber;
  const std::vector<Engine::cVector2>& row = parking_[static_cast<size_t>(level)];
  if (index < 0 || static_cast<size_t>(index) >= row.size()) throw kBadUpgradeNumber;
  return row[static_cast<size_t>(index)];
}

// Builds the path of the current profile's save. Throws a const char* when there is no profile
// store; findSavePath is the variant for callers that treat this as having no save.
std::string GameConfig::getSavePath() const {
  const Engine::cProfiles* profiles = Engine::cProfiles::getInstance();
  if (profiles == nullptr) throw "ProfileID error.";
  Engine::cString<std::wstring> path(
      Engine::toWide(Engine::cProfiles::getProfilesFolder() + profiles->getCurrentId() + ".save"));
  // The whole path is lower-cased, folder included, so an id of "P1" ends in "p1.save". Code that
  // reads or writes the save must take the path from here to reach the same file.
  return Engine::toNarrow(path.toLower());
}

std::string GameConfig::findSavePath() const {
  try {
    return getSavePath();
  } catch (const char*) {
    return std::string();
  }
}

bool GameConfig::savedGameExists() const {
  const Engine::cFileSystem* files = Engine::getFileSystem();
  const std::string path = findSavePath();
  return files != nullptr && !path.empty() && files->exists(path);
}

// Reads the level number from the save's first four bytes without loading the rest. A save shorter
// than that answers 0. Unlike savedGameExists it throws when there is no file system or no profile
// store.
int GameConfig::getSavedLevel() const {
  const Engine::cFileSystem* files = Engine::getFileSystem();
  if (files == nullptr) throw Engine::cString<std::string>("GameConfig::getSavedLevel(): no file system.");
  std::vector<uint8_t> bytes;
  if (files->readAll(getSavePath(), bytes) < 4) return 0;
  // The lowest byte comes first: 5, 0, 0, 0 gives 5, and 5, 1, 0, 0 gives 261. The bytes are
  // widened to unsigned before the shift, because a large fourth byte shifted by 24 would not fit
  // a signed int.
  const uint32_t value = uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
                         uint32_t{bytes[3]} << 24;
  // Read back as signed, so four bytes of 255 give -1, the number of a level that is none of the
  // map's.
  return static_cast<int32_t>(value);
}

// Does nothing when there is no file system or no save path, so callers need not check for a
// profile first.
void GameConfig::deleteSavedGame() const {
  const std::string path = findSavePath();
  Engine::cFileSystem* files = Engine::getFileSystem();
  if (files != nullptr && !path.empty()) files->deleteUserCopy(path);
}

// The instance being built comes first, so records that ask during loading reach the tables they
// are filling and not an older configuration.
GameConfig& getGameConfig() {
  if (GameConfig* building = buildingConfig()) return *building;
  if (GameConfig* installed = installedConfig()) return *installed;
  // Made on the first call that finds no other instance, which reads all the data files at that
  // moment. If the constructor throws, the static stays unmade and the next call tries again.
  // Calls made during its construction are answered by the first line and do not come back here,
  // which would enter the same initialization twice.
  static GameConfig config;
  return config;
}
