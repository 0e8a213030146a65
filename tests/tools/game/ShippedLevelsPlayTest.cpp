// Every shipped level played through its level model and goal controller,
// without drawing, by the efficient play that the data generator writes beside
// the levels (".levelscripts"): each is won, within its gold time, and its gold
// and silver times are no looser than 1.25 and 1.7 times the play's time, so
// they stay tuned to the levels as these change. Each level is also left
// half-way, resumed from its save in a fresh Game and won. Played together,
// the levels start an action item of every kind.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <boost/signals2/connection.hpp>
#include <boost/weak_ptr.hpp>

#include "engine/core/Profiles.h"
#include "engine/core/Random.h"
#include "engine/core/ReplacingFileStream.h"
#include "engine/core/FileSystem.h"
#include "engine/core/String.h"
#include "engine/ui/LightButton.h"
#include "engine/ui/MultiText.h"
#include "engine/ui/Picture.h"
#include "fuzz/LevelResumeEntry.h"
#include "game/behaviour/BaseActionsItem.h"
#include "game/behaviour/CataclysmActionItem.h"
#include "game/behaviour/GameController.h"
#include "game/behaviour/Goal.h"
#include "game/behaviour/SetStateActionItem.h"
#include "game/model/Game.h"
#include "game/model/GameConfig.h"
#include "game/scene/MiniBriefing.h"
#include "game/scene/Tutorial.h"
#include "game/scene/UnitView.h"
#include "game/scene/UnitViewDesc.h"
#include "game/scene/UnitViewDescCache.h"
#include "game/scene/ViewState.h"
#include "game/states/GameEngine.h"
#include "host/FakeClock.h"
#include "support/FakeFrameSource.h"
#include "support/StepTimer.h"
#include "support/game/LevelRig.h"
#include "support/SourceTree.h"
#include "tools/game/ShippedTree.h"

namespace {

// One line of ".levelscripts": the action goes to the nth unit of the type
// once every condition (words split by blanks) holds.
struct Step {
  std::string name;
  std::string action;
  std::wstring type;
  int nth = 0;
  std::vector<std::vector<std::string>> conditions;
};

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::istringstream in(text);
  std::string part;
  while (std::getline(in, part, separator)) parts.push_back(part);
  return parts;
}

std::map<int, std::vector<Step>> readScripts() {
  std::map<int, std::vector<Step>> scripts;
  std::istringstream lines(test::shippedTreeFile(".levelscripts"));
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> fields = split(line, '|');
    if (fields.size() != 6) {
      ADD_FAILURE() << "not six fields: " << line;
      continue;
    }
    Step step{fields[1], fields[2], Engine::toWide(fields[3]), std::stoi(fields[4]), {}};
    for (const std::string& condition : split(fields[5], ';')) {
      std::istringstream words(condition);
      std::vector<std::string> list{std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
      step.conditions.push_back(list);
    }
    scripts[std::stoi(fields[0])].push_back(step);
  }
  return scripts;
}

UnitPtr nthUnit(Game& game, const std::wstring& type, int nth) {
  const auto range = game.getUnitsByType().equal_range(getGameConfig().getUnitTypeId(type));
  for (auto it = range.first; it != range.second; ++it) {
    if (nth-- == 0) return it->second;
  }
  return UnitPtr();
}

int amount(Game& game, const std::string& resource) {
  return game.getStock().getAmount(getGameConfig().getResourceNames().getId(Engine::toWide(resource)));
}

bool holds(Game& game, const Step& step, const std::vector<std::string>& words) {
  const std::string& what = words.at(0);
  const UnitPtr unit = nthUnit(game, step.type, step.nth);
  if (what == "now") return true;
  if (what == "idle") return unit && unit->getState() == USTATE_IDLE && !unit->isReserved();
  if (what == "pile") return unit && !unit->getAttaches().empty() && !unit->isReserved();
  if (what == "level") {
    const UnitPtr other = nthUnit(game, Engine::toWide(words.at(1)), 0);
    return other && other->getLevel() >= std::stoi(words.at(2));
  }
  if (what == "stock") return amount(game, words.at(1)) >= std::stoi(words.at(2));
  if (what == "after") return game.getElapsed() > std::stof(words.at(1));
  if (what == "gone") return !nthUnit(game, Engine::toWide(words.at(1)), 0);
  if (what == "queue") return game.getController().getGoals().size() < std::stoul(words.at(1));
  ADD_FAILURE() << "unknown condition " << what;
  return false;
}

