// The whole game in-process in a real window on the generated data: real SDL
// window, GL and input, a fake clock, a fresh data home. The script runs in
// the frame callback after the game's update, one step at a time, each step
// waiting on a condition within a bound number of frames; input goes through
// SDL's queue at the data's ".positions" points. One game per process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <set>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include <unistd.h>

#include "engine/core/FileSystem.h"
#include "engine/core/Profiles.h"
#include "engine/core/ReplacingFileStream.h"
#include "engine/core/String.h"
#include "engine/core/StringTable.h"
#include "engine/platform/Graphics.h"
#include "engine/platform/Logic.h"
#include "engine/platform/Timer.h"
#include "game/behaviour/ActionItem.h"
#include "game/behaviour/GameController.h"
#include "game/model/Game.h"
#include "game/scene/ArrowHint.h"
#include "game/scene/Briefing.h"
#include "game/scene/BriefingText.h"
#include "game/scene/LevelFinishPanel.h"
#include "game/scene/MiniBriefing.h"
#include "game/model/Unit.h"
#include "game/scene/StatusPanel.h"
#include "game/scene/Tutorial.h"
#include "game/states/BriefState.h"
#include "game/states/Credits.h"
#include "game/states/DialogState.h"
#include "game/states/FirstUser.h"
#include "game/states/GameMenu.h"
#include "game/states/GameEngine.h"
#include "game/states/GameEntry.h"
#include "game/states/IntroState.h"
#include "game/states/LevelNodeButton.h"
#include "game/states/Logo.h"
#include "game/states/MainMenuState.h"
#include "game/states/MainScreen.h"
#include "game/states/Map.h"
#include "game/states/MapState.h"
#include "game/states/ModalTutorState.h"
#include "game/states/ModalTutorStateView.h"
#include "game/states/Options.h"
#include "game/states/PlayState.h"
#include "game/states/SelectProfileWrapper.h"
#include "game/states/YesNoExitPanel.h"
#include "game/states/YesNoPanel.h"
#include "engine/ui/Caret.h"
#include "engine/ui/Form.h"
#include "engine/ui/MultiText.h"
#include "engine/ui/LightButton.h"
#include "engine/ui/ListBox.h"
#include "engine/ui/PictureContent.h"
#include "engine/ui/ProgressFloat.h"
#include "engine/ui/Text.h"
#include "game/model/Aim.h"
#include "game/scene/FlyingIconText.h"
#include "engine/ui/Sprite.h"
#include "game/scene/UnitView.h"
#include "game/scene/ResourceIconList.h"
#include "game/scene/IconText.h"
#include "game/scene/TooltipManager.h"
#include "game/scene/TooltipView.h"
#include "game/scene/UnitProgress.h"
#include "game/scene/UnitView.h"
#include "engine/ui/ScrollSlider.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextButton.h"
#include "game/model/GameConfig.h"
#include "host/FakeClock.h"
#include "host/Sys.h"
#include "host/SdlEventInjector.h"
#include "host/Utf.h"
#include "host/Window.h"
#include "support/Display.h"
#include "support/ErrorLog.h"
#include "support/JpegDecoder.h"
#include "support/OutsidePointer.h"
#include "support/ScopedDataHome.h"
#include "support/ScopedEnv.h"
#include "support/game/FrameScript.h"

namespace {

using FrameScriptPoint = test::FrameScript::Point;
const std::string kTree = QM_DATA_TREE;
// The player's name: accented Latin letters and Cyrillic ones, as players type
// their own names.
const std::wstring kName = L"Jos\u00e9 \u017dofia \u0416\u0430\u043d\u043d\u0430";
// Set when the run has come back from the game's loop; a process that ends
// before (the game's own exit paths call exit) fails instead of passing.
bool finishedRun = false;

class WholeGame : public testing::Test, protected test::FrameScript {
protected:
  WholeGame() : test::FrameScript(readPositions(kTree)) {}

  // A picture of the screen as it stands after settle frames: the render flag
  // raised for one frame (the timer skips some at the fake clock's step), the
  // capture in the next, before that frame draws.
  // With when: only if it answers true as the settling ends.
  void picture(const std::string& name, int settle = 20, std::function<bool()> when = {}) {
    idle(settle);
    const auto taken = std::make_shared<bool>(false);
    later([when, taken] {
      *taken = !when || when();
      if (*taken) Engine::cTimer::getInstance()->setRenderFlag(true);
    });
    later([this, name, taken] {
      if (!*taken) return;
      Engine::cGraphics::getInstance()->captureScreen(Engine::toWide(name + ".jpg"), 0.0f, 0.0f, 0.0f, 0.0f);
      pictures.push_back(name);
      lookAtScreen(name);
    });
  }
  // What the frame just drawn shows, beyond its pixels: boxes drawn without a
  // texture, texts that draw no glyph or lie off the screen or under an opaque
  // control, and the HUD's goal slots.
  void lookAtScreen(const std::string& name);
  static std::string describe(const Engine::cView& view);
  // A step that also closes each modal tip that comes up by its OK.
  void playStep(const std::string& name, int bound, std::function<bool()> done) {
    step(name, bound, [this, done] {
      if (done()) return true;
      if (modalTipShown()) closeModalTip();
      return false;
    });
  }
  // The modal tip stands beside its unit, so its OK is where the tip view put
  // it, not at the layout's point.
  void closeModalTip() {
    const cModalTutorStateView* view = ModalTutorState::instance()->getView();
    const Engine::cVector2 ok = view->getOkButton().getPosition();
    click(Point(static_cast<int>(ok.x), static_cast<int>(ok.y)));
  }
  static bool modalTipShown() {
    const cModalTutorStateView* view = ModalTutorState::instance()->getView();
    return view != nullptr && view->isVisible() && CGameEngine::instance().getStateCount() > 1;
  }
  static bool finishShown() {
    auto panel = CDialogState<cLevelFinishPanel>::instance()->getDialog();
    return panel && panel->isVisible();
  }
  static bool top(CGameState* state) { return CGameEngine::instance().getTopState() == state; }
  static bool briefingShown() {
    const cBriefing* view = BriefState::instance()->getView();
    return view != nullptr && view->isVisible();
  }

  // Whether the text shows name in full: the same letters, each one drawn.
  static bool showsInFull(const Engine::cText& text, const std::wstring& name) {
    if (text.getText() != name) return false;
    for (wchar_t ch : name) {
      if (ch != L' ' && !text.hasGlyph(ch)) return false;
    }
    return true;
  }
  // A click through the X server at the data's point, as input tools send it
  // (the pointer warped there as xdotool does, the button pressed through the
  // test extension): the program sees only what the server sends its window.
  void clickFromOutside(const std::string& name) {
    const Point point = points.at(name);
    later([this, point] {
      const host::Rect window = CGameEngine::instance().getApplication()->getWindow()->clientRectOnDesktop();
      outside.warpTo(window.x + point.first, window.y + point.second);
    });
    idle(2);
    later([this, point] {
      const Engine::cVector2 seen = Engine::cLogic::getInstance()->getMousePosition();
      pointerFollowed = static_cast<int>(seen.x) == point.first && static_cast<int>(seen.y) == point.second;
      outside.button(1, true);
    });
    idle(1);
    later([this] { outside.button(1, false); });
    idle(2);
  }
  // Flying "+N" labels still on the field, and tooltips still up.
  static int liveLabels() {
    int live = 0;
    for (Engine::cView* view : Engine::getDrawSet()) live += dynamic_cast<cFlyingIconText*>(view) != nullptr ? 1 : 0;
    return live;
  }
  static int tooltipsUp() {
    const TooltipManager* tips = TooltipManager::instance();
    int up = tips->getTooltipText() != nullptr && tips->getTooltipText()->isVisible() ? 1 : 0;
    for (int i = 0; i < TooltipManager::TIP_COUNT; ++i) {
      const cTooltipView* tip = tips->getTip(static_cast<TooltipManager::Tip>(i));
      up += tip != nullptr && tip->isVisible() ? 1 : 0;
    }
    return up;
  }

  // The root view of the screen on top, whose texts nothing may cover; null
  // when the top state has no screen of its own among these.
  static const Engine::cView* topScreen() {
    CGameState* state = CGameEngine::instance().getTopState();
    if (state == CMapState::instance()) return CMapState::instance()->getMap();
    if (state == CMainMenuState::instance()) return CMainMenuState::instance()->getMainScreen().get();
    const Engine::cView* found = nullptr;
    const auto dialog = [state, &found](auto* dialogState) {
      if (state == dialogState && dialogState->getDialog()) found = dialogState->getDialog().get();
    };
    dialog(CDialogState<cFirstUser>::instance());
    dialog(CDialogState<cOptions>::instance());
    dialog(CDialogState<cCredits>::instance());
    dialog(CDialogState<cYesNoPanel>::instance());
    dialog(CDialogState<cGameMenu>::instance());
    dialog(CDialogState<cLevelFinishPanel>::instance());
    dialog(CDialogState<cYesNoExitPanel>::instance());
    dialog(CDialogState<cSelectProfileWrapper>::instance());
    return found;
  }
  static const Engine::cView* rootOf(const Engine::cView* view) {
    while (view->getParent() != nullptr) view = view->getParent();
    return view;
  }

  static std::string stateName(CGameState* state) {
    const std::pair<CGameState*, const char*> known[] = {
        {CIntroState::instance(), "intro"},
        {CDialogState<cFirstUser>::instance(), "first user"},
        {CMainMenuState::instance(), "main menu"},
        {CDialogState<cOptions>::instance(), "options"},
        {CDialogState<cCredits>::instance(), "credits"},
        {CMapState::instance(), "map"},
        {CDialogState<cYesNoPanel>::instance(), "question"},
        {&CPlayState::instance(), "play"},
        {BriefState::instance(), "briefing"},
        {ModalTutorState::instance(), "modal tip"},
        {CDialogState<cGameMenu>::instance(), "game menu"},
        {CDialogState<cLevelFinishPanel>::instance(), "finish panel"},
        {CDialogState<cYesNoExitPanel>::instance(), "exit question"},
        {CDialogState<cSelectProfileWrapper>::instance(), "players"},
    };
    if (state == nullptr) return "none";
    for (const auto& entry : known) {
      if (entry.first == state) return entry.second;
    }
    return typeid(*state).name();
  }
  // Whatever the last frame drew without a texture, pictured or not (a
  // flying label lives between two pictures): each kind once, with its parents.
  void noteUntexturedDraws() {
    for (const Engine::cView* view : Engine::cLogic::getInstance()->getUntexturedDraws()) {
      std::string kind = typeid(*view).name();
      for (const Engine::cView* parent = view->getParent(); parent != nullptr; parent = parent->getParent()) {
        kind += std::string(" in ") + typeid(*parent).name();
      }
      untexturedKinds.insert(kind);
    }
  }
  void recordTop() {
    const std::string name = stateName(CGameEngine::instance().getTopState());
    if (states.empty() || states.back() != name) states.push_back(name);
  }
  static std::vector<uint8_t> saveBytes() {
    std::vector<uint8_t> bytes;
    if (getGameConfig().savedGameExists()) Engine::getFileSystem()->readAll(getGameConfig().getSavePath(), bytes);
    return bytes;
  }

