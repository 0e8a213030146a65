// The level in play: its making, a fresh start and the level views.
#include "game/model/Game.h"

#include "engine/platform/DataFileRefusal.h"
#include "engine/platform/Input.h"
#include "engine/platform/ResourceManager.h"
#include "engine/ui/Picture.h"
#include "engine/ui/Text.h"
#include "engine/ui/View.h"
#include "game/model/FreeCellOverlay.h"
#include "game/model/GameConfig.h"
#include "game/model/GameInternals.h"
#include "game/scene/ArrowHint.h"
#include "game/scene/StatusPanel.h"
#include "game/scene/TooltipManager.h"
#include "game/states/GameEngine.h"
#include "game/states/PlayState.h"

using GameInternals::kSecondaryPressed;
using GameInternals::child;
using GameInternals::levelDocument;
using GameInternals::DataError;

Game::Game() {
  GameConfig& config = getGameConfig();
  for (cCellGrid* grid : {&pathGrid_, &layoutGrid_}) {
    grid->resize(config.MapSize.x, config.MapSize.y);
    // Walkable ground is exactly what the level's free cells make free.
    grid->setRectFlags(cPoint(0, 0), config.MapSize.x, config.MapSize.y, cCellGrid::Blocked);
    // From here on the grids read this level's bonuses, and invalidate on either of them calls
    // back into buildFreeCellOverlay.
    grid->setOwner(this);
  }
  TooltipManager* tooltips = TooltipManager::instance();
  // Both slots hold a plain pointer to the tooltip manager, so it must stay alive for as long as
  // the controller can signal.
  controller_.unitProblemSignal.connect(
      [tooltips](UnitPtr unit, UnitProblem problem) { tooltips->showProblemTip(unit, static_cast<int>(problem)); });
  controller_.upgradeProblemSignal.connect(
      [tooltips](UnitPtr unit, UnitProblem problem) { tooltips->onUpgradeProblem(unit, static_cast<int>(problem)); });
  obstacleArrow_ = new cArrowHint(Engine::cVector2(0.0f, 0.0f), levelView());
  obstacleArrow_->loadXML(Engine::requireDocument("Effects/ObstacleArrow.xml", "Game"));
  obstacleArrow_->hide();
}

// Goals are released first, while the unit connections and the grids' owner are still in place.
// The grids are members and outlive this body, so their owner is cleared to keep them from calling
// into a game half destroyed.
Game::~Game() {
  releaseGoals();
  for (auto& connection : unitConnections_) connection.disconnect();
  pathGrid_.setOwner(nullptr);
  layoutGrid_.setOwner(nullptr);
}

Engine::cView* Game::levelView() { return CPlayState::instance().getLevelView(); }

// Level 3 gives Levels/n3.xml.
std::wstring getLevelPath(int level) { return L"Levels/n" + std::to_wstring(level) + L".xml"; }

// ---------------------------------------------------------------------------
// Fresh start

namespace {

// text as the refusal of the level file path, which it names once.
Engine::cDataFileRefusal levelFileRefusal(const std::wstring& path, const std::string& text) {
  return Engine::cDataFileRefusal(Engine::toNarrow(path), text);
}

} // namespace

// A given file replaces the numbered path, while level is still passed on. Only thrown strings
// become refusals; other exceptions pass through unchanged. Nothing is rolled back, so after a
// refusal the game may hold part of the new level.
void Game::startLevel(int level, const std::wstring& file, bool recorded) {
  const std::wstring path = file.empty() ? ::getLevelPath(level) : file;
  // The data errors of the file, narrow and wide: the file must change before
  // the level can be played.
  try {
    startLevelFile(path, level, recorded);
  } catch (const std::string& text) {
    throw levelFileRefusal(path, text);
  } catch (const std::wstring& text) {
    throw levelFileRefusal(path, Engine::toNarrow(text));
  }
}

void Game::startLevelFile(const std::wstring& path, int level, bool recorded) {
  // Read before any member changes: if the document cannot be had, the old path and number stay.
  const Engine::XmlNodePtr root = levelDocument(path);
  levelPath_ = path;
  levelNumber_ = level;
  recorded_ = recorded;
  loadLevelXML(root);
  // Emptied before type 0 is registered and the buildings are loaded, so no type of an earlier
  // level stays in the list.
  levelTypes_.clear();
  registerUnitType(0);
  loadBuildings(root, level);
  // Runs after the buildings are loaded, so the finder keeps no nodes from before them. As this
  // game owns the grid, the call also makes the free-cell overlay anew.
  layoutGrid_.invalidate();
  cGameResources initial;
  try {
    // Read into a local object, so an error in the node shows before the stock is touched.
    initial.loadXML(child(root, L"InitialResources"));
  } catch (const DataError& error) {
    refuseLevel(error);
  }
  addResources(initial);
  finishCountdown_ = 0.0f;
}