bool ready(Game& game, const Step& step) {
  if (!nthUnit(game, step.type, step.nth)) return false;
  for (const auto& words : step.conditions) {
    if (!holds(game, step, words)) return false;
  }
  return true;
}

bool hasGoalFor(Game& game, const UnitPtr& unit) {
  for (const auto& goal : game.getController().getGoals()) {
    if (goal->getTarget() == unit) return true;
  }
  return false;
}

// The click a player makes; true when the controller took the order. A
// refused click (a hero still on the way, say) is made again a frame later.
bool act(Game& game, const Step& step) {
  const UnitPtr unit = nthUnit(game, step.type, step.nth);
  GameController& controller = game.getController();
  const size_t before = controller.getGoals().size();
  const int level = unit->getLevel();
  const auto stock = game.getStock().getAmounts();
  if (step.action == "upgrade") {
    controller.onUpgradeClicked(unit->getView());
  } else if (getGameConfig().getKindNames().getName(unit->getType()->KindId) == L"animal") {
    controller.onAnimalClicked(unit->getView());
  } else {
    controller.onUnitClicked(unit->getView());
  }
  return controller.getGoals().size() > before || hasGoalFor(game, unit) || unit->getLevel() != level ||
         game.getStock().getAmounts() != stock;
}

// The kinds of the action items that start while levels are played: the
// controller's running items when looked at, and inside each composite every
// child, through its started signal (most children start and end between two
// looks).
class StartedKinds {
public:
  void look(const GameController& controller) {
    for (const auto& entry : controller.getRunningItems()) watch(entry.second);
  }
  const std::set<int32_t>& kinds() const { return kinds_; }

private:
  void watch(const ActionItemPtr& item) {
    if (!item) return;
    // An address may be taken again by a later item: the weak pointer tells.
    auto& seen = watched_[item.get()];
    if (!seen.expired()) return;
    seen = item;
    if (item->isRunning()) kinds_.insert(item->getKindId());
    connections_.emplace_back(item->connectStarted([this](const ActionItemPtr& started) {
      kinds_.insert(started->getKindId());
    }));
    auto* composite = dynamic_cast<BaseActionsItem*>(item.get());
    if (composite == nullptr) return;
    watch(composite->getCurrent());
    for (const ActionItemPtr& child : composite->getQueue()) watch(child);
    connections_.emplace_back(composite->itemAdded.connect(
        [this](BaseActionsItem*, const ActionItemPtr& child) { watch(child); }));
  }

  std::set<int32_t> kinds_;
  std::map<const ActionItem*, boost::weak_ptr<ActionItem>> watched_;
  std::vector<boost::signals2::scoped_connection> connections_;
};

// Kind names for the failure message, by kind id.
const char* const kItemKindNames[ActionItem::kKindCount] = {
    "composite", "remove obstacle", "reserve target", "release target", "move", "produce", "auto-progress",
    "collect", "load", "save animal", "unload", "supply plant", "upgrade", "wait", "fall", "set state", "park",
    "unpark", "cataclysm", "bonus speed", "fire", "repair", "deliver animal"};

// What a won level shows of the things that only it teaches, beyond its aims.
struct Outcome {
  int level;
  const wchar_t* type;
  const char* what;  // "gone", "idle", "level 1" or "repaired"
};
const Outcome kOutcomes[] = {
    {3, L"Tree", "gone"},           // the timed quake felled it
    {3, L"Brick", "idle"},          // and brought the pile to light
    {3, L"Ford", "level 1"},        // the barrierroad, built
    {4, L"Base", "level 1"},        // raised for a second hero
    {4, L"Mill", "level 2"},        // built, emptied and raised
    {5, L"Mill", "repaired"},       // the broken mill, repaired
    {5, L"Mill", "level 2"},        // and raised
    {5, L"Tree", "gone"},           // the quake that clearing the rocks set off
    {5, L"BonusSpeedHero", "gone"}, // the bonus taken
    {6, L"BarrierFlood", "gone"},   // drained by the pumps
    {6, L"Workshop", "level 1"},
    {7, L"Rocks", "gone"},          // the timed quake took them
    {7, L"Base", "level 1"},
    {7, L"Tree", "gone"},           // the quake the base's rise set off
};