  // Once per frame, after the game's update.
  void next() {
    ++frame;
    recordTop();
    noteUntexturedDraws();
    switch (advance()) {
      case Outcome::Running:
        return;
      case Outcome::Stuck:
        failed = currentStep();
        break;
      case Outcome::Finished:
        break;
    }
    CGameEngine::instance().quit();
  }

  test::ScopedEnv dataRoot{"QUILLMOOR_DATA_ROOT", kTree};
  test::ScopedEnv noFrameLimit{Engine::cApplication::FRAME_LIMIT_VARIABLE, std::nullopt};
  test::ScopedEnv audio{"SDL_AUDIODRIVER", std::string("dummy")};
  test::ScopedDataHome home;
  host::FakeClock clock{0};
  std::unique_ptr<host::SdlEventInjector> injector;
  test::OutsidePointer outside;
  bool pointerFollowed = false;
  int frame = 0;
  std::string failed;
  std::vector<std::string> states;    // the top state, each change once
  std::vector<std::string> pictures;  // in the order taken
  std::set<std::string> untexturedKinds;  // drawn without a texture in some frame
  std::map<std::string, std::vector<std::string>> screenFaults;  // per picture
  // Pixel checks that follow the controls as they stand when a picture is
  // taken: points that must show the same colour as a reference point, and
  // areas where a light caption must show. Per picture.
  struct SameColour {
    int x, y, refX, refY;
    std::string what;
  };
  struct LightArea {
    int left, top, right, bottom;
    std::string what;
  };
  std::map<std::string, std::vector<SameColour>> sameColours;
  // Points that must NOT show the colour of a reference point: a building
  // drawn where the field or a panel would show without it.
  std::map<std::string, std::vector<SameColour>> otherColours;

  // A briefing as it opens, one briefing view serving every level of the run:
  // the forward button's label and whether it waits for a key on its first
  // frame, the first sentence its bubble shows, and its own first speech.
  struct BriefingOpening {
    std::string label;
    bool waiting = true;
    std::string sentence;
    std::string ownSentence;
  };
  // Steps: the briefing comes up, then its first sentence shows (pictured).
  void openBriefing(const std::string& name, const std::string& pictureName, BriefingOpening& opening);
  static void expectBriefingOpening(const BriefingOpening& opening);

  // A level of page 2 played to its finish by its input, the profile having
  // page 1 won: the map's second page and its arrow, the level, and the
  // finish panel beside the field it closes.
  struct PageTwoRun {
    bool arrowOpen = false;    // the next-page arrow took the player to page 2
    bool pageShown = false;    // page 2 shown, its first stone open
    int ordersGiven = 0;       // of the level's script
    bool finished = false;     // the finish panel came up
    int millLevel = -1;        // the raised mill, as the panel shows
    bool millBeside = false;   // the mill's place lies clear of the panel
    BriefingOpening briefing;  // the run's third briefing
  };
  void playPageTwoLevel(PageTwoRun& run, const std::function<bool()>& yes, const std::function<bool()>& passBriefing);
  static void expectPageTwoRun(const PageTwoRun& run);
  std::map<std::string, std::vector<LightArea>> lightAreas;
  // The HUD's clock bar beside the gold marker, and the production bar's caption.
  void lookAtTimeBar(const std::string& name, const cStatusPanel& panel);
  void lookAtProductionBar(const std::string& name);

  // Copies each picture from the data home into the build tree's folder and
  // checks a few of its pixels.
  void checkPictures();
  // The engine started on its window, as the program starts, the pointer and
  // keys coming through the injector; a failed start is a fatal failure.
  void startTheGame(CGameEngine& engine);
  // Runs the steps to their end: none stuck, every one reached.
  void runTheSteps(CGameEngine& engine);
  // Each picture taken is found, free of screen faults, and kept in the
  // pictures folder; count pictures in all.
  void keepPictures(size_t count);
  // A step that clicks the map at a named point, once the map stands still.
  std::function<bool()> onMap(const std::string& point) {
    return [this, point] {
      const cMap* map = CMapState::instance()->getMap();
      if (!top(CMapState::instance()) || map == nullptr || !map->isIdle()) return false;
      click(point);
      return true;
    };
  }

  // The base's raise on level 0, before the stock can pay it: held, its tip
  // lists the coins and the steel; clicked, the not-enough box that a refused
  // order shows says what is missing, beside the arrow.
  struct BaseRaise {
    std::vector<std::string> items;  // each shown price: amount, and its drawn box
    bool differentIcons = false;
    bool apart = false;
    std::string missing;  // the amounts the box lists
    std::string boxAt;    // the box's rectangle and the arrow's centre
    bool besideArrow = false;
    bool boxOnScreen = false;
    bool bareLine = false;  // a text line up beside the box
  };
  void raiseBaseWithoutStock(BaseRaise& seen);
  static void checkBaseRaise(const BaseRaise& seen);
  // Left, top, right, bottom of what a text's glyphs draw (all 0 when none).
  struct Box {
    float left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return right <= left; }
    void add(const Box& other);
    std::string text() const;
  };
  static Box glyphBox(Engine::cText& text);

  // A resource counter of the status panel held: its tooltip's title, and
  // whether the title draws on the screen.
  struct CounterTip {
    bool shown = false;
    std::wstring title;
    std::string titleBox;  // the title's drawn box
    bool titleOnScreen = false;
  };
  void holdCounter(const std::wstring& resource, const std::string& name, CounterTip& seen);
};

void WholeGame::Box::add(const Box& other) {
  if (other.empty()) return;
  if (empty()) {
    *this = other;
    return;
  }
  left = std::min(left, other.left);
  top = std::min(top, other.top);
  right = std::max(right, other.right);
  bottom = std::max(bottom, other.bottom);
}

std::string WholeGame::Box::text() const {
  std::ostringstream out;
  out << left << "," << top << " to " << right << "," << bottom;
  return out.str();
}

WholeGame::Box WholeGame::glyphBox(Engine::cText& text) {
  Box box;
  if (text.isMultiSprites()) {
    for (const Engine::cSprite& glyph : text.getMultiSprites()) {
      const auto [xs, ys] = std::make_pair(
          std::minmax({glyph.corner[0].x, glyph.corner[1].x, glyph.corner[2].x, glyph.corner[3].x}),
          std::minmax({glyph.corner[0].y, glyph.corner[1].y, glyph.corner[2].y, glyph.corner[3].y}));
      box.add({xs.first, ys.first, xs.second, ys.second});
    }
    return box;
  }
  for (const Engine::cCaret* glyph : text.getGlyphChildren()) {
    if (!glyph->isVisible()) continue;
    const Engine::cVector2 half = glyph->getSize() * 0.5f;
    box.add({glyph->getPosition().x - half.x, glyph->getPosition().y - half.y, glyph->getPosition().x + half.x,
             glyph->getPosition().y + half.y});
  }
  return box;
}

void WholeGame::raiseBaseWithoutStock(BaseRaise& seen) {
  // The base lands first: its button comes down with it, and a release away from the button clicks nothing.
  step("base raise held", 60 * 5, [this, &seen] {
    const UnitPtr& base = getGame()->getBase();
    const Engine::cControl* button = base && base->getView() != nullptr ? base->getView()->getUpgradeButton() : nullptr;
    if (button == nullptr || !button->isVisible() || base->getHeight() != 0.0f || base->getState() != USTATE_IDLE) {
      return false;
    }
    const Point point(static_cast<int>(button->getPosition().x), static_cast<int>(button->getPosition().y));
    moveTo(point);
    later([this] { injector->mouseButton(1, true); });
    picture("22_level0_base_raise_tip", 10);
    later([&seen] {
      const cTooltipView* tip = TooltipManager::instance()->getTip(TooltipManager::UpgradeTip);
      if (tip == nullptr || !tip->isVisible()) return;
      std::vector<Box> boxes;
      std::set<const void*> icons;
      for (cIconText* item : tip->getInRes().getItems()) {
        if (!item->isVisible()) continue;
        const Engine::cPicture& icon = item->getIcon();
        const Engine::cVector2 half = icon.getSize() * 0.5f;
        Box box = glyphBox(*item);
        box.add({icon.getPosition().x - half.x, icon.getPosition().y - half.y, icon.getPosition().x + half.x,
                 icon.getPosition().y + half.y});
        boxes.push_back(box);
        if (icon.isVisible() && icon.getFrame()) icons.insert(icon.getFrame().get());
        seen.items.push_back(Engine::toNarrow(item->getText()) + " at " + box.text());
      }
      seen.differentIcons = icons.size() == boxes.size();
      seen.apart = boxes.size() == 2 && (boxes[0].right <= boxes[1].left || boxes[1].right <= boxes[0].left);
    });
    later([this] { injector->mouseButton(1, false); });
    idle(2);
    return true;
  });
  step("the not-enough box shown", 60, [this, &seen] {
    const cTooltipView* box = TooltipManager::instance()->getTip(TooltipManager::NotEnoughTip);
    if (box == nullptr || !box->isVisible()) return false;
    picture("23_level0_not_enough_box", 5);
    later([&seen, box] {
      for (cIconText* item : box->getInRes().getItems()) {
        if (item->isVisible()) seen.missing += std::to_string(item->getAmount()) + " ";
      }
      const Engine::cVector2 at = box->getPosition(), half = box->getSize() * 0.5f, gap = box->getOffset();
      const Box rect{at.x - half.x, at.y - half.y, at.x + half.x, at.y + half.y};
      const Engine::cVector2 arrow = getGame()->getBase()->getView()->getUpgradeButton()->getPosition();
      // Its corner nearest the arrow's centre lies its gap away from it, as a unit's from the unit.
      const float cornerX = std::abs(rect.left - arrow.x) < std::abs(rect.right - arrow.x) ? rect.left : rect.right;
      const float cornerY = std::abs(rect.top - arrow.y) < std::abs(rect.bottom - arrow.y) ? rect.top : rect.bottom;
      seen.besideArrow = std::abs(std::abs(cornerX - arrow.x) - gap.x) <= 1.0f &&
                         std::abs(std::abs(cornerY - arrow.y) - gap.y) <= 1.0f;
      seen.boxAt = rect.text() + ", the arrow at " + std::to_string(arrow.x) + "," + std::to_string(arrow.y);
      const Engine::cVector2 screen = Engine::screenSize();
      seen.boxOnScreen = rect.left >= 0 && rect.top >= 0 && rect.right <= screen.x && rect.bottom <= screen.y;
      seen.bareLine = TooltipManager::instance()->getTooltipText()->isVisible();
    });
    return true;
  });
}

void WholeGame::checkBaseRaise(const BaseRaise& seen) {
  std::string items;
  for (const std::string& item : seen.items) items += item + "; ";
  EXPECT_EQ(seen.items.size(), 2u) << items;
  EXPECT_TRUE(seen.differentIcons) << "each price its own icon: " << items;
  EXPECT_TRUE(seen.apart) << "the two prices overlap: " << items;
  EXPECT_EQ(seen.missing, "30 4 ") << "the coins and the steel the stock lacks";
  EXPECT_TRUE(seen.besideArrow) << seen.boxAt;
  EXPECT_TRUE(seen.boxOnScreen) << seen.boxAt;
  EXPECT_FALSE(seen.bareLine);
}

