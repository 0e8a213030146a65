// Cost of the unit views in a frame: 300 views whose units change state every
// frame (each change copies a prototype into the view, its particle effects
// included, and the old effects go through the frame's deletion pass), against
// the same views updating without state changes; and 100 mills whose upgrade
// buttons refresh on a change of the level's stock every frame. Rendering is
// not included.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include <boost/make_shared.hpp>

#include "RatioReporter.h"
#include "engine/core/FileSystem.h"
#include "engine/ui/View.h"
#include "game/model/Game.h"
#include "game/model/GameConfig.h"
#include "game/model/Unit.h"
#include "game/scene/UnitView.h"
#include "game/scene/UnitViewDescCache.h"
#include "host/FakeClock.h"
#include "support/StepTimer.h"
#include "support/game/GameConfigRig.h"
#include "support/game/LevelRig.h"

namespace {

// Each benchmark builds its world before its timed loop, so the loop pays only for state or stock
// changes, view updates and the deletion pass. The first three share Scene, whose frame() flips
// the units, updates their views and then runs the deferred deletions, while the copying benchmark
// calls copyLook directly and skips the units. The mills run in a level rig of their own. main
// runs them all and then prints two ratios, finding the results by benchmark name.
constexpr int kViews = 300;

// Idle: one picture with two particle effects; move: eight directions, four
// of them mirrored copies.
const wchar_t* const kDescription =
    L"<D><ViewStates>"
    L"<S Name=\"idle\" size=\"40 40\" anim_length=\"1\" frames_count=\"8\" anim_columns=\"8\">"
    L"<PyroEffects><E pyro_file=\"Effects/fire.ptfx\"/><E pyro_file=\"Effects/fire.ptfx\"/></PyroEffects></S>"
    L"<S Name=\"walk\" FirstStateAngle=\"90\" Simmetric=\"1\"><C size=\"30 30\" anim_length=\"1\"/>"
    L"<C size=\"31 30\"/><C size=\"32 30\"/><C size=\"33 30\"/><C size=\"34 30\"/></S>"
    L"</ViewStates><UpStatesMatrix><R idle=\"idle\" move=\"walk\"/></UpStatesMatrix></D>";

struct Scene {
  // The rig is built before the configuration is queried for the type id, and the description and
  // effect files are written before any view receives its unit.
  Scene() {
    test::GameDataFiles files;
    files.units = "<Units><Unit Name=\"Hero\" Category=\"hero\"/></Units>";
    rig = std::make_unique<test::GameConfigRig>(files);
    rig->build();
    Engine::writeTextFile("Units/Hero.xml", kDescription);
    Engine::writeTextFile("Effects/fire.ptfx", L"<effect version=\"1\"/>");
    const int type = getGameConfig().getUnitTypeId(L"Hero");
    for (int i = 0; i < kViews; ++i) {
      units.push_back(boost::make_shared<cUnit>(type));
      // The angles cycle through the eight directions: unit 1 gets 45 and unit 9 gets 405 % 360 =
      // 45 again.
      units.back()->setAngle(static_cast<float>(i * 45 % 360));
      views.push_back(std::make_unique<cUnitView>(nullptr));
      views.back()->setUnit(units.back());
      views.back()->enable();
      // Forty views to a row, 20 apart: the last one, 299, lands in column 19 of row 7, at (380,
      // 140).
      views.back()->placeAt(Engine::cVector2(static_cast<float>(i % 40) * 20, static_cast<float>(i / 40) * 20), 0);
    }
  }
  // Views go first, then the cached descriptions, and the deletion pass comes last to collect what
  // both left queued. All of it happens while the rig is alive, since members are destroyed only
  // after this body.
  ~Scene() {
    views.clear();
    UnitViewDescCache::instance().clear();
    Engine::cView::processDeferredDeletes();
  }

  void frame(bool changeStates) {
    if (changeStates) {
      // All units flip together, starting with a move. Only idle has particle effects, so they are
      // copied on every second frame, 600 at a time for 300 views.
      state = state == USTATE_IDLE ? USTATE_MOVE : USTATE_IDLE;
      for (const UnitPtr& unit : units) unit->setState(state);
    }
    for (const auto& view : views) view->update();
    // Run inside the measured frame, so the discarded effects are paid for and don't pile up from
    // one iteration to the next.
    Engine::cView::processDeferredDeletes();
  }