void expectOutcome(Game& game, const Outcome& outcome) {
  SCOPED_TRACE(Engine::toNarrow(outcome.type) + " " + outcome.what);
  const UnitPtr unit = nthUnit(game, outcome.type, 0);
  const std::string what = outcome.what;
  if (what == "gone") {
    EXPECT_FALSE(unit);
    return;
  }
  ASSERT_TRUE(unit);
  if (what == "idle") {
    EXPECT_EQ(unit->getState(), USTATE_IDLE);
  }
  if (what == "repaired") {
    EXPECT_FALSE(unit->isDamaged());
  }
  if (what.rfind("level ", 0) == 0) {
    EXPECT_EQ(unit->getLevel(), std::stoi(what.substr(6)));
  }
}


// The path grid's flag words, column by column.
std::vector<uint16_t> pathFlags(Game& game) {
  cCellGrid& grid = game.getPathGrid();
  std::vector<uint16_t> flags;
  for (int x = 0; x < grid.getWidth(); ++x) {
    for (int y = 0; y < grid.getHeight(); ++y) flags.push_back(grid.getFlags(cPoint(x, y)));
  }
  return flags;
}

// The cells whose flag words differ, for a failure message.
std::string differingCells(Game& game, const std::vector<uint16_t>& was) {
  const std::vector<uint16_t> now = pathFlags(game);
  if (now.size() != was.size()) return "the grid's size changed";
  std::string text;
  const int height = game.getPathGrid().getHeight();
  for (size_t i = 0; i < now.size(); ++i) {
    if (now[i] == was[i]) continue;
    text += " (" + std::to_string(i / height) + ", " + std::to_string(i % height) + "): " + std::to_string(was[i]) +
            " -> " + std::to_string(now[i]);
  }
  return text;
}

// Every registered unit as "type level", in the registry's order. (Where a
// unit stands and its state the orders it works on set again as they resume.)
std::vector<std::string> unitsSeen(Game& game) {
  std::vector<std::string> seen;
  for (const auto& entry : game.getUnitsByType()) {
    seen.push_back(Engine::toNarrow(entry.second->getTypeName()) + " " + std::to_string(entry.second->getLevel()));
  }
  return seen;
}

// Every aim as "kind, unit type, goal category, done", in the aims' order: what
// the status panel's goal slots are made of.
std::vector<std::string> aimsSeen(Game& game) {
  std::vector<std::string> seen;
  for (const Aim& aim : game.getAims()) {
    seen.push_back(std::to_string(aim.Type) + ", " + Engine::toNarrow(getGameConfig().getUnitTypeNames().getName(aim.UnitTypeId)) + ", " +
                   aim.GoalCategory + (aim.Done ? ", done" : ", open"));
  }
  return seen;
}

// Every picture name is a frame of its own, so that the look a view took is
// told by the names of its frames.
class EveryPictureFrames : public test::FakeFrameSource {
public:
  Engine::TextureFramePtr findFrame(const std::string& name) override {
    Engine::TextureFramePtr frame = FakeFrameSource::findFrame(name);
    if (frame) return frame;
    frame = add(name);
    names_[frame.get()] = name;
    return frame;
  }
  std::string namesOf(const std::vector<Engine::TextureFramePtr>& frames) const {
    std::string text;
    for (const Engine::TextureFramePtr& frame : frames) {
      const auto found = names_.find(frame.get());
      text += (text.empty() ? "" : ",") + (found != names_.end() ? found->second : std::string("?"));
    }
    return text;
  }

private:
  std::map<const Engine::cResource*, std::string> names_;
};

// The view state a unit's view shows now, when it is one that picks among its
// sub-states by a timer or at random: the moment of that pick is not saved.
ViewStatePtr pickingState(const cUnitView& view, const cUnit& unit) {
  const UnitViewDescPtr description = view.getDescription();
  if (!description) return ViewStatePtr();
  const ViewStatePtr state = description->getUpState(static_cast<unsigned>(std::max(0, unit.getLevel())), unit.getState());
  return state && (state->isRotate() || state->isPlayCycles()) ? state : ViewStatePtr();
}