void WholeGame::holdCounter(const std::wstring& resource, const std::string& name, CounterTip& seen) {
  step("the " + Engine::toNarrow(resource) + " counter pressed and held", 60, [this, resource, name, &seen] {
    const cStatusPanel* panel = ::getStatusPanel();
    const auto* counters = panel != nullptr ? dynamic_cast<const Engine::cForm*>(panel->findSubView(L"Resources"))
                                            : nullptr;
    const Engine::cControl* icon = counters != nullptr ? counters->findSubView(resource) : nullptr;
    if (icon == nullptr || !icon->isVisible()) return false;
    moveTo(Point(static_cast<int>(icon->getPosition().x), static_cast<int>(icon->getPosition().y)));
    later([this] { injector->mouseButton(1, true); });
    picture(name, 10);
    later([&seen] {
      const cTooltipView* tip = TooltipManager::instance()->getTip(TooltipManager::StatusResourceTip);
      Engine::cMultiText* title = tip != nullptr ? tip->getText(L"UnitName") : nullptr;
      seen.shown = tip != nullptr && tip->isVisible();
      if (title == nullptr) return;
      seen.title = title->getText();
      Box box;
      for (Engine::cText* line : title->getLines()) {
        if (line->isVisible()) box.add(glyphBox(*line));
      }
      seen.titleBox = box.text();
      seen.titleOnScreen = !box.empty() && box.left >= 0 && box.top >= 0 && box.right <= 1024 && box.bottom <= 768;
    });
    later([this] { injector->mouseButton(1, false); });
    idle(2);
    return true;
  });
}

// Points of each picture that must show its screen: a colour the data put
// there (JPEG blurs edges and shifts colours, so points sit inside flat areas
// and compare with a tolerance).
struct PixelCheck {
  int x, y;
  uint32_t colour;
};

std::string WholeGame::describe(const Engine::cView& view) {
  std::ostringstream out;
  out << typeid(view).name();
  if (const auto* control = dynamic_cast<const Engine::cControl*>(&view)) {
    out << " at " << control->getPosition().x << "," << control->getPosition().y << " size " << control->getSize().x
        << "x" << control->getSize().y << " depth " << control->getDeep();
  }
  if (const auto* text = dynamic_cast<const Engine::cText*>(&view)) out << " \"" << Engine::toNarrow(text->getText()) << "\"";
  return out.str();
}

void WholeGame::lookAtScreen(const std::string& name) {
  std::vector<std::string>& faults = screenFaults[name];
  // Every such draw is a white box, down to the toolkit's default size of one
  // point: a stray dot under a tooltip's title.
  for (const Engine::cView* view : Engine::cLogic::getInstance()->getUntexturedDraws()) {
    std::string chain = describe(*view);
    for (const Engine::cView* parent = view->getParent(); parent != nullptr; parent = parent->getParent()) {
      chain += " in " + describe(*parent);
    }
    faults.push_back("drawn without a texture: " + chain);
  }
  // Dialogs cover the screens under them on purpose; on a level nothing may
  // cover a text, elsewhere nothing may cover a text of the screen on top.
  const bool level = name.find("level") != std::string::npos;
  const Engine::cView* top = topScreen();
  const Engine::cVector2 screen(1024.0f, 768.0f);
  std::vector<const Engine::cControl*> shown;
  for (Engine::cView* view : Engine::getDrawSet()) {
    const auto* control = dynamic_cast<const Engine::cControl*>(view);
    if (control != nullptr && control->isVisible()) shown.push_back(control);
  }
  const auto glyphs = [](const Engine::cText& text) {
    if (text.isMultiSprites()) return const_cast<Engine::cText&>(text).getMultiSprites().size();
    size_t drawn = 0;
    for (const Engine::cCaret* glyph : text.getGlyphChildren()) drawn += glyph->isVisible() ? 1 : 0;
    return drawn;
  };
  for (const Engine::cControl* control : shown) {
    if (const auto* multi = dynamic_cast<const Engine::cMultiText*>(control)) {
      size_t drawn = 0;
      for (const Engine::cText* line : multi->getLines()) drawn += line->isVisible() ? glyphs(*line) : 0;
      if (!multi->getText().empty() && drawn == 0) faults.push_back("a text box that draws none of its text: " +
                                                                   Engine::toNarrow(multi->getText()));
      continue;
    }
    const auto* text = dynamic_cast<const Engine::cText*>(control);
    if (text == nullptr || text->getText().find_first_not_of(L" ") == std::wstring::npos) continue;
    if (dynamic_cast<const Engine::cMultiText*>(text->getParent()) == nullptr && glyphs(*text) == 0) {
      faults.push_back("draws no glyph: " + describe(*text));
    }
    const Engine::cVector2 at = text->getPosition();
    if (at.x < 0 || at.y < 0 || at.x > screen.x || at.y > screen.y) faults.push_back("off the screen: " + describe(*text));
    // Covered: a textured, opaque control drawn after the text over its centre.
    const bool onTop = level || (top != nullptr && rootOf(text) == top);
    for (const Engine::cControl* other : onTop ? shown : std::vector<const Engine::cControl*>()) {
      if (other->getDeep() <= text->getDeep() || !other->getFrame() || other->getAlpha() < 1.0f) continue;
      if (dynamic_cast<const Engine::cText*>(other) != nullptr || dynamic_cast<const Engine::cCaret*>(other)) continue;
      const Engine::cVector2 half = other->getSize() * 0.5f;
      const Engine::cVector2 p = other->getPosition();
      if (at.x > p.x - half.x && at.x < p.x + half.x && at.y > p.y - half.y && at.y < p.y + half.y) {
        faults.push_back("covered: " + describe(*text) + " under " + describe(*other));
        break;
      }
    }
  }
  lookAtProductionBar(name);
  // The HUD: one slot per goal category of the level, each with its picture and its description.
  const cStatusPanel* panel = ::getStatusPanel();
  if (panel == nullptr || !panel->isVisible() || getGame() == nullptr) return;
  lookAtTimeBar(name, *panel);
  std::set<std::string> categories;
  for (const Aim& aim : getGame()->getAims()) categories.insert(aim.GoalCategory);
  if (panel->getSlotCategories() != std::vector<std::string>(categories.begin(), categories.end())) {
    faults.push_back("the HUD's slots do not show the level's goal categories");
  }
  for (size_t i = 0; i < panel->getSlotCategories().size(); ++i) {
    const std::string& category = panel->getSlotCategories()[i];
    const Engine::cForm* slot = panel->getAimSlots().at(i);
    const auto* button = dynamic_cast<const Engine::cControl*>(slot->findSubView(L"AimButton"));
    const auto* desc = dynamic_cast<const Engine::cMultiText*>(slot->findSubView(L"Desc"));
    const auto picture = panel->getGoalPictures().find(category);
    const bool pictured = button != nullptr && button->isVisible() && button->getFrame() &&
                          picture != panel->getGoalPictures().end() &&
                          button->getFrame() == Engine::cPictureContent::findFrames(picture->second).front();
    if (!pictured) faults.push_back("goal slot " + category + " does not show its category's picture");
    bool described = desc != nullptr && desc->isVisible() && !desc->getText().empty() &&
                     desc->getText() == panel->getGoalCategories().at(category);
    size_t lines = 0;
    for (const Engine::cText* line : desc != nullptr ? desc->getLines() : std::vector<Engine::cText*>()) {
      lines += line->isVisible() && !line->getText().empty() ? 1 : 0;
    }
    if (!described || lines == 0) faults.push_back("goal slot " + category + " does not show its description");
  }
}

void WholeGame::lookAtTimeBar(const std::string& name, const cStatusPanel& panel) {
  const auto* bar = dynamic_cast<const Engine::cProgressFloat*>(panel.findSubView(L"TimeProgress"));
  const Engine::cControl* gold = panel.findSubView(L"PerfectGoldPicture");
  if (bar == nullptr || gold == nullptr || !bar->isVisible() || !gold->isVisible()) return;
  // The bar's lowest rows are its stripe whatever the picture's height; the
  // stripe's fill shrinks from the left (the time still left to silver). Ten
  // points either side of the gold marker, clear of a thin pole, the stripe
  // must read as it does between the fill's left end and the marker's badge.
  const Engine::cVector2 at = bar->getPosition();
  const Engine::cVector2 size = bar->getSize();
  const float fillLeft = at.x - size.x / 2 + size.x * (1.0f - bar->getValue() / bar->getMaxValue());
  const float badgeLeft = gold->getPosition().x - gold->getSize().x / 2;
  const int y = static_cast<int>(at.y + size.y / 2 - 3);
  // Late in the gold time the fill has passed the marker: nothing to compare with.
  if (badgeLeft - fillLeft < 16.0f) return;
  const int refX = static_cast<int>((fillLeft + badgeLeft) / 2);
  for (const int dx : {-10, 10}) {
    sameColours[name].push_back({static_cast<int>(gold->getPosition().x) + dx, y, refX, y,
                                 "the time bar beside the gold marker"});
  }
}

void WholeGame::lookAtProductionBar(const std::string& name) {
  Game* game = getGame();
  if (game == nullptr || !game->getController().getAutoProgressItem()) return;
  const cUnitProgress* bar = game->getController().getAutoProgressItem()->getProgressBar();
  if (bar == nullptr || !bar->isVisible()) return;
  // Alone on the field, the bar says what it counts by the caption its
  // background carries to its left: room for it, and a light caption there.
  const Engine::cPicture& back = bar->getSubstrate();
  const float barLeft = bar->getPosition().x - bar->getSize().x / 2;
  const float backLeft = back.getPosition().x - back.getSize().x / 2;
  if (!back.isVisible() || !back.getFrame() || barLeft - backLeft < 40.0f) {
    screenFaults[name].push_back("the production bar has no caption beside it: " + describe(*bar) +
                                 ", its background " + describe(back));
    return;
  }
  const float half = back.getSize().y / 2;
  lightAreas[name].push_back({static_cast<int>(backLeft), static_cast<int>(back.getPosition().y - half),
                              static_cast<int>(barLeft), static_cast<int>(back.getPosition().y + half),
                              "the production bar's caption"});
}

void WholeGame::startTheGame(CGameEngine& engine) {
  Engine::cApplication::Backends backends;
  backends.clock = &clock;
  // The program's name claims the single instance: another copy of this test
  // binary running beside this one (by hand) would end this one at once, with
  // exit code 0. The process id keeps the name its own.
  backends.executablePath = host::exePath() + "-" + std::to_string(getpid());
  std::atexit([] {
    if (!finishedRun) std::_Exit(1);
  });
  engine.init(0, L"", std::move(backends));
  ASSERT_NE(engine.getApplication(), nullptr);
  ASSERT_NE(engine.getApplication()->getWindow(), nullptr);
  injector = std::make_unique<host::SdlEventInjector>(*engine.getApplication()->getWindow());
  ASSERT_TRUE(injector->windowEvent(host::SdlEventInjector::WindowEvent::FocusGained));
  attach(*injector);
}

void WholeGame::runTheSteps(CGameEngine& engine) {
  Engine::cLogic::getInstance()->setFrameCallback([this, &engine] {
    engine.update();
    next();
  });
  engine.getApplication()->run();
  finishedRun = true;
  std::string path;
  for (const std::string& name : reached()) path += name + "; ";
  EXPECT_TRUE(failed.empty()) << "stuck at \"" << failed << "\" in frame " << frame << " after " << path;
  EXPECT_EQ(stepIndex(), stepCount()) << path;
}

