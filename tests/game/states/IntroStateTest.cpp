// The intro on the real state stack over cards the tests give (present, empty,
// missing, undecodable) and a fixed frame step: which cards show and for how
// long, a key stroke skipping one card, the last stroke ending the intro in its
// frame into the main menu, and strokes after the end.
#include "game/states/IntroState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/InputCodes.h"
#include "engine/core/Profiles.h"
#include "engine/ui/View.h"
#include "game/states/DialogState.h"
#include "game/states/FirstUser.h"
#include "game/states/Logo.h"
#include "game/states/MainMenuState.h"
#include "game/states/MainScreen.h"
#include "host/Window.h"
#include "support/game/MenuLayouts.h"

namespace {

// Exact in binary: sixteen frames make the 4 s of a card.
constexpr float kStep = 0.25f;

// Each card's picture size tells which one shows.
const float kWidths[] = {640.0f, 800.0f, 1024.0f};

enum class Card { Good, Missing, Empty, Undecodable };

struct Cards {
  const char* name;
  Card cards[3];
  // The cards that show, as their stages, in order.
  std::vector<int> shown;
};

class Intro {
public:
  explicit Intro(const Card (&cards)[3]) : rig(files(cards)) {
    test::addMenuFontFrame(frames);
    for (int i = 0; i < 3; ++i) {
      if (cards[i] == Card::Good) frames.addImage(cLogo::CARDS[i], kWidths[i], 480.0f);
    }
    rig.ui.timer->step = kStep;
    cLogo::resetKeyStroke();
    rig.engine().changeState(CIntroState::instance());
  }
  ~Intro() {
    while (rig.engine().getStateCount() > 0) rig.engine().popState();
    rig.ui.frame();
    Engine::cView::processDeferredDeletes();
    delete Engine::getProfiles();
  }

  cLogo* logo() const { return CIntroState::instance()->getLogo().get(); }
  bool over() const { return !logo() && CMainMenuState::instance()->getMainScreen(); }
  void stroke() { rig.releaseKey(Engine::KEY_SPACE); }

  test::FakeFrameSource frames;
  test::DialogRig rig;

private:
  static test::DialogRig::Files files(const Card (&cards)[3]) {
    test::DialogRig::Files all = test::menuFiles();
    for (int i = 0; i < 3; ++i) {
      if (cards[i] == Card::Missing) continue;
      all.push_back({cLogo::CARDS[i], cards[i] == Card::Empty ? std::string() : std::string("not really a JPEG")});
    }
    return all;
  }
};

const Card kAllGood[3] = {Card::Good, Card::Good, Card::Good};

} // namespace

TEST(IntroStateTest, TheCardsThatShowAndHowLongWithoutKeys) {
  const Cards cases[] = {
      {"all three", {Card::Good, Card::Good, Card::Good}, {1, 2, 3}},
      {"without the first", {Card::Missing, Card::Good, Card::Good}, {2, 3}},
      {"with an empty first", {Card::Empty, Card::Good, Card::Good}, {2, 3}},
      {"without the first two", {Card::Missing, Card::Missing, Card::Good}, {3}},
      {"without the third", {Card::Good, Card::Good, Card::Missing}, {1, 2, 3}},
      {"with an undecodable second", {Card::Good, Card::Undecodable, Card::Good}, {1, 2, 3}},
  };
  for (const Cards& c : cases) {
    SCOPED_TRACE(c.name);
    Intro intro(c.cards);
    std::vector<int> shown;
    int frames = 0;
    while (!intro.over() && frames < 100) {
      intro.rig.ui.frame();
      ++frames;
      if (intro.over()) break;
      const int stage = intro.logo()->getStage();
      if (shown.empty() || shown.back() != stage) {
        shown.push_back(stage);
        const float alpha = intro.logo()->getPicture().getAlpha();
        EXPECT_FLOAT_EQ(alpha, cLogo::FADE_IN_SPEED * kStep) << "stage " << stage;
        const Card card = c.cards[stage - 1];
        // A card without a frame keeps the size of the one before.
        if (card == Card::Good) {
          EXPECT_FLOAT_EQ(intro.logo()->getPicture().getSize().x, kWidths[stage - 1]) << "stage " << stage;
        }
      }
    }
    EXPECT_EQ(shown, c.shown);
    // Every card that shows has its 4 s; the switch comes in the first frame
    // after the timer reached it.
    EXPECT_EQ(frames, static_cast<int>(c.shown.size()) * 16 + 1);
  }
}