// What the player sees of each registered unit, in the registry's order: its
// view shown or hidden, the pictures of its look (for a state that picks among
// sub-states, which of them it may show), mirrored or not, and the marks over
// it: the order tick, the upgrade button and the carried animal.
std::vector<std::string> viewsSeen(Game& game, const EveryPictureFrames& frames) {
  std::vector<std::string> seen;
  for (const auto& entry : game.getUnitsByType()) {
    const cUnit& unit = *entry.second;
    std::string text = Engine::toNarrow(unit.getTypeName()) + " in state " + std::to_string(unit.getState()) + "/" +
                       std::to_string(unit.getStateArgument()) + ": ";
    const cUnitView* view = unit.getView();
    if (view == nullptr) {
      seen.push_back(text + "no view");
      continue;
    }
    text += view->isVisible() ? "shown" : "hidden";
    if (const ViewStatePtr state = pickingState(*view, unit)) {
      std::string among;
      for (const auto& sub : state->getSubStates()) {
        const ViewState::ButtonPtr look = sub.second->getControlForAngle(unit.getAngle());
        if (look && look->getFrames() == view->getFrames()) among = "one of its sub-states";
      }
      text += ", " + (among.empty() ? "a look none of its sub-states has" : among);
    } else {
      text += ", look " + frames.namesOf(view->getFrames());
    }
    if (view->isInverceX()) text += " mirrored";
    const auto up = [](const Engine::cView* mark) { return mark != nullptr && mark->getVisibleFlag(); };
    if (up(view->getGoalTick())) text += ", order tick";
    if (up(view->getUpgradeButton())) text += ", upgrade button";
    if (up(view->getCarriedLook())) text += ", carried animal";
    seen.push_back(text);
  }
  return seen;
}

// The units that are not hidden but whose view is missing, hidden or shows no
// picture, for a failure message.
std::string unseenUnits(Game& game) {
  std::string text;
  for (const auto& entry : game.getUnitsByType()) {
    const cUnit& unit = *entry.second;
    if (unit.getState() == USTATE_HIDDEN) continue;
    const cUnitView* view = unit.getView();
    if (view != nullptr && view->isVisible() && !view->getFrames().empty()) continue;
    text += " " + Engine::toNarrow(unit.getTypeName()) + " in state " + std::to_string(unit.getState()) + "/" +
            std::to_string(unit.getStateArgument());
  }
  return text;
}

// The lines of was that now differs in, for a failure message.
std::string differingLines(const std::vector<std::string>& was, const std::vector<std::string>& now) {
  if (was.size() != now.size()) return " the number of units changed";
  std::string text;
  for (size_t i = 0; i < was.size(); ++i) {
    if (was[i] != now[i]) text += "\n  was " + was[i] + "\n  now " + now[i];
  }
  return text;
}

bool quakeRunning(const GameController& controller) {
  for (const auto& entry : controller.getRunningItems()) {
    const ActionItemPtr& item = entry.second;
    if (!item) continue;
    if (item->getKindId() == CataclysmActionItem::kKind) return true;
    auto* composite = dynamic_cast<BaseActionsItem*>(item.get());
    const ActionItemPtr current = composite != nullptr ? composite->getCurrent() : ActionItemPtr();
    if (current && current->getKindId() == CataclysmActionItem::kKind) return true;
  }
  return false;
}

// A level left at one moment of its play: the save and what it must bring back.
struct LeftLevel {
  std::string when;
  float at = 0.0f;
  size_t next = 0;
  std::vector<uint8_t> bytes;
  std::vector<uint16_t> grid;
  cGameResources::Amounts stock;
  std::vector<std::string> units;
  std::vector<std::string> aims;
  std::vector<std::string> views;
};