void WholeGame::keepPictures(size_t count) {
  const std::filesystem::path folder = QM_PICTURE_DIR;
  std::filesystem::create_directories(folder);
  std::map<std::string, std::filesystem::path> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path())) {
    if (entry.path().extension() == ".jpg") found[entry.path().stem().string()] = entry.path();
  }
  EXPECT_EQ(pictures.size(), count);
  for (const std::string& name : pictures) {
    SCOPED_TRACE(name);
    for (const std::string& fault : screenFaults[name]) ADD_FAILURE() << fault;
    const auto file = found.find(name);
    ASSERT_NE(file, found.end()) << "no picture written";
    std::filesystem::copy_file(file->second, folder / (name + ".jpg"),
                               std::filesystem::copy_options::overwrite_existing);
  }
}

void WholeGame::checkPictures() {
  const std::filesystem::path folder = QM_PICTURE_DIR;
  std::filesystem::create_directories(folder);
  std::cout << "pictures of every screen: " << folder.string() << std::endl;
  std::map<std::string, std::filesystem::path> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path())) {
    if (entry.path().extension() == ".jpg") found[entry.path().stem().string()] = entry.path();
  }
  const std::map<std::string, std::vector<PixelCheck>> checks = {
      {"01_logo_card", {{790, 145, 0x746F5C}}},                             // the moon, fading in
      {"02_first_user", {{300, 450, 0xA9936C}, {914, 85, 0xECDFBC}}},       // the dialog's frame, the moon
      {"03_main_menu", {{450, 380, 0x5B170A}, {914, 85, 0xECDFBC}}},        // Play's rim, the moon
      {"04_options", {{300, 250, 0x4D5E72}, {600, 341, 0x4CAD4C}}},         // the panel, the sound bar
      {"05_credits", {{300, 250, 0xEBDDBA}}},                               // the parchment
      {"06_exit_question", {{360, 310, 0xFBD374}, {600, 400, 0x374455}}},   // the face, the panel
      {"07_map", {{300, 200, 0xC2DCF3}, {495, 36, 0xEBDBB8}}},              // the sky, the shelf's board
      {"08_start_question", {{315, 335, 0x79A8DC}, {600, 480, 0x2C3A47}}},  // the question mark, the panel
      {"09_load_screen", {{700, 530, 0x6C4A2F}, {400, 430, 0x334051}}},     // the house, the panel
      {"10_briefing", {{800, 300, 0x70A84F}, {900, 660, 0x5F9645}}},        // level 0's field
      {"11_level0_tooltip", {{520, 320, 0x344154}, {800, 600, 0x629946}}},  // the coins' tooltip, the field
      {"12_level0_pointer_tip", {{300, 340, 0xEDE5D0}, {575, 385, 0xFF9822}}},  // the panel, its arrow
      {"13_game_menu", {{380, 250, 0xEEE1BE}}},                             // the menu's parchment
      {"14_finish_panel", {{324, 708, 0xF2C230}, {284, 708, 0x344755}}},    // the gold medal, the panel
      {"15_map_after_win", {{225, 470, 0xEBD659}, {300, 200, 0xC2DCF3}}},   // node 0's gold star, the sky
      {"16_continue_question", {{600, 480, 0x2C3A47}}},                     // the panel
      {"17_modal_tip", {{200, 220, 0xEDE5D0}, {528, 740, 0x3C78B4}}},       // the tip's panel, the river's foot
      // The right reporter's eyes, open before the first blink.
      {"25_level1_second_briefing", {{934, 646, 0x202020}, {954, 646, 0x202020}}},
      {"26_level4_briefing", {{934, 646, 0x202020}, {954, 646, 0x202020}}},
  };
  EXPECT_EQ(pictures.size(), 26u);
  // The level's first pictures come early in the gold time: the time bar is looked at on both levels.
  EXPECT_FALSE(sameColours["11_level0_tooltip"].empty());
  EXPECT_FALSE(sameColours["19_level1_no_way"].empty());
  for (const std::string& name : pictures) {
    SCOPED_TRACE(name);
    for (const std::string& fault : screenFaults[name]) ADD_FAILURE() << fault;
    const auto file = found.find(name);
    ASSERT_NE(file, found.end()) << "no picture written";
    std::filesystem::copy_file(file->second, folder / (name + ".jpg"),
                               std::filesystem::copy_options::overwrite_existing);
    std::ifstream in(file->second, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const test::DecodedJpeg picture = test::decodeJpeg(bytes);
    ASSERT_TRUE(picture.ok) << picture.error;
    EXPECT_EQ(picture.width, 1024);
    EXPECT_EQ(picture.height, 768);
    // Not black: most of a coarse grid shows something.
    int lit = 0, samples = 0;
    for (int y = 16; y < picture.height; y += 32) {
      for (int x = 16; x < picture.width; x += 32) {
        ++samples;
        if (!test::closeColour(picture.at(x, y), 0x000000, 24)) ++lit;
      }
    }
    EXPECT_GT(lit, samples / 2) << lit << " of " << samples << " points lit";
    for (const SameColour& check : sameColours[name]) {
      EXPECT_TRUE(test::closeColour(picture.at(check.x, check.y), picture.at(check.refX, check.refY), 40))
          << check.what << ": at " << check.x << "," << check.y << " " << std::hex << picture.at(check.x, check.y)
          << ", at " << std::dec << check.refX << "," << check.refY << " " << std::hex
          << picture.at(check.refX, check.refY);
    }
    for (const SameColour& check : otherColours[name]) {
      EXPECT_FALSE(test::closeColour(picture.at(check.x, check.y), picture.at(check.refX, check.refY), 40))
          << check.what << ": at " << check.x << "," << check.y << " " << std::hex << picture.at(check.x, check.y)
          << ", as at " << std::dec << check.refX << "," << check.refY;
    }
    for (const LightArea& area : lightAreas[name]) {
      bool light = false;
      for (int y = area.top; y < area.bottom && !light; ++y) {
        for (int x = area.left; x < area.right && !light; ++x) {
          const uint32_t c = picture.at(x, y);
          light = (c >> 16 & 0xFF) > 200 && (c >> 8 & 0xFF) > 200 && (c & 0xFF) > 200;
        }
      }
      EXPECT_TRUE(light) << area.what << ": nothing light in " << area.left << "," << area.top << " to "
                         << area.right << "," << area.bottom;
    }
    const auto known = checks.find(name);
    if (known == checks.end()) continue;
    for (const PixelCheck& check : known->second) {
      EXPECT_TRUE(test::closeColour(picture.at(check.x, check.y), check.colour, 40))
          << "at " << check.x << "," << check.y << ": " << std::hex << picture.at(check.x, check.y) << " not "
          << check.colour;
    }
  }
}

namespace {

UnitPtr firstOfType(const wchar_t* type) {
  const auto range = getGame()->getUnitsByType().equal_range(getGameConfig().getUnitTypeId(type));
  return range.first != range.second ? range.first->second : UnitPtr();
}

// Where a click on a unit, or on its upgrade arrow, lands; none while not shown.
std::optional<FrameScriptPoint> pointOf(const UnitPtr& unit, bool upgrade) {
  const cUnitView* view = unit ? unit->getView() : nullptr;
  if (view == nullptr || !view->isVisible()) return std::nullopt;
  const Engine::cControl* target = view;
  if (upgrade) target = view->getUpgradeButton();
  if (target == nullptr || !target->isVisible()) return std::nullopt;
  return FrameScriptPoint(static_cast<int>(target->getPosition().x), static_cast<int>(target->getPosition().y));
}

} // namespace

void WholeGame::playPageTwoLevel(PageTwoRun& run, const std::function<bool()>& yes,
                                 const std::function<bool()>& passBriefing) {
  step("main menu, Play with page 1 won", 600, [this] {
    // Page 1's last three levels won with gold, as a player who came this far.
    for (int level = 1; level <= 3; ++level) Engine::cProfiles::setProp<int>(L"Level" + std::to_wstring(level), 0);
    click("main.play");
    return true;
  });
  step("continue question, No", 600, [this] {
    using Question = CDialogState<cYesNoPanel>;
    if (!top(Question::instance()) || !Question::instance()->getDialog()->isVisible()) return false;
    click("yes_no.no");
    return true;
  });
  step("map, the arrow to page 2", 600, onMap("map.next"));
  step("map, page 2 and its first stone", 600, [this, &run] {
    const cMap* map = CMapState::instance()->getMap();
    if (map == nullptr || map->isTransitioning() || map->getPage() != 1) return false;
    run.arrowOpen = true;
    const auto& nodes = map->getNodes(1);
    run.pageShown = !nodes.empty() && nodes[0]->isOpen() && nodes[0]->isVisible();
    picture("20_map_page2", 60);
    click("map.node4");
    click("map.play");
    return true;
  });
  step("start question for level 4, Yes", 600, yes);
  openBriefing("level 4 briefing", "26_level4_briefing", run.briefing);
  step("level 4 briefing passed", 60 * 120, passBriefing);
  // The level's efficient play, by clicks on what the field shows: each order
  // once its condition holds, given again a little later if a click was refused.
  struct Order {
    const char* name;
    const wchar_t* type;
    bool upgrade;
    std::function<bool()> ready;
  };
  const auto level = [](const wchar_t* type, int atLeast) {
    return [type, atLeast] {
      const UnitPtr unit = firstOfType(type);
      return unit && unit->getLevel() >= atLeast;
    };
  };
  const auto idle = [](const wchar_t* type) {
    return [type] {
      const UnitPtr unit = firstOfType(type);
      return unit && unit->getState() == USTATE_IDLE && !unit->isReserved();
    };
  };
  const int steel = getGameConfig().getResourceNames().getId(L"Steel");
  const auto orders = std::make_shared<std::vector<Order>>(std::vector<Order>{
      {"raise the base", L"Base", true, idle(L"Base")},
      {"build the mill", L"Mill", false, level(L"Base", 1)},
      {"collect the steel", L"Steel", false, idle(L"Steel")},
      {"clear the rocks", L"Rocks", false, [] { return getGame()->getController().getGoals().empty(); }},
      {"collect the cement", L"Mill", false, [] {
         const UnitPtr mill = firstOfType(L"Mill");
         return mill && !mill->getAttaches().empty() && !mill->isReserved();
       }},
      {"raise the mill", L"Mill", true, [steel, idle, level] {
         return level(L"Mill", 1)() && idle(L"Mill")() && getGame()->getStock().getAmount(steel) >= 5;
       }},
  });
  const auto given = std::make_shared<size_t>(0);
  const auto taken = [] {
    return std::make_tuple(getGame()->getController().getGoals().size(), getGame()->getStock().getAmounts());
  };
  const auto before = std::make_shared<decltype(taken())>();
  const auto waited = std::make_shared<int>(0);
  playStep("level 4 played to its finish", 60 * 90, [this, &run, orders, given, before, waited, taken] {
    // The level's clock runs four times as fast: the run checks what the
    // level shows, not how long it takes.
    Engine::cTimer::getInstance()->setTimeScale(4.0f);
    run.ordersGiven = static_cast<int>(*given);
    if (finishShown()) return true;
    if (!top(&CPlayState::instance()) || getGame() == nullptr || *given >= orders->size()) return false;
    const Order& order = (*orders)[*given];
    if (*waited > 0) {
      // The click took when the goals or the stock changed; a refused one (a
      // hero still on its way) is made again once the wait is over.
      if (taken() != *before) {
        ++*given;
        *waited = 0;
      } else {
        --*waited;
      }
      return false;
    }
    if (!order.ready()) return false;
    const auto point = pointOf(firstOfType(order.type), order.upgrade);
    if (!point) return false;
    *before = taken();
    *waited = 30;
    click(*point);
    return false;
  });
  step("level 4's finish panel beside its field", 600, [this, &run] {
    Engine::cTimer::getInstance()->setTimeScale(1.0f);
    const auto panel = CDialogState<cLevelFinishPanel>::instance()->getDialog();
    const UnitPtr mill = firstOfType(L"Mill");
    run.finished = panel && panel->isVisible();
    if (!run.finished || !mill || mill->getView() == nullptr) return true;
    run.millLevel = mill->getLevel();
    const Engine::cVector2 at = mill->getView()->getPosition();
    const Engine::cVector2 p = panel->getPosition(), half = panel->getSize() * 0.5f;
    run.millBeside = !(at.x > p.x - half.x - 24 && at.x < p.x + half.x + 24 && at.y > p.y - half.y - 24 &&
                       at.y < p.y + half.y + 24);
    const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
    const int panelX = static_cast<int>(p.x - half.x + 12), panelY = static_cast<int>(p.y);
    otherColours["21_level4_finish"] = {
        {x, y, panelX, panelY, "the raised mill drawn, not the finish panel over it"},
        {x, y, x, y - 64, "the raised mill drawn, not the field where it stands"}};
    picture("21_level4_finish", 30);
    click("level_finish.ok");
    return true;
  });
  step("map after level 4, Main menu", 600, onMap("map.main_menu"));
}