  std::unique_ptr<test::GameConfigRig> rig;
  // Declared before timer, which is initialised from it.
  host::FakeClock clock;
  test::StepTimer timer{clock, 1.0f / 60.0f};
  std::vector<UnitPtr> units;
  std::vector<std::unique_ptr<cUnitView>> views;
  eUnitState state = USTATE_IDLE;
};

void FrameWithStateChanges(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) scene.frame(true);
  // Items are views, so 1000 iterations report 300000 items.
  state.SetItemsProcessed(state.iterations() * kViews);
}
BENCHMARK(FrameWithStateChanges)->Unit(benchmark::kMicrosecond);

void FrameWithoutStateChanges(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) scene.frame(false);
  state.SetItemsProcessed(state.iterations() * kViews);
}
BENCHMARK(FrameWithoutStateChanges)->Unit(benchmark::kMicrosecond);

// The copies alone: one prototype look into each view, with its two particle
// effects (idle) or without any (a walking direction).
void CopyLookOnly(benchmark::State& state) {
  Scene scene;
  // Declared after scene, so the description and prototype handles are gone before Scene's
  // destructor clears the cache.
  const UnitViewDescPtr description = UnitViewDescCache::instance().get(scene.units[0]->getTypeId());
  const ViewState::ButtonPtr prototype = state.range(0) != 0 ? description->viewStates.at(L"idle")->getControl(0)
                                                             : description->viewStates.at(L"walk")->getControl(0);
  for (auto _ : state) {
    for (const auto& view : scene.views) view->copyLook(*prototype);
    Engine::cView::processDeferredDeletes();
  }
  state.SetItemsProcessed(state.iterations() * kViews);
}
// The argument name becomes part of the run's name, "CopyLookOnly/effects:1", which main uses for
// its second ratio.
BENCHMARK(CopyLookOnly)->ArgName("effects")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

constexpr int kMills = 100;

test::GameDataFiles millFiles() {
  test::GameDataFiles files;
  files.resources = "<Resources><R Name=\"Money\"/></Resources>";
  // The cost of 10 Money must match the amount swung in FrameWithStockChanges, or the buttons may
  // stop changing their look.
  files.units = "<Units><Unit Name=\"Mill\" Category=\"mill\"><Upgrades><L/>"
                "<L><UpIn><R Name=\"Money\" Count=\"10\"/></UpIn></L><L/><L/></Upgrades></Unit></Units>";
  files.extra.emplace_back("Units/Mill.xml", "<D upgradeButtonOffset=\"7 7\"><ViewStates><S Name=\"idle\" size=\"40 40\"/>"
                                             "</ViewStates><UpStatesMatrix><R idle=\"idle\"/><R idle=\"idle\"/>"
                                             "</UpStatesMatrix></D>");
  files.extra.emplace_back("Common/upgradeButton.xml", "<B Visible=\"1\" size=\"20 20\"/>");
  files.extra.emplace_back("Common/upgradeIndicators.xml", "<I><P/><P/></I>");
  return test::withLevelLayouts(files);
}

// The stock swings across the upgrade's cost, so every button changes its look.
void FrameWithStockChanges(benchmark::State& state) {
  test::LevelRig level(millFiles());
  Game& game = level.start();
  host::FakeClock clock;
  test::StepTimer timer{clock, 1.0f / 60.0f};
  std::vector<UnitPtr> mills;
  // A 10 by 10 grid of cells: mill 57 stands at (7, 5).
  for (int i = 0; i < kMills; ++i) mills.push_back(level.add(L"Mill", 1, cPoint(i % 10, i / 10)));
  cGameResources swing;
  swing.insert(level.config.getResourceNames().getId(L"Money"), 10);
  bool rich = false;
  for (auto _ : state) {
    // The first iteration adds 10 and the next spends the same 10, so spending always follows an
    // addition and the stock doesn't drift.
    if (rich) game.spendResources(swing);
    else game.addResources(swing);
    rich = !rich;
    for (const UnitPtr& mill : mills) mill->getView()->update();
    Engine::cView::processDeferredDeletes();
  }
  state.SetItemsProcessed(state.iterations() * kMills);
}
BENCHMARK(FrameWithStockChanges)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter(benchmark::ConsoleReporter::OO_None);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The names must equal the registered ones, and the 300 in the labels is plain text that has to
  // follow kViews by hand.
  reporter.ratio("300 views: frame with / without state changes:", "FrameWithStateChanges",
                 "FrameWithoutStateChanges");
  reporter.ratio("300 views: copies with effects / frame with changes:", "CopyLookOnly/effects:1",
                 "FrameWithStateChanges");
  benchmark::Shutdown();
  return 0;
}