// The shipped-level resume fuzz target's seeds: of each level, the save in the
// middle of its play, the first one taken as a quake began, and the last one
// taken as the field changed (a barrier cleared, the flood drained), under
// "n<level>-<second>s.save".
void writeSeeds(const std::string& folder, int level, const std::vector<LeftLevel>& saves) {
  if (saves.empty()) return;
  std::set<const LeftLevel*> chosen{&saves[saves.size() / 2]};
  for (const LeftLevel& left : saves) {
    if (left.when.find("a quake began") == std::string::npos) continue;
    chosen.insert(&left);
    break;
  }
  for (auto left = saves.rbegin(); left != saves.rend(); ++left) {
    if (left->when.find("the path grid changed") == std::string::npos) continue;
    chosen.insert(&*left);
    break;
  }
  std::filesystem::create_directories(folder);
  for (const LeftLevel* left : chosen) {
    const std::string name = "n" + std::to_string(level) + "-" + std::to_string(static_cast<int>(left->at)) + "s.save";
    std::ofstream(folder + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(left->bytes.data()), static_cast<std::streamsize>(left->bytes.size()));
  }
}

class ShippedLevels : public ::testing::Test {
protected:
  ShippedLevels() : level_(test::shippedGameDataFiles(), test::shippedTreeFile("sys/settings.xml")),
                    timer_(clock_, kFrame) {
    CGameEngine::instance().setLevelPath(L"");
    level_.rig.startProfile(L"Ann");
  }
  ~ShippedLevels() override { level_.stop(); }