TEST(IntroStateTest, AStrokeSkipsOneCardAndTheLastStrokeEndsTheIntroInItsFrame) {
  Intro intro(kAllGood);
  intro.rig.ui.frame(5);
  ASSERT_EQ(intro.logo()->getStage(), 1);
  // The press shows the second card from alpha 0 with a fresh period.
  intro.rig.ui.devices->key(Engine::KEY_SPACE, true);
  intro.rig.ui.frame();
  EXPECT_EQ(intro.logo()->getStage(), 2);
  EXPECT_FLOAT_EQ(intro.logo()->getTimer(), kStep);
  EXPECT_FLOAT_EQ(intro.logo()->getPicture().getAlpha(), cLogo::FADE_IN_SPEED * kStep);
  EXPECT_FLOAT_EQ(intro.logo()->getPicture().getSize().x, kWidths[1]);
  // Its release changes nothing.
  intro.rig.ui.devices->key(Engine::KEY_SPACE, false);
  intro.rig.ui.frame();
  EXPECT_EQ(intro.logo()->getStage(), 2);
  EXPECT_FLOAT_EQ(intro.logo()->getTimer(), 2 * kStep);

  intro.stroke();
  ASSERT_EQ(intro.logo()->getStage(), 3);
  intro.rig.ui.devices->key(Engine::KEY_SPACE, true);
  intro.rig.ui.frame();
  EXPECT_TRUE(intro.over());
  intro.rig.ui.devices->key(Engine::KEY_SPACE, false);
  intro.rig.ui.frame();
  EXPECT_TRUE(intro.over());
}

// Escape on the menu asks to leave the game; the Escape that skipped the last
// card must not ask it.
TEST(IntroStateTest, TheEscapeThatEndsTheIntroDoesNotActOnTheMenu) {
  constexpr int kEscape = Engine::KEY_ESCAPE;
  Intro intro(kAllGood);
  {
    // A saved player: the menu then comes up alone, with its Escape (Exit) live.
    delete Engine::getProfiles();
    auto* store = new Engine::cProfiles(L"Ann");
    store->saveAll();
    delete store;
  }
  intro.rig.ui.frame();
  for (int card = 1; card <= 2; ++card) intro.rig.releaseKey(kEscape);
  ASSERT_EQ(intro.logo()->getStage(), 3);
  intro.rig.ui.devices->key(kEscape, true);
  intro.rig.ui.frame();
  ASSERT_TRUE(intro.over());
  intro.rig.ui.devices->key(kEscape, false);
  intro.rig.ui.frame(3);
  EXPECT_EQ(intro.rig.engine().getStateCount(), 1u) << "no exit question over the menu";
  EXPECT_EQ(intro.rig.engine().getTopState(), CMainMenuState::instance());
}