void WholeGame::openBriefing(const std::string& name, const std::string& pictureName, BriefingOpening& opening) {
  step(name, 600, [&opening] {
    if (getGame() == nullptr || !briefingShown()) return false;
    const cBriefing* view = BriefState::instance()->getView();
    opening.label = Engine::toNarrow(view->getFwdButton()->getLabel().getText());
    opening.waiting = view->isWaiting();
    for (const BriefAction& action : view->actions()) {
      if (action.type != BriefAction::SPEECH) continue;
      opening.ownSentence = Engine::toNarrow(action.text);
      break;
    }
    return true;
  });
  step(name + ", its first sentence", 600, [this, pictureName, &opening] {
    if (!briefingShown()) return true;  // over before any sentence showed
    const cBriefing* view = BriefState::instance()->getView();
    const cBriefingText* text = view->getBubleUp()->isVisible()     ? view->getTextUp()
                                : view->getBubleDown()->isVisible() ? view->getTextDown()
                                                                    : nullptr;
    if (text == nullptr || text->getText().empty()) return false;
    if (opening.sentence.empty()) opening.sentence = Engine::toNarrow(text->getText());
    // Pictured once its first letters show: a little under a second in, and
    // before the reporter's first blink (1.5 s in; a frame counts 0.1 s at most),
    // so the eyes stand open in the picture.
    size_t shown = 0;
    for (const Engine::cText* line : text->getLines()) shown += line->getText().size();
    if (shown < 3) return false;
    picture(pictureName, 3);
    return true;
  });
}

void WholeGame::expectBriefingOpening(const BriefingOpening& opening) {
  EXPECT_EQ(opening.label, "Skip") << "until the briefing is over";
  EXPECT_FALSE(opening.waiting) << "no key asked for before anything was said";
  EXPECT_FALSE(opening.ownSentence.empty());
  EXPECT_EQ(opening.sentence, opening.ownSentence) << "the briefing opens on its own first sentence";
}

void WholeGame::expectPageTwoRun(const PageTwoRun& run) {
  EXPECT_TRUE(run.arrowOpen) << "the arrow to page 2 with page 1 won";
  EXPECT_TRUE(run.pageShown) << "page 2 with its first stone open";
  EXPECT_EQ(run.ordersGiven, 6) << "level 4's orders given by clicks";
  EXPECT_TRUE(run.finished) << "level 4 won";
  EXPECT_EQ(run.millLevel, 2) << "the mill raised";
  EXPECT_TRUE(run.millBeside) << "the raised mill stands clear of the finish panel";
  SCOPED_TRACE("level 4's briefing, the third of the run");
  expectBriefingOpening(run.briefing);
}