// Without a base there are no heroes. The count is one above the base's level: level 0 gives one
// hero, level 2 gives three.
void Game::spawnHeroes() {
  if (!base_) return;
  const int hero = getGameConfig().getUnitTypeId(L"hero");
  const int count = base_->getLevel() + 1;
  for (int i = 0; i < count; ++i) {
    // The origin is only a starting value; each hero is added hidden and handed to parkUnit at
    // once.
    const UnitPtr unit = addUnit(hero, 0, -1, USTATE_HIDDEN, 0.0f, Engine::cVector2(0.0f, 0.0f), cUnit::FreeCells(),
                                 std::wstring());
    parkUnit(unit);
  }
}

// ---------------------------------------------------------------------------
// Level views

void Game::initLevelView() {
  buildFreeCellOverlay();
  resourceTextPrototype_ = new Engine::cText(levelView());
  resourceCounterText_ = new Engine::cText(levelView());
  resourceTextPrototype_->loadXML(Engine::requireDocument("Resources/ResText.xml", "Game"));
  // The depth follows from the loaded position, so the document must be read first: y 100 gives
  // 8100.
  resourceTextPrototype_->setDeep(resourceTextPrototype_->getPosition().y + 8000.0f);
  resourceTextPrototype_->hide();
  *resourceCounterText_ = *resourceTextPrototype_;
  // Position and size are set after the copy, which would otherwise overwrite them. The copy also
  // comes from a hidden text, hence the show below.
  resourceCounterText_->setPosition(512.0f, 688.0f);
  resourceCounterText_->setSize(Engine::cVector2(1024.0f, 60.0f));
  resourceCounterText_->show();
  // Called once by hand, since the connection made next reports only later changes and the counter
  // would otherwise start without the current stock.
  onResourcesChanged(&stock_);
  stockConnection_ = stock_.connectChanged([this](cGameResources* stock) { onResourcesChanged(stock); });
  if (cStatusPanel* panel = getStatusPanel()) panel->updateAims();
  Engine::cView* view = levelView();
  if (Engine::cInput* input = Engine::getInput()) {
    inputConnection_ = input->connectKey(kSecondaryPressed, [this, view] { onFieldInput(view); });
  }
}

// Runs at the level view's start and after each invalidate of either grid. The old overlay's
// visible flag is carried over, so a view switched on stays on when the cells change.
void Game::buildFreeCellOverlay() {
  bool visible = false;
  if (freeCellOverlay_ != nullptr) {
    visible = freeCellOverlay_->getVisibleFlag();
    // The old view is only marked for deletion here, so the pointer is dropped at once and nothing
    // reaches the dying view through it.
    Engine::cView::deleteLater(freeCellOverlay_);
    freeCellOverlay_ = nullptr;
  }
  // The pictures are made when the overlay is shown, from the grid as it is then.
  freeCellOverlay_ = new cFreeCellOverlay(levelView(), [this](Engine::cView* overlay) { fillFreeCellOverlay(overlay); });
  freeCellOverlay_->setVisible(visible);
}

// Makes one picture for each cell of the path grid that is not blocked; the layout grid plays no
// part. The layout document is fetched once and serves all the pictures.
void Game::fillFreeCellOverlay(Engine::cView* overlay) {
  const Engine::XmlNodePtr layout = Engine::requireDocument("freecell.xml", "Game");
  const float width = static_cast<float>(getGameConfig().CellWidth);
  for (int x = 0; x < pathGrid_.getWidth(); ++x) {
    for (int y = 0; y < pathGrid_.getHeight(); ++y) {
      const cPoint cell(x, y);
      if (pathGrid_.isFlagSet(cell, cCellGrid::Blocked)) continue;
      auto* picture = new Engine::cPicture(overlay);
      picture->loadXML(layout);
      // Taken from the layout's own y, before the picture moves to its cell, so the pictures share
      // one depth: y 10 gives 2010.
      picture->setDeep(picture->getPosition().y + 2000.0f);
      picture->setPosition(cellToScreen(cell));
      picture->setSize(Engine::cVector2(width, width));
      picture->show();
    }
  }
}

void Game::onFieldInput(Engine::cView*) { controller_.clearGoalsList(); }