// Keys struck while the menu and the first player's dialog load (the player
// still skipping cards) reach the window only after the dialog is up: their
// characters are the intro's, not the start of the name. Typed once the dialog
// shows, they count.
TEST(IntroStateTest, KeysStruckWhileTheIntroEndsDoNotTypeIntoTheFirstName) {
  const struct {
    const char* name;
    bool byKey;  // the last card skipped, or left to its time
  } cases[] = {{"ended by a key", true}, {"ended by its time", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Intro intro(kAllGood);
    intro.rig.ui.frame();
    for (int card = 1; card <= 2; ++card) intro.stroke();
    ASSERT_EQ(intro.logo()->getStage(), 3);
    if (c.byKey) {
      intro.rig.ui.devices->key(Engine::KEY_SPACE, true);
      intro.rig.ui.frame();
    } else {
      for (int frame = 0; frame < 40 && !intro.over(); ++frame) intro.rig.ui.frame();
    }
    ASSERT_TRUE(intro.over());
    const auto dialog = CDialogState<cFirstUser>::instance()->getDialog();
    ASSERT_TRUE(dialog && dialog->getVisibleFlag());
    // Three strokes during that frame: their characters come with the next one.
    for (int stroke = 0; stroke < 3; ++stroke) intro.rig.ui.type(u' ');
    intro.rig.ui.devices->key(Engine::KEY_SPACE, false);
    intro.rig.ui.frame();
    for (char16_t ch : std::u16string(u"Bea")) intro.rig.ui.type(ch);
    intro.rig.ui.frame();
    EXPECT_EQ(dialog->getNameEdit().getText(), L"Bea");
    intro.rig.ui.type(u' ');
    intro.rig.ui.frame();
    EXPECT_EQ(dialog->getNameEdit().getText(), L"Bea ") << "a space typed into the shown dialog counts";
  }
}

// The Space held down to hurry the last card, or held over from the card
// before while the last one runs out, repeats after the dialog is up: its
// repeats are the intro's, not the start of the name.
TEST(IntroStateTest, TheRepeatsOfASpaceHeldFromTheIntroDoNotTypeIntoTheFirstName) {
  const struct {
    const char* name;
    bool byKey;  // pressed on the last card, or on the second and held while the last one runs out
  } cases[] = {{"ended by the held key", true}, {"ended by its time", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Intro intro(kAllGood);
    intro.rig.ui.frame();
    intro.stroke();
    if (c.byKey) intro.stroke();
    ASSERT_EQ(intro.logo()->getStage(), c.byKey ? 3 : 2);
    // The window's order: a key-down, then its character, for the press and
    // for each auto-repeat.
    const auto space = [&intro] {
      intro.rig.ui.keyDown(host::vk::Space);
      intro.rig.ui.type(u' ', Engine::KEY_SPACE);
    };
    intro.rig.ui.devices->key(Engine::KEY_SPACE, true);
    space();
    intro.rig.ui.frame();
    for (int frame = 0; frame < 40 && !intro.over(); ++frame) {
      space();
      intro.rig.ui.frame();
    }
    ASSERT_TRUE(intro.over());
    const auto dialog = CDialogState<cFirstUser>::instance()->getDialog();
    ASSERT_TRUE(dialog && dialog->getVisibleFlag());
    for (int repeat = 0; repeat < 5; ++repeat) {
      space();
      intro.rig.ui.frame();
    }
    EXPECT_EQ(dialog->getNameEdit().getText(), L"");
    intro.rig.ui.devices->key(Engine::KEY_SPACE, false);
    intro.rig.ui.frame();
    for (const auto& key : {std::make_pair(48, u'B'), std::make_pair(18, u'e'), std::make_pair(30, u'a')}) {
      intro.rig.ui.devices->key(static_cast<uint8_t>(key.first), true);
      intro.rig.ui.keyDown(static_cast<uint32_t>(key.second & ~0x20));
      intro.rig.ui.type(key.second, key.first);
      intro.rig.ui.frame();
      intro.rig.ui.devices->key(static_cast<uint8_t>(key.first), false);
    }
    intro.rig.ui.frame();
    EXPECT_EQ(dialog->getNameEdit().getText(), L"Bea");
  }
}

TEST(IntroStateTest, StrokesAfterTheEndDoNothing) {
  // A screen of its own, outside the state: the stroke flag is shared by every
  // screen, so it must be the only one.
  test::FakeFrameSource frames;
  for (int i = 0; i < 3; ++i) frames.addImage(cLogo::CARDS[i], kWidths[i], 480.0f);
  test::DialogRig rig{{{cLogo::CARDS[0], "card"}, {cLogo::CARDS[1], "card"}, {cLogo::CARDS[2], "card"}}};
  cLogo::resetKeyStroke();
  std::unique_ptr<cLogo, void (*)(cLogo*)> logo(new cLogo(), [](cLogo* view) { Engine::cView::deleteLater(view); });
  std::vector<int> hides;
  logo->hideSignal.connect([&](Engine::cView*) { hides.push_back(logo->getStage()); });
  rig.ui.frame();
  for (int stroke = 1; stroke <= 5; ++stroke) {
    SCOPED_TRACE(stroke);
    rig.releaseKey(Engine::KEY_SPACE);
    EXPECT_EQ(logo->getStage(), std::min(stroke + 1, cLogo::FINISHED));
  }
  EXPECT_EQ(hides, std::vector<int>{cLogo::FINISHED});
  EXPECT_FALSE(logo->getVisibleFlag());
}