TEST_F(WholeGame, SerialPlayedByItsInputFromTheIntroToTheExit) {
  QM_REQUIRE_DISPLAY();
  CGameEngine& engine = CGameEngine::instance();
  startTheGame(engine);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(outside.ready()) << outside.why();
  const size_t errorsBefore = test::errorLogText().size();
  Engine::cProfiles::setProp<int>(L"CurrentLevel", 0);
  engine.setLevelPath(std::wstring());
  engine.setContinueGame(false);
  engine.changeState(CIntroState::instance());

  // One stroke per logo card once it shows; the third ends the intro.
  for (int card = 1; card <= 3; ++card) {
    step("logo card " + std::to_string(card), 600, [this, card] {
      const auto& logo = CIntroState::instance()->getLogo();
      if (!logo || logo->getStage() != card) return false;
      if (card == 1) picture("01_logo_card", 60);
      stroke(host::hid::Space);
      return true;
    });
  }
  step("first-user dialog", 600, [this] {
    if (!top(CDialogState<cFirstUser>::instance())) return false;
    auto dialog = CDialogState<cFirstUser>::instance()->getDialog();
    if (!dialog || !dialog->isVisible()) return false;
    picture("02_first_user");
    // A space from hurrying the cards along, and one after: the player is
    // stored, listed and greeted by the name alone.
    later([this] { injector->text(" " + host::wideToUtf8(kName) + " "); });
    idle(1);
    stroke(host::hid::Return);
    return true;
  });
  const auto mainMenuReady = [] {
    if (!top(CMainMenuState::instance())) return false;
    const auto& screen = CMainMenuState::instance()->getMainScreen();
    return screen && screen->isVisible() && screen->getPlayButton().isEnabled();
  };
  bool nameOnMainScreen = false, nameInList = false;
  step("main menu, change of player", 600, [this, mainMenuReady, &nameOnMainScreen] {
    if (!mainMenuReady()) return false;
    picture("03_main_menu", 150);
    nameOnMainScreen = showsInFull(CMainMenuState::instance()->getMainScreen()->getUserNameText(), kName);
    click("main.change_user");
    return true;
  });
  using PlayersState = CDialogState<cSelectProfileWrapper>;
  step("players, listed and closed by Escape", 600, [this, &nameInList] {
    if (!top(PlayersState::instance()) || !PlayersState::instance()->getDialog()->isVisible()) return false;
    Engine::cListBox& list = *PlayersState::instance()->getDialog()->getUserList();
    nameInList = list.getItemCount() == 1 && showsInFull(list.getItem(0)->getLabel(), kName);
    picture("18_players");
    stroke(host::hid::Escape);
    return true;
  });
  step("main menu, Options", 600, [this, mainMenuReady] {
    if (!mainMenuReady()) return false;
    click("main.options");
    return true;
  });
  using OptionsState = CDialogState<cOptions>;
  float sliderAfter = -1.0f, sliderBefore = -1.0f;
  step("options, sound slider moved", 600, [this, &sliderBefore] {
    if (!top(OptionsState::instance()) || !OptionsState::instance()->getDialog()->isVisible()) return false;
    picture("04_options");
    // The thumb is what drags (the track takes no press of its own); it sits
    // where the current volume puts it on the track of ".positions".
    const Engine::cScrollBox& slider = OptionsState::instance()->getDialog()->getSoundSlider();
    sliderBefore = slider.getValue();
    const std::pair<int, int> point(static_cast<int>(slider.getSlider()->getPosition().x), points.at("options.sound").second);
    later([this, point] { injector->mouseMove(point.first, point.second); });
    idle(2);
    later([this] { injector->mouseButton(1, true); });
    idle(2);
    later([this, point] { injector->mouseMove(point.first - 80, point.second); });
    idle(2);
    later([this] { injector->mouseButton(1, false); });
    idle(2);
    return true;
  });
  step("options closed by Escape", 600, [this, &sliderAfter] {
    if (!top(OptionsState::instance())) return false;
    sliderAfter = OptionsState::instance()->getDialog()->getSoundSlider().getValue();
    stroke(host::hid::Escape);
    return true;
  });
  step("main menu, Credits", 600, [this, mainMenuReady] {
    if (!mainMenuReady()) return false;
    click("main.credits");
    return true;
  });
  using CreditsState = CDialogState<cCredits>;
  step("credits, Return", 600, [this] {
    if (!top(CreditsState::instance()) || !CreditsState::instance()->getDialog()->isVisible()) return false;
    picture("05_credits");
    clickFromOutside("credits.return");
    return true;
  });
  step("main menu, Play", 600, [this, mainMenuReady] {
    if (!mainMenuReady()) return false;
    click("main.play");
    return true;
  });
  step("map, node 0 chosen", 600, [this] {
    const cMap* map = CMapState::instance()->getMap();
    if (!top(CMapState::instance()) || map == nullptr || !map->isIdle()) return false;
    picture("07_map", 150);
    click("map.node0");
    return true;
  });
  const std::function<bool()> yes = [this] {
    using Question = CDialogState<cYesNoPanel>;
    if (!top(Question::instance()) || !Question::instance()->getDialog()->isVisible()) return false;
    click("yes_no.yes");
    return true;
  };
  step("start question, Yes", 600, [this, yes] {
    using Question = CDialogState<cYesNoPanel>;
    if (!top(Question::instance()) || !Question::instance()->getDialog()->isVisible()) return false;
    picture("08_start_question");
    return yes();
  });
  bool loadScreenSeen = false;
  step("load screen", 600, [this, &loadScreenSeen] {
    if (!top(&CPlayState::instance()) || getGame() != nullptr) return false;
    loadScreenSeen = true;
    picture("09_load_screen", 0);
    return true;
  });
  step("briefing", 600, [this] {
    if (getGame() == nullptr || !briefingShown()) return false;
    picture("10_briefing", 120);
    return true;
  });
  const std::function<bool()> passBriefing = [this] {
    if (!briefingShown()) return true;
    const cBriefing* view = BriefState::instance()->getView();
    if (view->isWaiting() || view->isFinished()) stroke(host::hid::Space);
    return false;
  };
  step("briefing passed by keys", 60 * 120, passBriefing);
  playStep("HUD", 600, [] { return ::getStatusPanel() != nullptr && ::getStatusPanel()->isVisible(); });
  step("coins pressed and held", 60, [this] {
    moveTo("level0.coins");
    later([this] { injector->mouseButton(1, true); });
    picture("11_level0_tooltip", 10);
    later([this] { injector->mouseButton(1, false); });
    idle(2);
    return true;
  });
  CounterTip coinCounter;
  holdCounter(L"Money", "24_level0_counter_tooltip", coinCounter);
  BaseRaise baseRaise;
  raiseBaseWithoutStock(baseRaise);
  playStep("coins in the stock", 60 * 30, [] { return getGame()->getStock().getAmount(0) >= 20; });
  // The coins' label flies for about a second; their tooltip went with the release.
  float coinsAt = -1.0f;
  int labelsAfterFlight = -1, tooltipsAfterRelease = -1;
  step("labels and tooltips gone after their life", 60 * 20, [&] {
    if (coinsAt < 0.0f) coinsAt = getGame()->getElapsed();
    if (getGame()->getElapsed() < coinsAt + 2.5f) return false;
    labelsAfterFlight = liveLabels();
    tooltipsAfterRelease = tooltipsUp();
    return true;
  });
  step("pointer tip on the rocks", 60 * 10, [] {
    const boost::shared_ptr<cUnit> unit = cTutorial::instance().getTipUnit();
    return unit != nullptr;
  });
  step("rocks clicked", 60, [this] {
    picture("12_level0_pointer_tip");
    click("level0.rocks");
    return true;
  });
  int medal = -1;
  playStep("level won", 60 * 60, [&medal] {
    if (!finishShown()) return false;
    medal = ::getStatusPanel()->getMedal();
    return true;
  });
  step("finish panel OK", 600, [this] {
    picture("14_finish_panel");
    click("level_finish.ok");
    return true;
  });
  bool nodeZeroGold = false, nodeOneOpen = false;
  std::string shelfWon, shelfMedals, shelfPage;
  int levelZero = -2, currentLevel = -2, selectedLevel = -2;
  bool gameFinishedStored = true;
  bool saveSettings = false;
  unsigned storedVolume = 1000;
  step("map after the level", 600, [&] {
    const cMap* map = CMapState::instance()->getMap();
    if (!top(CMapState::instance()) || map == nullptr || !map->isIdle()) return false;
    const auto& nodes = map->getNodes(0);
    nodeZeroGold = nodes.size() == 4 && nodes[0]->isCompleted() && nodes[0]->getResult() == 0;
    nodeOneOpen = nodes.size() == 4 && nodes[1]->isOpen();
    const auto shelfText = [map](const wchar_t* tag) {
      const auto* text = dynamic_cast<const Engine::cText*>(map->findSubView(tag));
      return text != nullptr && text->isVisible() ? Engine::toNarrow(text->getText()) : std::string("not shown");
    };
    shelfWon = shelfText(L"LevelsWon");
    shelfMedals = shelfText(L"Medals");
    shelfPage = shelfText(L"PageNumber");
    levelZero = Engine::cProfiles::getProp<int>(L"Level0");
    currentLevel = Engine::cProfiles::getProp<int>(L"CurrentLevel");
    selectedLevel = Engine::cProfiles::getProp<int>(L"CurrentSelectedLevel");
    int finished = 0;
    gameFinishedStored = Engine::cProfiles::tryGetProp<int>(L"GameFinished", finished);
    saveSettings = Engine::cProfiles::getProp<bool>(L"SaveSettings");
    storedVolume = Engine::cProfiles::getProp<unsigned>(L"SoundVolume");
    picture("15_map_after_win");
    return true;
  });

  // Level 1 started, left for the map, continued from its save, left for the
  // main menu; then the program's own exit.
  step("map, node 1 chosen", 600, [this] {
    click("map.node1");
    return true;
  });
  step("start question for level 1, Yes", 600, yes);
  BriefingOpening levelOneBriefing;
  openBriefing("level 1 briefing", "25_level1_second_briefing", levelOneBriefing);
  step("level 1 briefing passed", 60 * 120, passBriefing);
  bool modalTipOnLevelOne = false;
  step("level 1 played a few seconds", 60 * 60, [this, &modalTipOnLevelOne] {
    if (modalTipShown()) {
      if (!modalTipOnLevelOne) {
        picture("17_modal_tip");
      }
      modalTipOnLevelOne = true;
      closeModalTip();
      return false;
    }
    return top(&CPlayState::instance()) && getGame() != nullptr && getGame()->getElapsed() >= 3.0f;
  });
  // The mill before the bridge: the refused order's tip says why, and goes by itself.
  float refusedAt = -1.0f;
  int tooltipsAfterRefusal = -1;
  bool refusalShown = false;
  step("mill clicked before the bridge", 600, [this, &refusedAt] {
    click("level1.mill");
    later([&refusedAt] { refusedAt = getGame()->getElapsed(); });
    return true;
  });
  playStep("the refusal shown", 60, [this, &refusalShown] {
    refusalShown = TooltipManager::instance()->getTip(TooltipManager::NoWayTip)->isVisible();
    if (refusalShown) picture("19_level1_no_way", 10);
    return refusalShown;
  });
  playStep("the refusal gone after its life", 60 * 20, [&] {
    if (getGame()->getElapsed() < refusedAt + TooltipManager::PROBLEM_TIP_LIFE + 1.0f) return false;
    tooltipsAfterRefusal = tooltipsUp();
    return true;
  });
  const auto gameMenu = [this](const std::string& button) {
    return [this, button] {
      using MenuState = CDialogState<cGameMenu>;
      if (top(&CPlayState::instance())) {
        stroke(host::hid::Escape);
        return false;
      }
      if (!top(MenuState::instance()) || !MenuState::instance()->getDialog()->isVisible()) return false;
      if (button == "map") picture("13_game_menu");
      click("game_menu." + button);
      return true;
    };
  };
  step("in-game menu, Map", 600, gameMenu("map"));
  step("leave question, Yes", 600, yes);
  bool savedAfterLeaving = false;
  std::vector<uint8_t> firstSave, secondSave;
  step("map after leaving level 1, node 1 chosen", 600, [this, &savedAfterLeaving, &firstSave] {
    const cMap* map = CMapState::instance()->getMap();
    if (!top(CMapState::instance()) || map == nullptr || !map->isIdle()) return false;
    savedAfterLeaving = getGameConfig().savedGameExists() && getGameConfig().getSavedLevel() == 1;
    firstSave = saveBytes();
    click("map.node1");
    return true;
  });
  bool continueAsked = false;
  step("continue question, Yes", 600, [this, &continueAsked, yes] {
    using Question = CDialogState<cYesNoPanel>;
    if (!top(Question::instance()) || !Question::instance()->getDialog()->isVisible()) return false;
    continueAsked = CMapState::instance()->getMap() != nullptr &&
                    Question::instance()->getDialog()->getText().getText() ==
                        CMapState::instance()->getMap()->continueQuestionFor(1);
    picture("16_continue_question");
    return yes();
  });
  bool briefingOnResume = false;
  float resumedAt = -1.0f;
  step("level 1 resumed", 600, [&resumedAt] {
    if (getGame() == nullptr || !top(&CPlayState::instance())) return false;
    resumedAt = getGame()->getElapsed();
    return true;
  });
  step("level 1 runs on", 600, [&briefingOnResume] {
    briefingOnResume = briefingOnResume || briefingShown();
    return getGame() != nullptr && getGame()->getElapsed() >= 4.0f;
  });
  step("in-game menu, Main menu", 600, gameMenu("main_menu"));
  step("main menu question, Yes", 600, yes);
  bool savedAgain = false;
  step("main menu after leaving level 1", 600, [mainMenuReady, &savedAgain, &secondSave] {
    if (!mainMenuReady()) return false;
    savedAgain = getGameConfig().savedGameExists() && getGameConfig().getSavedLevel() == 1;
    secondSave = saveBytes();
    return true;
  });
  PageTwoRun pageTwo;
  playPageTwoLevel(pageTwo, yes, passBriefing);
  step("main menu, Exit", 600, [this, mainMenuReady] {
    if (!mainMenuReady()) return false;
    click("main.exit");
    return true;
  });
  step("exit question, Yes", 600, [this] {
    using ExitState = CDialogState<cYesNoExitPanel>;
    if (!top(ExitState::instance()) || !ExitState::instance()->getDialog()->isVisible()) return false;
    picture("06_exit_question");
    click("exit.yes");
    return true;
  });

  runTheSteps(engine);
  EXPECT_EQ(medal, 0) << "gold";
  EXPECT_TRUE(nodeZeroGold);
  // The shelf after one gold win of eight levels on two pages.
  EXPECT_EQ(shelfWon, "1 / 8");
  EXPECT_EQ(shelfMedals, "1 / 8");
  EXPECT_EQ(shelfPage, "1 / 2");
  EXPECT_TRUE(nodeOneOpen);
  EXPECT_EQ(levelZero, 0);
  EXPECT_EQ(currentLevel, 1);
  EXPECT_EQ(selectedLevel, 1);
  EXPECT_FALSE(gameFinishedStored);
  EXPECT_TRUE(saveSettings);
  // -1 until the run reaches the options; a negative float must not be cast to unsigned.
  EXPECT_GE(sliderAfter, 0.0f) << "the options were reached";
  if (sliderAfter >= 0.0f) {
    EXPECT_EQ(storedVolume, static_cast<unsigned>(sliderAfter));
  }
  EXPECT_LT(sliderAfter, sliderBefore) << "the drag moved the sound slider";
  EXPECT_TRUE(savedAfterLeaving);
  EXPECT_TRUE(continueAsked);
  EXPECT_GE(resumedAt, 3.0f) << "from the save";
  EXPECT_FALSE(briefingOnResume);
  {
    SCOPED_TRACE("level 1's briefing, the second of the run");
    expectBriefingOpening(levelOneBriefing);
  }
  EXPECT_TRUE(savedAgain);
  EXPECT_FALSE(firstSave.empty());
  EXPECT_NE(firstSave, secondSave) << "the second leave writes the save again";
  EXPECT_TRUE(loadScreenSeen);
  EXPECT_TRUE(modalTipOnLevelOne) << "the base's landing tip";
  EXPECT_TRUE(nameOnMainScreen) << "the main screen shows the name as typed, every letter drawn";
  EXPECT_TRUE(nameInList) << "the list of players shows the name, every letter drawn";
  EXPECT_TRUE(pointerFollowed) << "the pointer moved from outside the program";
  EXPECT_EQ(labelsAfterFlight, 0) << "flying labels outlive their flight";
  EXPECT_EQ(tooltipsAfterRelease, 0) << "a tooltip outlives its release";
  expectPageTwoRun(pageTwo);
  EXPECT_TRUE(refusalShown);
  EXPECT_EQ(tooltipsAfterRefusal, 0) << "a refused order's tip stays";
  checkBaseRaise(baseRaise);
  EXPECT_TRUE(coinCounter.shown) << "the coin counter's tooltip while it is held";
  EXPECT_EQ(Engine::toNarrow(coinCounter.title), "Coins") << "the counter's tooltip in the player's words";
  EXPECT_TRUE(coinCounter.titleOnScreen) << "the title draws at " << coinCounter.titleBox;
  std::string sequence;
  for (const std::string& name : states) sequence += name + "; ";
  EXPECT_EQ(sequence,
            "intro; first user; main menu; players; main menu; options; main menu; credits; main menu; map; question; play; briefing; "
            "play; finish panel; map; question; play; briefing; play; modal tip; play; game menu; question; map; "
            "question; play; game menu; question; main menu; question; map; question; play; briefing; play; modal tip; "
            "play; finish panel; map; main menu; exit question; main menu; ");
  engine.shutdown();
  // What the end leaves in the data home: the settings written, no error logged.
  bool settingsWritten = false;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path())) {
    const std::string name = entry.path().filename().string();
    if (name == "settings.xml") settingsWritten = true;
    if (name.rfind("error", 0) == 0) {
      EXPECT_EQ(entry.file_size(), 0u) << entry.path();
    }
  }
  EXPECT_TRUE(settingsWritten);
  // The store, closed at the end, keeps the name byte for byte (UTF-16LE).
  std::string profiles;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path())) {
    if (entry.path().filename() == "profiles.xml") {
      std::ifstream in(entry.path(), std::ios::binary);
      profiles.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }
  EXPECT_NE(profiles.find(host::wideToUtf16le(L"Name=\"" + kName + L"\"")), std::string::npos);
  EXPECT_NE(profiles.find(host::wideToUtf16le(L"NowPlaying=\"0\"")), std::string::npos);
  EXPECT_EQ(test::errorLogText().substr(errorsBefore), "");
  std::string untextured;
  for (const std::string& kind : untexturedKinds) untextured += kind + "; ";
  EXPECT_EQ(untextured, "") << "drawn without a texture (a white box or point) in some frame";
  checkPictures();
}