  Game& freshGame(int n) {
    Engine::cProfiles::setProp<int>(L"CurrentLevel", n);
    level_.stop();
    cTutorial::instance().reset();
    return level_.start();
  }
  // A level started as a player starts it; the random sequence (falls,
  // quakes) restarts too, so the play takes the same time in any test order.
  Game& startedLevel(int n) {
    Engine::seedRandom(1);
    Game& game = freshGame(n);
    game.startLevel(n);
    game.getController().startLevel();
    return game;
  }
  // Told after each frame of a play, with the index of the next step.
  using FrameWatch = std::function<void(size_t next)>;
  // Plays the steps from first on until the level-finished signal or until
  // stopAt steps are done; answers the level clock then, or -1 after 600 s.
  float play(Game& game, const std::vector<Step>& steps, size_t first, size_t stopAt,
             const FrameWatch& watch = nullptr) {
    bool finished = false;
    boost::signals2::scoped_connection done = game.connectLevelFinished([&] { finished = true; });
    size_t next = first;
    for (int frame = 0; frame < 6000; ++frame) {
      while (next < steps.size() && next < stopAt && ready(game, steps[next])) {
        SCOPED_TRACE(steps[next].name);
        const bool taken = act(game, steps[next]);
        if (kinds_ != nullptr) kinds_->look(game.getController());
        if (!taken) break;
        ++next;
      }
      if (stopAt < steps.size() && next >= stopAt) return game.getElapsed();
      if (kinds_ != nullptr) kinds_->look(game.getController());
      game.update();
      if (kinds_ != nullptr) kinds_->look(game.getController());
      if (watch && !finished) watch(next);
      if (finished) return finishedAt_ > 0.0f ? finishedAt_ : game.getElapsed();
      if (game.countOpenAims() == 0 && finishedAt_ < 0.0f) finishedAt_ = game.getElapsed();
    }
    ADD_FAILURE() << "stopped before step " << next << " (" << (next < steps.size() ? steps[next].name : "end")
                  << ") after " << game.getElapsed() << " s; open aims " << game.countOpenAims();
    return -1.0f;
  }
  void writeSave(const std::vector<uint8_t>& bytes) {
    std::unique_ptr<Engine::cReplacingFileStream> file(
        Engine::getFileSystem()->createUserFile(level_.config.getSavePath(), true));
    file->write(bytes.data(), static_cast<unsigned>(bytes.size()));
    ASSERT_TRUE(file->commit());
  }
  std::vector<uint8_t> saved() {
    std::ifstream file(level_.rig.dataFolder() + "/" + level_.config.getSavePath(), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }

  static constexpr float kFrame = 0.1f;
  test::LevelRig level_;
  host::FakeClock clock_;
  test::StepTimer timer_;
  float finishedAt_ = -1.0f;
  StartedKinds* kinds_ = nullptr;  // told of the items while a play runs
};

TEST_F(ShippedLevels, EachIsWonWithGoldByItsScriptAndItsTimesFitThePlay) {
  const std::map<int, std::vector<Step>> scripts = readScripts();
  ASSERT_EQ(static_cast<int>(scripts.size()), level_.config.LevelsCount) << "a script for every level";
  for (const auto& entry : scripts) {
    SCOPED_TRACE("level " + std::to_string(entry.first));
    finishedAt_ = -1.0f;
    Game& game = startedLevel(entry.first);
    const float time = play(game, entry.second, 0, entry.second.size());
    ASSERT_GT(time, 0.0f);
    std::printf("level %d: scripted play %.1f s, gold %.0f s, silver %.0f s\n", entry.first, time,
                game.getGoldTime(), game.getSilverTime());
    EXPECT_EQ(game.countOpenAims(), 0);
    EXPECT_LE(time, game.getGoldTime()) << "the script wins gold";
    EXPECT_LE(game.getGoldTime(), 1.25f * time) << "gold asks for an efficient play";
    EXPECT_LE(game.getSilverTime(), 1.7f * time);
    EXPECT_GT(game.getSilverTime(), game.getGoldTime());
    for (const Outcome& outcome : kOutcomes) {
      if (outcome.level == entry.first) expectOutcome(game, outcome);
    }
  }
}

TEST_F(ShippedLevels, EachLeftHalfWayResumesFromItsSaveAndIsWon) {
  for (const auto& entry : readScripts()) {
    SCOPED_TRACE("level " + std::to_string(entry.first));
    const std::vector<Step>& steps = entry.second;
    const size_t half = (steps.size() + 1) / 2;
    finishedAt_ = -1.0f;
    Game& game = startedLevel(entry.first);
    ASSERT_GE(play(game, steps, 0, half), 0.0f);
    // A few more seconds, so that work is under way when the player leaves.
    for (int frame = 0; frame < 30; ++frame) game.update();
    const float leftAt = game.getElapsed();
    game.saveLevel();
    const std::vector<uint8_t> bytes = saved();
    ASSERT_GT(bytes.size(), 12u);

    writeSave(bytes);
    Game& resumed = freshGame(entry.first);
    ASSERT_NO_THROW(resumed.loadSavedLevel());
    // The save keeps the seconds the level clock showed.
    EXPECT_FLOAT_EQ(resumed.getElapsed(), std::ceil(leftAt));
    finishedAt_ = -1.0f;
    const float time = play(resumed, steps, half, steps.size());
    EXPECT_GT(time, leftAt);
    EXPECT_EQ(resumed.countOpenAims(), 0);
  }
}

// Each level left at many moments of its scripted play (every few seconds, and
// on the frame the path grid changes, a barrier goes, or a quake starts or
// ends) comes back from its save in a fresh Game as it was: the same path grid,
// stock and units, every unit drawn with the look it had and the marks over it
// (order ticks, upgrade buttons); and the script, played on from there, wins no
// sooner than the unbroken play did.
TEST_F(ShippedLevels, EachSavedAllThroughItsPlayResumesAsItWasLeft) {
  constexpr int kEveryFrames = 20;
  // The save keeps the seconds begun, and a resumed walk may take a frame more.
  constexpr float kSlack = 2 * kFrame;
  EveryPictureFrames frames;
  // The views' prototypes take their frames from the source installed now.
  UnitViewDescCache::instance().clear();
  for (const auto& entry : readScripts()) {
    SCOPED_TRACE("level " + std::to_string(entry.first));
    const std::vector<Step>& steps = entry.second;
    std::vector<LeftLevel> saves;
    finishedAt_ = -1.0f;
    Game& game = startedLevel(entry.first);
    std::vector<uint16_t> grid = pathFlags(game);
    size_t units = game.getUnitsByType().size();
    bool quake = false;
    int frame = 0;
    const float wonAt = play(game, steps, 0, steps.size(), [&](size_t next) {
      std::string when;
      const std::vector<uint16_t> nowGrid = pathFlags(game);
      const size_t nowUnits = game.getUnitsByType().size();
      const bool nowQuake = quakeRunning(game.getController());
      if (nowGrid != grid) when = "the path grid changed";
      if (nowUnits < units) when += " a unit went";
      if (nowQuake != quake) when += nowQuake ? " a quake began" : " a quake ended";
      if (++frame % kEveryFrames == 0 && when.empty()) when = "on the way";
      grid = nowGrid;
      units = nowUnits;
      quake = nowQuake;
      // A won level is not saved when left.
      if (when.empty() || game.isFinished() || game.isFinishPending()) return;
      game.saveLevel();
      saves.push_back(LeftLevel{when, game.getElapsed(), next, saved(), nowGrid, game.getStock().getAmounts(),
                                unitsSeen(game), aimsSeen(game), viewsSeen(game, frames)});
    });
    ASSERT_GT(wonAt, 0.0f);
    std::printf("level %d: %zu saves resumed\n", entry.first, saves.size());
    if (const char* folder = std::getenv("QM_WRITE_RESUME_SEEDS")) writeSeeds(folder, entry.first, saves);
    for (const LeftLevel& left : saves) {
      SCOPED_TRACE("left at " + std::to_string(left.at) + " s (" + left.when + ")");
      writeSave(left.bytes);
      Game& resumed = freshGame(entry.first);
      ASSERT_NO_THROW(resumed.loadSavedLevel());
      EXPECT_FLOAT_EQ(resumed.getElapsed(), std::ceil(left.at));
      EXPECT_TRUE(pathFlags(resumed) == left.grid) << "cells changed:" << differingCells(resumed, left.grid);
      EXPECT_EQ(resumed.getStock().getAmounts(), left.stock);
      EXPECT_EQ(unitsSeen(resumed), left.units);
      EXPECT_EQ(aimsSeen(resumed), left.aims) << "the goal slots show what they showed when the level was left";
      const std::vector<std::string> views = viewsSeen(resumed, frames);
      EXPECT_TRUE(views == left.views) << "the field does not look as it was left:" << differingLines(left.views, views);
      EXPECT_EQ(unseenUnits(resumed), "") << "units not drawn";
      finishedAt_ = -1.0f;
      // A play that is never won fails in play.
      const float resumedWin = play(resumed, steps, left.next, steps.size());
      if (resumedWin > 0.0f) {
        EXPECT_GE(resumedWin - std::ceil(left.at), wonAt - left.at - kSlack) << "won at " << wonAt << " s unbroken";
      }
    }
  }
}

// A level left while a hero carries a rescued animal comes back with the
// animal over the hero's head at once, the animal itself hidden, in each level
// with an animal to rescue.
TEST_F(ShippedLevels, AContinueWithAnAnimalCarriedShowsItOverTheCarrier) {
  const auto carrier = [](Game& game) {
    const auto heroes = game.getUnitsByKind().equal_range(getGameConfig().getKindNames().getId(L"hero"));
    for (auto it = heroes.first; it != heroes.second; ++it) {
      if (it->second->getState() != USTATE_CARRY) continue;
      for (const UnitPtr& attached : it->second->getAttaches()) {
        if (attached->isKind(L"animal")) return std::make_pair(it->second, attached);
      }
    }
    return std::make_pair(UnitPtr(), UnitPtr());
  };
  const std::map<int, std::vector<Step>> scripts = readScripts();
  for (int n : {1, 6, 7}) {
    SCOPED_TRACE("level " + std::to_string(n));
    const std::vector<Step>& steps = scripts.at(n);
    std::vector<uint8_t> bytes;
    Game& game = startedLevel(n);
    play(game, steps, 0, steps.size(), [&](size_t) {
      if (!bytes.empty() || !carrier(game).first) return;
      game.saveLevel();
      bytes = saved();
    });
    ASSERT_FALSE(bytes.empty()) << "no hero carried an animal";

    writeSave(bytes);
    Game& resumed = freshGame(n);
    ASSERT_NO_THROW(resumed.loadSavedLevel());
    const auto carried = carrier(resumed);
    ASSERT_TRUE(carried.first) << "the hero carries the animal again";
    const cUnitView* view = carried.first->getView();
    ASSERT_NE(view, nullptr);
    const Engine::cPicture* look = view->getCarriedLook();
    EXPECT_TRUE(look != nullptr && look->isVisible()) << "no animal over the resumed carrier";
    ASSERT_NE(carried.second->getView(), nullptr);
    EXPECT_FALSE(carried.second->getView()->isVisible()) << "the animal itself stays hidden";
  }
}

// Level 1's pointer tip at the mill ends with the click on the mill. When the
// stock cannot pay the mill at that click (the base raised meanwhile through
// its arrow, which the tip lets through), a tip comes with the refusal: it
// names what is missing and the mill, which the player clicks again once the
// coins are there; the order then goes.
TEST_F(ShippedLevels, LevelOneTellsAPlayerRefusedTheMillForCoinsWhatToDoNext) {
  Game& game = startedLevel(1);
  GameController& controller = game.getController();
  const UnitPtr road = nthUnit(game, L"Road", 0);
  const UnitPtr mill = nthUnit(game, L"Mill", 0);
  ASSERT_TRUE(road && mill && game.getBase() && mill->getCurrentUpgrade());
  const auto millPaid = [&game, &mill] { return game.getStock().isEnough(mill->getCurrentUpgrade()->UpIn); };
  const auto playUntil = [&game](const std::function<bool()>& done) {
    for (int frame = 0; frame < 1200 && !done(); ++frame) game.update();
    return done();
  };
  ASSERT_TRUE(playUntil([&] {
    controller.onUnitClicked(road->getView());
    return hasGoalFor(game, road);
  })) << "the bridge ordered";
  ASSERT_TRUE(playUntil([&] { return cTutorial::instance().getTipUnit() == mill; })) << "the mill's pointer tip";
  controller.onUpgradeClicked(game.getBase()->getView());
  ASSERT_FALSE(millPaid()) << "the base's raise, ordered under the tip, spent the mill's price";

  const std::set<cMiniBriefing*> before = cMiniBriefing::getLive();
  controller.onUnitClicked(mill->getView());
  EXPECT_FALSE(cTutorial::instance().getTipUnit()) << "the click on its unit ends the pointer tip";
  ASSERT_FALSE(hasGoalFor(game, mill)) << "the mill is refused";
  std::wstring told;
  for (cMiniBriefing* popup : cMiniBriefing::getLive()) {
    if (before.count(popup) == 0 && popup->isVisible()) told += popup->getText().getText();
  }
  const std::string words = Engine::toNarrow(told);
  EXPECT_NE(words.find("coins"), std::string::npos) << "what is missing: \"" << words << "\"";
  EXPECT_NE(words.find("mill"), std::string::npos) << "what to click once it is there: \"" << words << "\"";

  ASSERT_TRUE(playUntil(millPaid)) << "the base's pay";
  controller.onUnitClicked(mill->getView());
  EXPECT_TRUE(hasGoalFor(game, mill)) << "clicked again with the coins in the stock, the mill is ordered";
  // The text tip still stands: it goes with the level, as a level's end sends it away.
  cMiniBriefing::releaseAll();
  Engine::cView::processDeferredDeletes();
}

// The seeds of the resume fuzz target over the shipped data are saves of the
// levels as they are now: each resumes (rewrite them with QM_WRITE_RESUME_SEEDS
// when the levels change), and together they cover every level.
TEST_F(ShippedLevels, EachResumeFuzzSeedIsASaveThatResumes) {
  std::set<int> levels;
  for (const auto& entry : std::filesystem::directory_iterator(test::fuzzCorpus("shippedlevelresumefuzz"))) {
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), 4u);
    levels.insert(bytes[0]);
    Game& game = freshGame(0);
    EXPECT_EQ(fuzz::resumeLevelFrom(game, bytes.data(), bytes.size()), "");
  }
  EXPECT_EQ(static_cast<int>(levels.size()), level_.config.LevelsCount);
}

TEST_F(ShippedLevels, TogetherTheyStartAnActionItemOfEveryKind) {
  StartedKinds kinds;
  kinds_ = &kinds;
  for (const auto& entry : readScripts()) {
    SCOPED_TRACE("level " + std::to_string(entry.first));
    finishedAt_ = -1.0f;
    Game& game = startedLevel(entry.first);
    kinds.look(game.getController());
    ASSERT_GT(play(game, entry.second, 0, entry.second.size()), 0.0f);
  }
  kinds_ = nullptr;
  std::string never;
  for (int32_t kind = 0; kind < ActionItem::kKindCount; ++kind) {
    // No recipe builds a set-state item: it comes back only from a saved level.
    if (kind == SetStateActionItem::kKind) continue;
    if (kinds.kinds().count(kind) == 0) never += std::string(never.empty() ? "" : ", ") + kItemKindNames[kind];
  }
  EXPECT_EQ(never, "") << "action item kinds no shipped level starts";
}

} // namespace
