// The level's surroundings for Game's tests.
#include "support/game/LevelRig.h"

#include <algorithm>
#include <vector>

#include <boost/make_shared.hpp>

#include "engine/ui/View.h"
#include "game/scene/Tutorial.h"
#include "game/model/Game.h"
#include "game/model/GameConfig.h"
#include "game/scene/TooltipManager.h"
#include "game/scene/UnitViewDescCache.h"
#include "game/states/MapState.h"
#include "game/states/PlayedLevel.h"
#include "game/states/PlayState.h"
#include "support/game/MapLayout.h"

namespace test {

GameDataFiles withLevelLayouts(GameDataFiles files) {
  files.extra.emplace_back("freecell.xml", "<Cell position=\"0 5\"/>");
  files.extra.emplace_back("Effects/ObstacleArrow.xml", "<Arrow PointerRightDown=\"10 0\"/>");
  files.extra.emplace_back("Resources/ResText.xml", "<Text position=\"0 40\"/>");
  files.extra.emplace_back("Common/goalTick.xml", "<Tick/>");
  files.extra.emplace_back("UI/autoProgress.xml", "<Bar ProgressMaxValue=\"100\"/>");
  files.extra.emplace_back("UI/BreafPanel.xml", "<Brief><Lips/></Brief>");
  files.extra.emplace_back("Effects/FlyingIconText.xml", "<Fly Visible=\"1\" Enable=\"1\" fly_up_dir=\"0 -40\"/>");
  files.extra.emplace_back("Effects/FinishLevelSaluts.xml",
                           "<Saluts Visible=\"1\" Enable=\"1\"><PtList><P position=\"0 0\"/></PtList></Saluts>");
  const auto absent = [&files](const std::string& path) {
    for (const auto& file : files.extra) {
      if (file.first == path) return false;
    }
    return true;
  };
  if (absent("UI/Tooltip.xml")) files.extra.emplace_back("UI/Tooltip.xml", "<Tooltip><Strings/></Tooltip>");
  if (absent("UI/ModalTutorView.xml")) files.extra.emplace_back("UI/ModalTutorView.xml", "<Tip/>");
  // Falling units read their heights and times here; without them they land at once.
  if (absent("Effects/Fall.xml")) files.extra.emplace_back("Effects/Fall.xml", "<Fall/>");
  if (absent("UI/selections.xml")) files.extra.emplace_back("UI/selections.xml", "<Selections/>");
  // The map a won or left level goes to: one page of three levels.
  MapLayout map;
  map.nodes = {{3, 0, 0, 0, 0, 0}};
  for (const auto& file : map.files()) {
    if (absent(file.first)) files.extra.push_back(file);
  }
  return files;
}

LevelRig::LevelRig(const GameDataFiles& files, const std::string& settingsXml)
    : rig(files, settingsXml), config(rig.build()) {
  CMapState::instance()->setGameFinished(false);
  cPlayedLevel::instance().reset();
  cTutorial::instance().reset();
  CPlayState::instance().makeRootView();
  levelView = CPlayState::instance().getLevelView();
  levelView->show();
}

LevelRig::~LevelRig() {
  stop();
  // The play state's clean-up forgets the level's view descriptions.
  UnitViewDescCache::instance().clear();
  CPlayState::instance().releaseRootView();
  Engine::cView::processDeferredDeletes();
  CMapState::instance()->setGameFinished(false);
  // The tutorial outlives the rig: nothing of this level, nor its tip view over
  // this data root, may reach the next one.
  cTutorial::instance().reset();
  cTutorial::instance().releaseView();
  TooltipManager::releaseViews();
}

Game& LevelRig::start() {
  stop();
  before_.clear();
  if (CPlayState::instance().getLevelView() == levelView) {
    const Engine::cView::Children& children = levelView->getChildren();
    before_.assign(children.begin(), children.end());
  }
  game = std::make_unique<Game>();
  return *game;
}

void LevelRig::stop() {
  if (game) {
    game.reset();
    // The views the level made go with it, as they go with the play state's
    // root view when a level ends. A test that ran the play state's Cleanup
    // has released that view, and with it those views, already.
    Engine::cView* view = CPlayState::instance().getLevelView();
    if (view != nullptr && view == levelView) {
      const std::vector<Engine::cView*> children(view->getChildren().begin(), view->getChildren().end());
      for (Engine::cView* child : children) {
        if (std::find(before_.begin(), before_.end(), child) == before_.end()) Engine::cView::deleteLater(child);
      }
    }
  }
  Engine::cView::processDeferredDeletes();
}

int LevelRig::typeId(const wchar_t* name) { return config.getUnitTypeId(name); }

UnitPtr LevelRig::add(const wchar_t* type, int level, const cPoint& cell) {
  return game->addUnit(typeId(type), level, -1, USTATE_IDLE, 0.0f, game->cellToScreen(cell), cUnit::FreeCells(),
                       std::wstring());
}

cUnit::FreeCells LevelRig::cells(std::initializer_list<cPoint> list) {
  auto map = boost::make_shared<std::map<int, cPoint>>();
  for (const cPoint& cell : list) (*map)[cell.x * 1000 + cell.y] = cell;
  return map;
}

} // namespace test