// --- tips that point where they speak ---------------------------------------

// Tips in the game's window, two levels played straight from the play state:
// on level 0 the answer to a refused click gives way to the pointer tip that
// follows it, and a refused raise of the base under that tip answers with the
// tip's arrow; on level 5 the base's landing tip points at the bonus it speaks of.
TEST_F(WholeGame, SerialTipsPointAtWhatTheySpeakOf) {
  // The engine and its window are the process's: the run above ends them.
  if (finishedRun) GTEST_SKIP() << "one game per process: ctest runs this test alone";
  QM_REQUIRE_DISPLAY();
  CGameEngine& engine = CGameEngine::instance();
  startTheGame(engine);
  if (HasFatalFailure()) return;
  const size_t errorsBefore = test::errorLogText().size();
  Engine::cProfiles::setProp<int>(L"CurrentLevel", 0);
  engine.setLevelPath(std::wstring());
  engine.setContinueGame(false);
  engine.changeState(&CPlayState::instance());

  const std::function<bool()> passBriefing = [this] {
    if (!briefingShown()) return true;
    const cBriefing* view = BriefState::instance()->getView();
    if (view->isWaiting() || view->isFinished()) stroke(host::hid::Space);
    return false;
  };
  const auto rectOf = [](const Engine::cControl& control) {
    const Engine::cVector2 p = control.getPosition(), half = control.getSize() * 0.5f;
    return Box{p.x - half.x, p.y - half.y, p.x + half.x, p.y + half.y};
  };
  const auto overlap = [](const Box& a, const Box& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
  };
  step("level 0 briefing", 600, [] { return getGame() != nullptr && briefingShown(); });
  step("level 0 briefing passed", 60 * 120, passBriefing);
  step("coins clicked", 600, [this] {
    if (::getStatusPanel() == nullptr || !::getStatusPanel()->isVisible()) return false;
    click("level0.coins");
    return true;
  });
  // The rocks clicked while the stock cannot pay them, until their pointer tip
  // comes: the last refusal's answer is still up then. A click the stock could
  // pay would order the rocks, and their tip would never come: such a press is
  // released off the rocks.
  const int money = getGameConfig().getResourceNames().getId(L"Money");
  bool refusalSeen = false;
  const auto sinceClick = std::make_shared<int>(0);
  bool refusalPictured = false;
  step("rocks refused until their pointer tip comes", 60 * 30,
       [this, money, sinceClick, &refusalSeen, &refusalPictured] {
    if (cTutorial::instance().getTipUnit()) return true;
    if (++*sinceClick < 40) return false;
    *sinceClick = 0;
    moveTo("level0.rocks");
    later([this] { injector->mouseButton(1, true); });
    later([this, money] {
      if (getGame()->getStock().getAmount(money) >= 20) injector->mouseMove(40, 700);
      injector->mouseButton(1, false);
    });
    idle(2);
    later([&refusalSeen] {
      refusalSeen = refusalSeen || TooltipManager::instance()->getTip(TooltipManager::NotEnoughTip)->isVisible();
    });
    // The first refusal's box as the player reads it.
    picture("tips0_level0_not_enough_box", 0, [&refusalPictured] {
      if (refusalPictured || !TooltipManager::instance()->getTip(TooltipManager::NotEnoughTip)->isVisible()) {
        return false;
      }
      return refusalPictured = true;
    });
    return false;
  });
  // Looked at as the tip comes, and in the picture once the coins' label has
  // flown (the last refusal's box would still be up then).
  std::string refusalBeside;  // the refusal's answer on the pointer tip, "" when apart
  const auto lookForRefusal = [&refusalBeside, rectOf, overlap] {
    const cTooltipView* box = TooltipManager::instance()->getTip(TooltipManager::NotEnoughTip);
    const cTutorTipView& tip = cTutorial::instance().getTipView();
    if (box->isVisible() && overlap(rectOf(*box), rectOf(tip))) {
      refusalBeside += "the not-enough box at " + rectOf(*box).text() + " on the tip at " + rectOf(tip).text() + "; ";
    }
  };
  step("the pointer tip alone", 60, [this, lookForRefusal] {
    idle(2);
    later(lookForRefusal);
    picture("tips1_level0_pointer_tip_after_a_refusal", 75);
    later(lookForRefusal);
    return true;
  });
  // Reading a counter orders nothing: its tip shows under the pointer tip.
  CounterTip counterUnderTip;
  holdCounter(L"Money", "tips1b_level0_counter_held_under_the_pointer_tip", counterUnderTip);
  // The base's raise, which the stock cannot pay, clicked under the tip.
  bool raiseAnsweredByTheTip = false;
  bool raiseRefusalBox = false;
  step("the base's raise clicked under the pointer tip", 600, [this, &raiseAnsweredByTheTip, &raiseRefusalBox] {
    const auto point = pointOf(getGame()->getBase(), true);
    if (!point) return false;
    click(*point);
    idle(5);
    later([&raiseAnsweredByTheTip, &raiseRefusalBox] {
      const cArrowHint* arrow = getGame()->getObstacleArrow();
      raiseAnsweredByTheTip = arrow->isVisible() && cTutorial::instance().getTipUnit() &&
                              arrow->getAnchor() == cTutorial::instance().getTipView().getPoint();
      raiseRefusalBox = TooltipManager::instance()->getTip(TooltipManager::NotEnoughTip)->isVisible();
    });
    picture("tips2_level0_raise_refused_under_the_pointer_tip", 0);
    return true;
  });
  // Level 3: the rocks across the brook clicked as the play begins, before
  // the ford is ordered: the brook's tip says what to do first, whole and on
  // the screen, apart from the refusal's box.
  step("level 3 started", 600, [] {
    Engine::cProfiles::setProp<int>(L"CurrentLevel", 3);
    CGameEngine::instance().changeState(&CPlayState::instance());
    return true;
  });
  step("level 3 briefing", 600, [] { return getGame() != nullptr && briefingShown() && firstOfType(L"Rocks"); });
  step("level 3 briefing passed", 60 * 120, passBriefing);
  std::wstring brookTip;
  std::string brookTipPlace;
  step("the rocks clicked across the brook", 600, [this, &brookTip, &brookTipPlace, rectOf, overlap] {
    if (!top(&CPlayState::instance())) return false;
    const auto before = std::make_shared<std::set<cMiniBriefing*>>(cMiniBriefing::getLive());
    click(*pointOf(firstOfType(L"Rocks"), false));
    later([before, &brookTip, &brookTipPlace, rectOf, overlap] {
      for (cMiniBriefing* popup : cMiniBriefing::getLive()) {
        if (before->count(popup) != 0 || !popup->isVisible()) continue;
        brookTip += popup->getText().getText();
        const Box box = rectOf(*popup);
        const cTooltipView* refusal = TooltipManager::instance()->getTip(TooltipManager::NoWayTip);
        if (box.left < 0 || box.top < 0 || box.right > 1024 || box.bottom > 768) brookTipPlace += "off the screen ";
        if (refusal->isVisible() && overlap(box, rectOf(*refusal))) brookTipPlace += "on the refusal's box ";
      }
    });
    picture("tips4_level3_brook_in_the_way", 10);
    return true;
  });
  step("level 5 started", 600, [] {
    Engine::cProfiles::setProp<int>(L"CurrentLevel", 5);
    CGameEngine::instance().changeState(&CPlayState::instance());
    return true;
  });
  step("level 5 briefing", 600, [] {
    return getGame() != nullptr && getGame()->getBase() && briefingShown() && firstOfType(L"BonusSpeedHero");
  });
  step("level 5 briefing passed", 60 * 120, passBriefing);
  float pointToBonus = -1.0f, pointerToBonus = -1.0f;
  step("the base's landing tip", 60 * 10, [this, &pointToBonus, &pointerToBonus] {
    if (!modalTipShown()) return false;
    picture("tips3_level5_modal_tip_at_the_bonus", 30);
    later([&pointToBonus, &pointerToBonus] {
      const cModalTutorStateView* view = ModalTutorState::instance()->getView();
      const Engine::cVector2 bonus = firstOfType(L"BonusSpeedHero")->getView()->getPosition();
      const auto distance = [bonus](const Engine::cVector2& p) { return std::hypot(p.x - bonus.x, p.y - bonus.y); };
      pointToBonus = distance(view->getPoint());
      pointerToBonus = distance(view->getPointer().getPosition());
    });
    later([this] { closeModalTip(); });
    idle(10);
    return true;
  });

  runTheSteps(engine);
  EXPECT_TRUE(refusalSeen) << "the rocks refused while the stock could not pay";
  EXPECT_TRUE(counterUnderTip.shown) << "the coins' counter held under the pointer tip";
  EXPECT_EQ(Engine::toNarrow(counterUnderTip.title), "Coins");
  EXPECT_EQ(refusalBeside, "");
  EXPECT_TRUE(raiseAnsweredByTheTip) << "the tip's arrow, where the tip points";
  EXPECT_FALSE(raiseRefusalBox) << "a reason that has nothing to do with the tip";
  EXPECT_GE(pointToBonus, 0.0f) << "the tip was looked at";
  EXPECT_LE(pointToBonus, 24.0f) << "the tip's point is the bonus";
  EXPECT_LE(pointerToBonus, 48.0f) << "the tip's arrow swings beside the bonus";
  EXPECT_EQ(Engine::toNarrow(brookTip), "The brook is in the way: lay the ford first");
  EXPECT_EQ(brookTipPlace, "");
  engine.shutdown();
  EXPECT_EQ(test::errorLogText().substr(errorsBefore), "");
  keepPictures(6);
}

} // namespace

namespace {

// A player with level 0 won and a save of level 1 that cannot be read: Play in
// the main menu offers it (the question names level 2, page 1), Escape closes
// the offer and keeps the save; chosen on the map and continued, the save is
// refused, set aside, and level 1 starts afresh with a tip saying so.
TEST_F(WholeGame, SerialDamagedSaveOfferedClosedByEscapeThenContinued) {
  QM_REQUIRE_DISPLAY();
  CGameEngine& engine = CGameEngine::instance();
  startTheGame(engine);
  if (HasFatalFailure()) return;
  const size_t errorsBefore = test::errorLogText().size();
  new Engine::cProfiles(L"Ann");
  Engine::cProfiles::setProp<int>(L"Level0", 0);
  Engine::cProfiles::setProp<int>(L"CurrentLevel", 1);
  Engine::cProfiles::setProp<int>(L"CurrentSelectedLevel", 1);
  Engine::cProfiles::setProp<int>(L"CurrentMap", 0);
  Engine::getProfiles()->saveAll();
  const std::string savePath = getGameConfig().getSavePath();
  {
    // Level 1, then an elapsed time cut short.
    const char bytes[5] = {1, 0, 0, 0, 7};
    std::unique_ptr<Engine::cReplacingFileStream> file(Engine::getFileSystem()->createUserFile(savePath, true));
    file->write(bytes, sizeof bytes);
    ASSERT_TRUE(file->commit());
  }
  engine.setLevelPath(std::wstring());
  engine.setContinueGame(false);
  engine.changeState(CMainMenuState::instance());

  using Question = CDialogState<cYesNoPanel>;
  const auto questionUp = [] {
    return top(Question::instance()) && Question::instance()->getDialog()->isVisible();
  };
  std::wstring offered, asked;
  step("main menu, Play", 600, [this] {
    const auto& screen = CMainMenuState::instance()->getMainScreen();
    if (!top(CMainMenuState::instance()) || !screen || !screen->isVisible()) return false;
    click("main.play");
    return true;
  });
  step("the offer to carry on, Escape", 600, [&] {
    if (!questionUp()) return false;
    offered = Question::instance()->getDialog()->getText().getText();
    picture("40_continue_offer_named");
    stroke(host::hid::Escape);
    return true;
  });
  bool mapStayed = false, keptByEscape = false;
  step("the map after Escape, Play", 600, [&] {
    const cMap* map = CMapState::instance()->getMap();
    if (!top(CMapState::instance()) || map == nullptr || !map->isEnabled() || !map->isIdle()) return false;
    mapStayed = true;
    keptByEscape = getGameConfig().savedGameExists();
    click("map.play");
    return true;
  });
  step("continue question, Yes", 600, [&] {
    if (!questionUp()) return false;
    asked = Question::instance()->getDialog()->getText().getText();
    click("yes_no.yes");
    return true;
  });
  step("level 1 briefing", 60 * 10, [] { return getGame() != nullptr && briefingShown(); });
  step("level 1 briefing passed", 60 * 120, [this] {
    if (!briefingShown()) return true;
    const cBriefing* view = BriefState::instance()->getView();
    if (view->isWaiting() || view->isFinished()) stroke(host::hid::Space);
    return false;
  });
  std::wstring told;
  bool setAside = false, stillThere = true;
  int level = -1;
  playStep("the tip at the level's start", 60 * 5, [&] {
    for (const cMiniBriefing* tip : cMiniBriefing::getLive()) {
      if (!tip->isVisible() || tip->getText().getText() != Engine::translated(CPlayState::SAVE_REFUSED_KEY)) continue;
      told = tip->getText().getText();
      setAside = Engine::getFileSystem()->exists(savePath + ".bad");
      stillThere = Engine::getFileSystem()->exists(savePath);
      level = Engine::cProfiles::getProp<int>(L"CurrentLevel");
      picture("41_level1_save_refused_tip", 10);
      return true;
    }
    return false;
  });

  runTheSteps(engine);
  const std::wstring question =
      L"You have a saved game of level 2 (page 1). Carry on where you left it? No deletes the saved game.";
  EXPECT_EQ(Engine::toNarrow(offered), Engine::toNarrow(question));
  EXPECT_EQ(Engine::toNarrow(asked), Engine::toNarrow(question));
  EXPECT_TRUE(mapStayed);
  EXPECT_TRUE(keptByEscape) << "Escape on the offer deleted the save";
  EXPECT_EQ(Engine::toNarrow(told), "Your saved game could not be read: the level starts afresh.");
  EXPECT_TRUE(setAside);
  EXPECT_FALSE(stillThere);
  EXPECT_EQ(level, 1);
  EXPECT_NE(test::errorLogText().substr(errorsBefore).find("the level save is damaged"), std::string::npos);
  engine.shutdown();
  keepPictures(2);
}

} // namespace

namespace {

// An order of a level's efficient play: a click on the first unit of the type
// once the condition holds.
struct ClickOrder {
  const wchar_t* type;
  std::function<bool()> ready;
};

} // namespace

// A level named on the command line for a player who has one, won; then the
// map's own level after it, left, continued and won: each plays its own field
// and keeps its own result and save.
TEST_F(WholeGame, SerialCommandLineLevelThenAMapLevelLeftContinuedAndWon) {
  QM_REQUIRE_DISPLAY();
  CGameEngine& engine = CGameEngine::instance();
  startTheGame(engine);
  if (HasFatalFailure()) return;
  const size_t errorsBefore = test::errorLogText().size();
  // The folder's player, made by an earlier run.
  delete new Engine::cProfiles(kName);
  Engine::cProfiles::setProp<int>(L"CurrentLevel", 0);
  engine.setContinueGame(false);
  startFromCommandLine(Engine::getFileSystem()->getRoot() + L"Levels/n0.xml", &CPlayState::instance());

  const auto yes = [this] {
    using Question = CDialogState<cYesNoPanel>;
    if (!top(Question::instance()) || !Question::instance()->getDialog()->isVisible()) return false;
    click("yes_no.yes");
    return true;
  };
  const std::function<bool()> passBriefing = [this] {
    if (!briefingShown()) return true;
    const cBriefing* view = BriefState::instance()->getView();
    if (view->isWaiting() || view->isFinished()) stroke(host::hid::Space);
    return false;
  };
  // A level's orders given by clicks on what the field shows, each once its
  // condition holds, again a little later when a click was refused.
  const auto playToTheFinish = [this](const std::string& name, std::vector<ClickOrder> list) {
    const auto orders = std::make_shared<std::vector<ClickOrder>>(std::move(list));
    const auto given = std::make_shared<size_t>(0);
    const auto waited = std::make_shared<int>(0);
    const auto taken = [] {
      return std::make_tuple(getGame()->getController().getGoals().size(), getGame()->getStock().getAmounts());
    };
    const auto before = std::make_shared<decltype(taken())>();
    playStep(name, 60 * 120, [this, orders, given, waited, taken, before] {
      Engine::cTimer::getInstance()->setTimeScale(4.0f);
      if (finishShown()) {
        Engine::cTimer::getInstance()->setTimeScale(1.0f);
        return true;
      }
      if (!top(&CPlayState::instance()) || getGame() == nullptr || *given >= orders->size()) return false;
      if (*waited > 0) {
        if (taken() != *before) {
          ++*given;
          *waited = 0;
        } else {
          --*waited;
        }
        return false;
      }
      const ClickOrder& order = (*orders)[*given];
      if (!order.ready()) return false;
      const auto point = pointOf(firstOfType(order.type), false);
      if (!point) return false;
      *before = taken();
      *waited = 30;
      click(*point);
      return false;
    });
  };
  const auto goalsBelow = [](size_t count) {
    return [count] { return getGame()->getController().getGoals().size() < count; };
  };
  const auto now = [] { return true; };

  std::wstring firstField, chosenField, continuedField;
  step("the command line's level 0 and its briefing", 600, [&firstField] {
    if (getGame() == nullptr || !briefingShown()) return false;
    firstField = getGame()->getLevelPath();
    return true;
  });
  step("level 0 briefing passed", 60 * 120, passBriefing);
  playToTheFinish("level 0 played to its finish",
                  {{L"Money", now}, {L"Rocks", [] { return getGame()->getStock().getAmount(0) >= 20; }}});
  step("level 0's finish panel OK", 600, [this] {
    picture("30_command_line_level0_won", 30);
    click("level_finish.ok");
    return true;
  });
  int levelZero = -2, selectedAfterFirst = -2;
  step("the player's map after it, node 1 chosen", 600, [this, &levelZero, &selectedAfterFirst] {
    const cMap* map = CMapState::instance()->getMap();
    if (!top(CMapState::instance()) || map == nullptr || !map->isIdle()) return false;
    levelZero = Engine::cProfiles::getProp<int>(L"Level0");
    selectedAfterFirst = Engine::cProfiles::getProp<int>(L"CurrentSelectedLevel");
    picture("31_map_after_command_line_level", 60);
    click("map.node1");
    return true;
  });
  step("start question for level 1, Yes", 600, yes);
  step("level 1 briefing", 600, [&chosenField] {
    if (getGame() == nullptr || !briefingShown()) return false;
    chosenField = getGame()->getLevelPath();
    return true;
  });
  step("level 1 briefing passed", 60 * 120, passBriefing);
  playStep("level 1 played a few seconds", 60 * 60, [] {
    return top(&CPlayState::instance()) && getGame() != nullptr && getGame()->getElapsed() >= 3.0f;
  });
  step("in-game menu, Map", 600, [this] {
    using MenuState = CDialogState<cGameMenu>;
    if (top(&CPlayState::instance())) {
      stroke(host::hid::Escape);
      return false;
    }
    if (!top(MenuState::instance()) || !MenuState::instance()->getDialog()->isVisible()) return false;
    click("game_menu.map");
    return true;
  });
  step("leave question, Yes", 600, yes);
  int savedLevel = -2;
  step("map after leaving level 1, node 1 chosen", 600, [this, &savedLevel] {
    if (!onMap("map.node1")()) return false;
    savedLevel = getGameConfig().savedGameExists() ? getGameConfig().getSavedLevel() : -1;
    return true;
  });
  step("continue question, Yes", 600, yes);
  float resumedAt = -1.0f;
  playStep("level 1 continued", 600, [&continuedField, &resumedAt] {
    if (getGame() == nullptr || !top(&CPlayState::instance())) return false;
    continuedField = getGame()->getLevelPath();
    resumedAt = getGame()->getElapsed();
    return true;
  });
  playToTheFinish("level 1 played to its finish",
                  {{L"Road", now},
                   {L"Mill", [] {
                      const UnitPtr road = firstOfType(L"Road");
                      return !road || road->getLevel() >= 1;
                    }},
                   {L"House", goalsBelow(2)},
                   {L"Puppy", goalsBelow(2)}});
  step("level 1's finish panel OK", 600, [this] {
    picture("32_continued_level1_won", 30);
    click("level_finish.ok");
    return true;
  });
  int levelOne = -2, currentLevel = -2;
  bool saveLeft = true;
  step("map after level 1", 600, [&] {
    const cMap* map = CMapState::instance()->getMap();
    if (!top(CMapState::instance()) || map == nullptr || !map->isIdle()) return false;
    levelOne = Engine::cProfiles::getProp<int>(L"Level1");
    currentLevel = Engine::cProfiles::getProp<int>(L"CurrentLevel");
    saveLeft = getGameConfig().savedGameExists();
    return true;
  });

  runTheSteps(engine);
  EXPECT_EQ(Engine::toNarrow(firstField), "levels/n0.xml");
  EXPECT_GE(levelZero, 0) << "the command line's level won for the player";
  EXPECT_EQ(selectedAfterFirst, 1);
  EXPECT_EQ(Engine::toNarrow(chosenField), "Levels/n1.xml") << "the map's choice plays its own field";
  EXPECT_EQ(savedLevel, 1);
  EXPECT_EQ(Engine::toNarrow(continuedField), "Levels/n1.xml");
  EXPECT_GE(resumedAt, 3.0f) << "from the save";
  EXPECT_GE(levelOne, 0);
  EXPECT_EQ(currentLevel, 2);
  EXPECT_FALSE(saveLeft);
  engine.shutdown();
  EXPECT_EQ(test::errorLogText().substr(errorsBefore), "");
  keepPictures(3);
}
