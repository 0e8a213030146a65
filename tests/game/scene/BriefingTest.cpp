// Briefings played by the briefing state over a small level, a stand-in play
// state on the real state stack and the scripted frame loop: the playing order,
// the clock, the typing speech, the reporter, bubble and pointer choices, keys
// and the forward button, the end of a briefing, and the layout's errors.
#include "game/scene/Briefing.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/String.h"
#include "engine/platform/Input.h"
#include "engine/platform/InputCodes.h"
#include "engine/platform/Sound.h"
#include "engine/ui/Picture.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAnimButton.h"
#include "game/behaviour/GameController.h"
#include "game/model/Game.h"
#include "game/scene/BriefingText.h"
#include "game/scene/GameSounds.h"
#include "game/scene/StatusPanel.h"
#include "game/states/BriefState.h"
#include "game/states/GameEngine.h"
#include "support/ErrorLog.h"
#include "support/ScopedEnv.h"
#include "support/SoundFixtures.h"
#include "support/UiInputRig.h"
#include "support/game/GameConfigRig.h"
#include "support/game/LevelRig.h"
#include "support/game/StatusPanelLayout.h"

namespace {

const char* const kLayout =
    "<Brief Visible=\"1\" Enable=\"1\" EyePlayTime=\"1 2\" LipTime=\"0.2 0.2\" ColorParams=\"0.2 1\""
    " ColorPeriod=\"2\" ReporterLeftBound=\"0 0 400 600\" BubleDownBound=\"0 300 800 600\""
    " PointerLeftUp=\"-10 -20\" PointerRightDown=\"10 20\" PointerPeriod=\"1\" StringNext=\"Next\">"
    "<PressAnyKey Visible=\"1\" Enable=\"1\" Color=\"FF8000\"/>"
    "<FwdButton Visible=\"1\" Enable=\"1\"><Text String=\"Skip\"/></FwdButton>"
    "<ReporterLeft Visible=\"1\" Enable=\"1\"/><ReporterRight Visible=\"1\" Enable=\"1\"/>"
    "<ReporterLipsLeft Visible=\"1\" Enable=\"1\"/><ReporterLipsRight Visible=\"1\" Enable=\"1\"/>"
    "<ReporterEyeLeft Visible=\"1\" Enable=\"1\" frames_count=\"4\" anim_length=\"0.5\"/>"
    "<ReporterEyeRight Visible=\"1\" Enable=\"1\" frames_count=\"4\" anim_length=\"0.5\"/>"
    "<BubleDown Visible=\"1\" Enable=\"1\"/><TextDown Visible=\"1\" Enable=\"1\"/>"
    "<BubleUp Visible=\"1\" Enable=\"1\"/><TextUp Visible=\"1\" Enable=\"1\"/>"
    "<Pointer Visible=\"1\" Enable=\"1\"/><Camera Visible=\"1\" Enable=\"1\"/>"
    "<Lips><L frames_count=\"1\"/><L anim_columns=\"2\" frames_count=\"2\"/><L anim_columns=\"3\" frames_count=\"3\"/></Lips></Brief>";

// The play state below the briefing.
class LevelState : public CGameState {
public:
  void Init() override {}
  void Cleanup() override {}
  void Pause() override {}
  // Counts how often the play state is handed control back, so a test can tell one end of a
  // briefing from two.
  void Resume() override { ++resumes; }
  void Update(CGameEngine&) override {}
  int resumes = 0;
};

test::GameDataFiles briefingFiles(const std::string& layout) {
  test::GameDataFiles files = test::withLevelLayouts(test::GameDataFiles());
  files.extra.emplace_back("UI/BreafPanel.xml", layout);  // written after the default one
  files.extra.emplace_back("GameSounds.xml", "<Sounds><Music id=\"brief_music\" path=\"sfx/tune.wav\"/></Sounds>");
  files.extra.emplace_back("sfx/tune.wav", test::squareWav(44100, 0.5, 0));
  return files;
}

class BriefingTest : public testing::Test {
protected:
  explicit BriefingTest(const std::string& layout = kLayout) : level_(briefingFiles(layout)) {
    test::errorLogText();
    // Blink intervals and lip shapes are drawn at random; a fixed seed makes each run draw the
    // same ones.
    Engine::seedRandom(1);
    // The frame counts and clock values in these tests assume this step: four frames make one
    // second.
    ui_.timer->step = 0.25f;
    level_.start();
    test::writeStatusPanelLayout();
    panel_ = std::make_unique<cStatusPanel>(level_.levelView);
    // The play state goes in first, so a stack count of 1 means that no briefing is on top, which
    // ended() relies on.
    engine().changeState(&base_);
    BriefState::instance()->Create();
    briefing_ = BriefState::instance()->getView();
  }
  // The states are popped while base_ and the view still exist. Destroy() is followed by one more
  // frame, in which the old view goes, and the status panel is released after that.
  ~BriefingTest() override {
    while (engine().getStateCount() > 0) engine().popState();
    BriefState::instance()->Destroy();
    ui_.frame();
    panel_.reset();
  }

  static CGameEngine& engine() { return CGameEngine::instance(); }
  // A new briefing view, as the first briefing of a run meets it.
  void freshView() {
    while (engine().getStateCount() > 1) engine().popState();
    // The briefing state has been popped by now, so the view being destroyed is no longer in play.
    BriefState::instance()->Destroy();
    ui_.frame();  // the old view goes
    BriefState::instance()->Create();
    briefing_ = BriefState::instance()->getView();
  }

  // Loads the briefings and plays id as the play state does.
  void play(const std::string& data, const std::string& id) {
    briefing_->loadBriefData(test::parseXml(data), "levels/brief.xml");
    engine().pushState(BriefState::instance());
    // start() already runs one update. With the usual step the clock stands at 0.25 when play()
    // returns, and one action that is due has been started.
    briefing_->start(id);
  }
  // Press and release each get a frame of their own, so the briefing sees two separate input
  // events.
  void key(uint8_t dik) {
    ui_.devices->key(dik, true);
    ui_.frame();
    ui_.devices->key(dik, false);
    ui_.frame();
  }
  // The lines of the bubble text on screen.
  std::vector<std::wstring> shownLines() {
    // The speech sits in one of two bubbles; when the upper text is not visible, the lower one is
    // read. The lines hold just the part typed so far.
    cBriefingText* text = briefing_->getTextUp()->isVisible() ? briefing_->getTextUp() : briefing_->getTextDown();
    std::vector<std::wstring> lines;
    for (Engine::cText* line : text->getLines()) lines.push_back(line->getText());
    return lines;
  }
  // All four conditions are needed: popping the state alone would not show that the status panel
  // came back or that the level was started.
  bool ended() const {
    return engine().getStateCount() == 1 && !briefing_->getVisibleFlag() && panel_->getVisibleFlag() &&
           getGame()->getController().isStarted();
  }

  // Declared first, so it is built before the level and destroyed after it; the other members and
  // the destructor body use its frames.
  test::UiInputRig ui_;
  test::LevelRig level_;
  std::unique_ptr<cStatusPanel> panel_;
  LevelState base_;
  // Borrowed from BriefState, which creates and destroys the view. It must be fetched again after
  // each Destroy() and Create(), as freshView() does.
  cBriefing* briefing_ = nullptr;
};

// The id attribute gets a second word, " extra", yet the tests start the briefing by the first
// word alone, so that is what the lookup has to match.
std::string actionsXml(const std::string& id, const std::string& actions) {
  return "<BreafData><B id=\"" + id + " extra\">" + actions + "</B></BreafData>";
}

} // namespace

TEST_F(BriefingTest, ActionsPlayInTheOrderOfTheExchangeSortAndUnknownTypesAreSkipped) {
  // Equal start times do not keep file order. For {2, 2, 1}, R (1) is exchanged with P (2) in
  // first place, giving R, Q, P, and then Q and P tie and stay. A stable sort would give R, P, Q
  // instead.
  const struct {
    float starts[3];
    std::wstring order;
  } cases[] = {{{5, 1, 1}, L"QRP"}, {{2, 2, 1}, L"RQP"}};
  // The log keeps growing, so the count is taken beforehand and the difference checked. The two
  // cases together add two lines.
  const size_t skippedBefore = test::errorLogLines("levels/brief.xml: briefing \"x\"");
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.order));
    std::string actions = "<X start=\"0\"/><Y type=\"4\" start=\"0\"/>";
    for (int i = 0; i < 3; ++i) {
      actions += "<A type=\"1\" start=\"" + std::to_string(c.starts[i]) + "\" text=\"" + std::string(1, "PQR"[i]) + "\"/>";
    }
    play(actionsXml("x", actions), "x");
    std::wstring order;
    for (const BriefAction& action : briefing_->actions()) order += action.text;
    EXPECT_EQ(order, c.order);
    // play() pushes the same state again for the next case, so it has to come off the stack first.
    engine().popState();
  }
  EXPECT_EQ(test::errorLogLines("levels/brief.xml: briefing \"x\""), skippedBefore + 2);
}

TEST_F(BriefingTest, ABriefingPlaysAtMostAThousandActions) {
  // Put in order the time it takes grows with the square of the count: a level
  // file of a hundred thousand actions stalled its start.
  std::string actions;
  // The file lists starts 1002 down to 1. The first 1000 entries have starts 1002 to 3, so those
  // are kept and then sorted to run from 3 to 1002. Sorting before cutting would have kept 1 to
  // 1000.
  for (int i = 1002; i > 0; --i) actions += "<A type=\"2\" start=\"" + std::to_string(i) + "\"/>";
  const std::string cut = "levels/brief.xml: briefing \"long\": actions past the first 1000";
  const size_t cutBefore = test::errorLogLines(cut);
  briefing_->loadBriefData(test::parseXml(actionsXml("long", actions)), "levels/brief.xml");
  engine().pushState(BriefState::instance());
  briefing_->start("long");
  const auto& kept = briefing_->actions();
  ASSERT_EQ(kept.size(), 1000u);
  EXPECT_FLOAT_EQ(kept.front().start, 3.0f) << "the first thousand in the file, in their order by start";
  EXPECT_FLOAT_EQ(kept.back().start, 1002.0f);
  EXPECT_EQ(test::errorLogLines(cut), cutBefore + 1);
}

TEST_F(BriefingTest, ActionsDueTogetherStartInTwoFramesAndAnEmptyBriefingIsFinishedAtOnce) {
  play(actionsXml("two", "<A type=\"0\" start=\"0\" target=\"500 100\"/><A type=\"2\" start=\"0\" duration=\"1\""
                         " target=\"100 100\"/>") +
           "",
       "two");
  // Both actions are due at 0, but one update starts one action. start() took the focus action;
  // the pan has to wait for the next frame.
  EXPECT_EQ(briefing_->getNextAction(), 1u);
  EXPECT_EQ(briefing_->getFocus(), Engine::cVector2(500.0f, 100.0f));
  ui_.frame();
  EXPECT_EQ(briefing_->getNextAction(), 2u);
  EXPECT_NE(briefing_->getRunning(BriefAction::PAN), nullptr);

  briefing_->loadBriefData(test::parseXml("<BreafData><B id=\"none\"/></BreafData>"));
  // Started while the previous briefing still runs: the view takes over the new, empty list and is
  // finished at once, without waiting for a frame.
  briefing_->start("none");
  EXPECT_TRUE(briefing_->isFinished());
  EXPECT_EQ(briefing_->getFwdButton()->getLabel().getText(), L"Next");
  EXPECT_FLOAT_EQ(briefing_->getFwdButton()->getLabel().getColor().r, briefing_->pulseLevel());
}

TEST_F(BriefingTest, SpeechTypesByTheClockAndANewSpeechEndsTheRunningOne) {
  // The closing action at 9 seconds matters: the last action of a briefing, if it is a speech, is
  // shown in full without typing, and this keeps "xyz" from being last.
  play(actionsXml("s", "<A type=\"1\" start=\"0\" duration=\"2\" text=\"abcdefgh\"/>"
                       "<A type=\"1\" start=\"1.5\" duration=\"1\" text=\"xyz\"/><A type=\"0\" start=\"9\"/>"),
       "s");
  ui_.frame(2);  // clock 0.75: the text laid out, 8 x 0.75 / 2 units shown
  EXPECT_EQ(shownLines(), (std::vector<std::wstring>{L"abc"}));
  // The clock is now at 1, so 8 x 1 / 2 = 4 units show.
  ui_.frame();
  EXPECT_EQ(shownLines(), (std::vector<std::wstring>{L"abcd"}));
  ui_.frame(2);  // clock 1.5: the second speech takes over
  ASSERT_NE(briefing_->getRunning(BriefAction::SPEECH), nullptr);
  EXPECT_EQ(briefing_->getRunning(BriefAction::SPEECH)->text, L"xyz");
  // The first shape in the layout has one frame, which stands for a closed mouth. Ending the
  // running speech puts both reporters' lips back to it.
  EXPECT_EQ(briefing_->getReporterLipsLeft()->getFramesCount(), 1u) << "closed lips";
  EXPECT_EQ(briefing_->getReporterLipsRight()->getFramesCount(), 1u);
}

TEST_F(BriefingTest, TheShownReportersEyesBlinkEveryOneToTwoSeconds) {
  // The eyes rest open (at the end of their animation) until a blink restarts
  // them; EyePlayTime "1 2" at a quarter second a frame: 1.25 to 2.25 s apart.
  const struct {
    const char* focus;
    // The layout's left bound covers x from 0 to 400. A focus at 600 lies outside it and brings up
    // the left reporter; one at 100 brings up the right one.
    bool left;
  } cases[] = {{"600 100", true}, {"100 100", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.focus);
    // The action at 60 seconds keeps the briefing going for the whole 80 frames, which are 20
    // seconds.
    play(actionsXml("e", std::string("<A type=\"0\" start=\"0\" target=\"") + c.focus + "\"/><A type=\"0\" start=\"60\"/>"),
         "e");
    Engine::cPicture* shown = c.left ? briefing_->getReporterEyeLeft() : briefing_->getReporterEyeRight();
    Engine::cPicture* hidden = c.left ? briefing_->getReporterEyeRight() : briefing_->getReporterEyeLeft();
    ASSERT_EQ(briefing_->getReporterLeft()->getVisibleFlag(), c.left);
    // 0.5 is the length of the eye animation, so both pairs of eyes are put at its end. Any
    // smaller value seen later means a blink has restarted it.
    shown->setAnimTime(0.5f);
    hidden->setAnimTime(0.5f);
    std::vector<int> blinks;  // frames
    for (int frame = 1; frame <= 80; ++frame) {
      ui_.frame();
      if (shown->getAnimTime() < 0.5f) {
        EXPECT_FLOAT_EQ(shown->getAnimTime(), 0.0f) << "a blink starts the animation over";
        blinks.push_back(frame);
        // The eyes are put back to rest by hand so that the next restart can be told apart from
        // this one still playing.
        shown->setAnimTime(0.5f);
      }
      EXPECT_FLOAT_EQ(hidden->getAnimTime(), 0.5f) << "frame " << frame;
    }
    // At the longest interval of 2.25 seconds, 20 seconds still hold eight blinks.
    ASSERT_GE(blinks.size(), 8u);
    EXPECT_LE(blinks.front(), 9) << "the countdown in hand is at most two seconds";
    for (size_t i = 1; i < blinks.size(); ++i) {
      // In quarter-second frames, 1.25 seconds is 5 frames and 2.25 seconds is 9.
      EXPECT_GE(blinks[i] - blinks[i - 1], 5) << "blink " << i;
      EXPECT_LE(blinks[i] - blinks[i - 1], 9) << "blink " << i;
    }
    engine().popState();
  }
}

TEST_F(BriefingTest, TheSpeakingReportersLipsTakeRandomShapesAtTheirPace) {
  // The three shapes differ in their frame counts (1, 2, 3); LipTime "0.2 0.2"
  // at a quarter second a frame: a new random shape every frame.
  const struct {
    const char* focus;
    bool left;
  } cases[] = {{"600 100", true}, {"100 100", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.focus);
    play(actionsXml("l", std::string("<A type=\"0\" start=\"0\" target=\"") + c.focus + "\"/>"
                         "<A type=\"1\" start=\"0\" duration=\"30\" text=\"words\"/><A type=\"0\" start=\"60\"/>"),
         "l");
    Engine::cPicture* speaking = c.left ? briefing_->getReporterLipsLeft() : briefing_->getReporterLipsRight();
    Engine::cPicture* silent = c.left ? briefing_->getReporterLipsRight() : briefing_->getReporterLipsLeft();
    // Taken before the speech starts, so any later movement of the silent reporter's lips shows up
    // as a difference.
    const unsigned silentShape = silent->getFramesCount();
    // The focus action used up the update inside start(), so the speech starts one frame later
    // even though it is due at 0 as well.
    ui_.frame();  // the speech starts
    ASSERT_NE(briefing_->getRunning(BriefAction::SPEECH), nullptr);
    std::set<unsigned> shapes;
    int changes = 0;
    unsigned last = speaking->getFramesCount();
    for (int frame = 0; frame < 40; ++frame) {
      ui_.frame();
      const unsigned shape = speaking->getFramesCount();
      EXPECT_TRUE(shape >= 1 && shape <= 3) << shape;
      shapes.insert(shape);
      changes += shape != last ? 1 : 0;
      last = shape;
      EXPECT_EQ(silent->getFramesCount(), silentShape);
    }
    EXPECT_EQ(shapes, (std::set<unsigned>{1, 2, 3}));
    // With three equally likely shapes about 27 of the 40 frames bring a change. 15 is a loose
    // lower limit that still catches lips changing at half the pace or less.
    EXPECT_GE(changes, 15) << "two frames in three draw another shape";
    engine().popState();
  }
}

TEST_F(BriefingTest, LastSpeechShowsInFullWithoutTypingThenFinishes) {
  play(actionsXml("last", "<A type=\"1\" start=\"0\" duration=\"1\" text=\"hello\"/>"), "last");
  // The clock is at 0.5. Typing at the normal rate would show 5 x 0.5 / 1, or two letters; the
  // full word shows because no action follows this speech.
  ui_.frame();
  EXPECT_EQ(shownLines(), (std::vector<std::wstring>{L"hello"}));
  EXPECT_FALSE(briefing_->isFinished());
  // The clock reaches 1.5, past the one second of the speech, and with no action left the briefing
  // finishes.
  ui_.frame(4);
  EXPECT_TRUE(briefing_->isFinished());
  EXPECT_EQ(briefing_->getFwdButton()->getLabel().getText(), L"Next");
}

TEST(BriefingTextTest, RevealWalksTheLinesInUtf16Units) {
  test::GameConfigRig data;
  cBriefingText text;
  text.setLocalized(false);
  text.setText(L"abc\nd\U0001F600e", true);
  ASSERT_EQ(text.getLineTexts(), (std::vector<std::wstring>{L"abc", L"d\U0001F600e"}));
  // The count runs across lines and the line break takes no unit: 4 is "abc" plus "d". The emoji
  // is a surrogate pair of two units, so 5 would split it and shows "d" alone, while 6 includes
  // it. A count past the end, such as 99, shows everything.
  const struct {
    size_t n;
    std::wstring first, second;
  } cases[] = {{0, L"", L""}, {2, L"ab", L""}, {4, L"abc", L"d"}, {5, L"abc", L"d"}, {6, L"abc", L"d\U0001F600"},
               {99, L"abc", L"d\U0001F600e"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    text.reveal(c.n);
    EXPECT_EQ(text.getLines()[0]->getText(), c.first);
    EXPECT_EQ(text.getLines()[1]->getText(), c.second);
  }
}

// The left and top edges belong to a bound, the right and bottom ones do not. With the left bound
// from 0 to 400 and the lower bound from y 300 to 600, the point (400, 300) is outside the first
// and inside the second, and (100, 600) is outside both.
TEST_F(BriefingTest, ReporterAndBubbleAreChosenOnHalfOpenBounds) {
  const struct {
    const char* point;
    bool leftBound, downBound;
  } cases[] = {{"0 0", true, false},     {"399.5 299.5", true, false}, {"400 300", false, true},
               {"-0.5 300", false, false}, {"100 600", false, false},  {"100 599.5", true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.point);
    const std::string at = std::string("target=\"") + c.point + "\"";
    play(actionsXml("p", "<A type=\"0\" start=\"0\" " + at + "/><A type=\"1\" start=\"0\" duration=\"5\" text=\"t\"/>"),
         "p");
    // The focus action took the update inside start(); the speech, and with it the bubble, comes
    // up in this frame.
    ui_.frame();
    // Reporter and bubble go to the side away from the focus: a point in the left bound brings the
    // right reporter, and one in the lower bound brings the upper bubble.
    EXPECT_EQ(briefing_->getReporterLeft()->getVisibleFlag(), !c.leftBound);
    EXPECT_EQ(briefing_->getReporterRight()->getVisibleFlag(), c.leftBound);
    EXPECT_EQ(briefing_->getBubleUp()->getVisibleFlag(), c.downBound);
    EXPECT_EQ(briefing_->getBubleDown()->getVisibleFlag(), !c.downBound);
    Engine::cPicture* bubble = c.downBound ? briefing_->getBubleUp() : briefing_->getBubleDown();
    // The bubble is mirrored along with the choice of the right reporter.
    EXPECT_EQ(bubble->isInverceX(), c.leftBound);
    engine().popState();
  }
}

// The focus the briefing before left does not carry over: every briefing
// starts from the origin, as the first one of a run does.
TEST_F(BriefingTest, PanGlidesFromTheBriefingsOwnFocusAndASpeechDuringItLooksAtItsTarget) {
  play(actionsXml("one", "<A type=\"0\" start=\"0\" target=\"600 100\"/>"), "one");
  // Ends the first briefing with its focus at (600, 100). Had that carried over, the second pan
  // would be half way at (400, 300), not at (100, 250).
  briefing_->onForward();
  ASSERT_EQ(engine().getStateCount(), 1u);
  play(actionsXml("two", "<A type=\"2\" start=\"0\" duration=\"1\" target=\"200 500\"/>"
                         "<A type=\"1\" start=\"0\" duration=\"4\" text=\"look\"/><A type=\"0\" start=\"9\"/>"),
       "two");
  ui_.frame();  // clock 0.5: half way; the speech starts
  EXPECT_EQ(briefing_->getCamera()->getPosition(), Engine::cVector2(100.0f, 250.0f));
  // The focus stays where the pan began until the pan ends; just the camera moves meanwhile. The
  // upper bubble therefore has to come from the pan's target (200, 500), since the origin lies
  // outside the lower bound.
  EXPECT_EQ(briefing_->getFocus(), Engine::cVector2(0.0f, 0.0f));
  EXPECT_TRUE(briefing_->getBubleUp()->getVisibleFlag()) << "the pan's target lies in the lower bound";
  EXPECT_FALSE(briefing_->getPointer()->getVisibleFlag());
  ui_.frame(2);  // clock 1: the pan ends
  EXPECT_EQ(briefing_->getFocus(), Engine::cVector2(200.0f, 500.0f));
  EXPECT_EQ(briefing_->getCamera()->getPosition(), Engine::cVector2(200.0f, 500.0f));
  // The pointer marks the place once the pan has arrived, and was still hidden during the glide.
  EXPECT_TRUE(briefing_->getPointer()->getVisibleFlag());
}

TEST_F(BriefingTest, PointerFacesTheScreensMiddleAndSwingsBetweenItsEnds) {
  // No graphics here: the screen is 0 x 0, so its middle is the origin.
  const struct {
    const char* target;
    bool mirrorX, mirrorY;
    Engine::cVector2 middle;
  } cases[] = {{"0 5", true, false, {0.0f, 5.0f}}, {"0.5 -1", false, true, {0.5f, -1.0f}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    play(actionsXml("m", std::string("<A type=\"2\" start=\"0\" duration=\"0\" target=\"") + c.target +
                             "\"/><A type=\"0\" start=\"5\"/>"),
         "m");
    ui_.frame();
    EXPECT_EQ(briefing_->getPointer()->isInverceX(), c.mirrorX);
    EXPECT_EQ(briefing_->getPointer()->isInverceY(), c.mirrorY);
    ui_.frame();  // a quarter of the swing: the full throw toward the second end
    // Mirroring flips the sign of an end, so (10, 20) becomes (-10, 20) for the first target.
    const Engine::cVector2 end2(c.mirrorX ? -10.0f : 10.0f, c.mirrorY ? -20.0f : 20.0f);
    const Engine::cVector2 at = briefing_->getPointer()->getPosition();
    // The swing reaches the full distance between the ends, 20 by 40 here, from their midpoint.
    // For target (0, 5) that gives x = 0 - 20 = -20 and y = 5 + 40 = 45.
    EXPECT_NEAR(at.x, c.middle.x + 2.0f * end2.x, 1e-3f);
    EXPECT_NEAR(at.y, c.middle.y + 2.0f * end2.y, 1e-3f);
    engine().popState();
  }
}

TEST_F(BriefingTest, WaitHoldsTheClockUntilEverySecondInputEvent) {
  play(actionsXml("w", "<A type=\"3\" start=\"0\"/><A type=\"0\" start=\"1\"/>"), "w");
  ui_.frame(3);
  // start() ran the clock to 0.25 and started the wait; the three frames since then have added
  // nothing.
  EXPECT_FLOAT_EQ(briefing_->getClock(), 0.25f);
  EXPECT_TRUE(briefing_->isWaiting());
  EXPECT_TRUE(briefing_->getPressAnyKey()->getVisibleFlag());
  EXPECT_FLOAT_EQ(briefing_->getPressAnyKey()->getColor().g, briefing_->pulseLevel());
  ui_.devices->key(57, true);  // the press acts before the frame's update
  ui_.frame();
  EXPECT_FALSE(briefing_->isWaiting());
  EXPECT_FALSE(briefing_->getPressAnyKey()->getVisibleFlag());
  EXPECT_FALSE(briefing_->getInputToggle());
  EXPECT_FLOAT_EQ(briefing_->getClock(), 0.5f) << "the clock runs again";

  // A key held into the next briefing is no stroke of that one: its release
  // does nothing there, and the next press goes on at once.
  engine().popState();
  play(actionsXml("w2", "<A type=\"3\" start=\"0\"/><A type=\"0\" start=\"1\"/>"), "w2");
  // Key 57 was pressed during the briefing before and is still down here, so this release belongs
  // to that stroke.
  ui_.devices->key(57, false);
  ui_.frame();
  EXPECT_TRUE(briefing_->isWaiting());
  ui_.devices->key(28, true);
  ui_.frame();
  EXPECT_FALSE(briefing_->isWaiting());
  // Releasing the key leaves nothing held down when the test ends.
  ui_.devices->key(28, false);
  ui_.frame();
}

TEST_F(BriefingTest, OnceFinishedTheFirstInputEventEndsIt) {
  play(actionsXml("f", "<A type=\"0\" start=\"0\"/>"), "f");
  ui_.frame();
  ASSERT_TRUE(briefing_->isFinished());
  // The status panel belongs to the level; ended() checks that it comes back.
  EXPECT_FALSE(panel_->getVisibleFlag()) << "hidden while the briefing plays";
  // The press alone has to end a finished briefing. No release is sent before the check.
  ui_.devices->key(57, true);
  ui_.frame();
  EXPECT_TRUE(ended());
  EXPECT_EQ(base_.resumes, 1);
}

// A key held at "Press any key" acts once, whatever events it makes: its
// press ends the wait, and neither its auto-repeat (key-downs and characters
// from the window) nor its release, which come once the briefing is over,
// press the forward button. The next stroke does.
TEST_F(BriefingTest, AKeyHeldAtTheWaitActsOnceAndLeavesTheEndToTheNextStroke) {
  const struct {
    const char* name;
    uint8_t dik;
    uint32_t virtualKey;
    // The same key in three forms: the device code, the virtual key of the window's key-down
    // message and the character typed.
    char16_t ch;
  } keys[] = {{"space", 57, 0x20, u' '}, {"a letter", 17, 'W', u'w'}, {"return", 28, 0x0D, 0x0D}};
  for (const auto& k : keys) {
    SCOPED_TRACE(k.name);
    const std::string id = "held" + std::to_string(k.dik);
    // The pan ends at 1 second and nothing follows it, so the briefing finishes while the key is
    // still held. That is the moment when a repeated key event could wrongly close it.
    play(actionsXml(id, "<A type=\"3\" start=\"0\"/><A type=\"2\" start=\"0.5\" duration=\"0.5\" target=\"300 200\"/>"),
         id);
    ui_.frame();
    ASSERT_TRUE(briefing_->isWaiting());
    ui_.devices->key(k.dik, true);
    // The device press is sent once, but the window messages come again in each frame, as
    // auto-repeat delivers them. Eight frames carry the clock well past the end of the pan.
    for (int frame = 0; frame < 8; ++frame) {
      ui_.keyDown(k.virtualKey);
      ui_.type(k.ch, k.dik);
      ui_.frame();
    }
    ASSERT_FALSE(briefing_->isWaiting());
    ASSERT_TRUE(briefing_->isFinished());
    EXPECT_FALSE(ended()) << "while held";
    ui_.devices->key(k.dik, false);
    ui_.frame();
    // This release completes the stroke that ended the wait, so it must not count as a new event
    // for the finished briefing.
    EXPECT_FALSE(ended()) << "by its release";
    key(k.dik);
    EXPECT_TRUE(ended()) << "by the next stroke";
  }
}

// The level that follows connects its Escape (the in-game menu) when the
// briefing ends: the release of the Escape that ended it must not reach it.
TEST_F(BriefingTest, TheEscapeThatEndsAFinishedBriefingDoesNotActAfterIt) {
  play(actionsXml("f", "<A type=\"0\" start=\"0\"/>"), "f");
  ui_.frame();
  ASSERT_TRUE(briefing_->isFinished());
  ui_.devices->key(1, true);
  ui_.frame();
  ASSERT_TRUE(ended());
  int escapes = 0;
  // Connected after the briefing has ended but before Escape is released, just as the following
  // level does. Without the release being held back, the handler would run for a stroke made in
  // the briefing.
  boost::signals2::scoped_connection next =
      Engine::getInput()->connectKey(Engine::keyReleased(Engine::KEY_ESCAPE), [&escapes] { ++escapes; });
  ui_.devices->key(1, false);
  ui_.frame();
  EXPECT_EQ(escapes, 0);
  // Press and release within one frame are both delivered, so even a very quick stroke counts.
  ui_.devices->key(1, true);
  ui_.devices->key(1, false);
  ui_.frame();
  EXPECT_EQ(escapes, 1) << "the next stroke counts";
}

TEST_F(BriefingTest, ForwardButtonEndsItAtAnyTime) {
  play(actionsXml("g", "<A type=\"3\" start=\"0\"/><A type=\"0\" start=\"5\"/>"), "g");
  ui_.frame();
  // Fires the button's click signal directly, without a mouse. The briefing is held at a wait and
  // has an action left at 5 seconds; neither may delay the end.
  briefing_->getFwdButton()->clickSignal(briefing_->getFwdButton());
  EXPECT_TRUE(ended());
  EXPECT_FALSE(briefing_->isWaiting());
  EXPECT_FALSE(briefing_->getPressAnyKey()->getVisibleFlag());
  ui_.frame(3);  // the view is hidden and disabled: nothing more happens
  EXPECT_TRUE(getGame()->getController().isStarted());
}

namespace {

// Turns the colour into text with six decimals per channel, so that whole openings can be compared
// as one string and a mismatch can be read.
std::string colourText(const Engine::cColor& c) {
  return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," + std::to_string(c.a);
}

std::string pointText(const Engine::cVector2& p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

// A briefing as the shipped levels write one: the reporter speaks, waits for
// a key, then the camera glides on and the pointer shows the place.
std::string shippedLike(const std::string& id, const std::string& words, const std::string& focus) {
  // The speech runs from 0.5 to 3.5 seconds, the wait starts just as it ends, and the pan lasts
  // from 4 to 5.5 seconds.
  return "<B id=\"" + id + "\"><A type=\"0\" start=\"0\" duration=\"1\" target=\"" + focus +
         "\"/><A type=\"1\" start=\"0.5\" duration=\"3\" text=\"" + words +
         "\"/><A type=\"3\" start=\"3.5\" duration=\"0.5\"/><A type=\"2\" start=\"4\" duration=\"1.5\" "
         "target=\"300 200\"/></B>";
}

} // namespace

// The one briefing view of a run plays every briefing: each one opens as the
// first of the run did, whatever the one before it left behind.
TEST_F(BriefingTest, EveryBriefingOpensAsTheFirstOfTheRunDid) {
  // The two focus points call for different layouts: (600, 100) brings the left reporter, (100,
  // 500) the right reporter and the upper bubble. A leftover from one briefing therefore shows in
  // the other.
  const std::string data = "<BreafData>" + shippedLike("a", "The brook cuts the valley in two.", "600 100") +
                           shippedLike("b", "Welcome to the valley!", "100 500") + "</BreafData>";
  // What the player sees as the briefing comes up, then its first sentence.
  const auto opening = [&](const std::string& id) {
    play(data, id);
    Engine::cTextAnimButton* button = briefing_->getFwdButton();
    // Taken right after play(), before a further frame, so anything left from the briefing before
    // is caught before an update can cover it up.
    std::string seen = "label \"" + Engine::toNarrow(button->getLabel().getText()) + "\" in " +
                       colourText(button->getLabel().getColor()) + (briefing_->isWaiting() ? "; waiting" : "") +
                       (briefing_->getPressAnyKey()->getVisibleFlag() ? "; press any key" : "") + " in " +
                       colourText(briefing_->getPressAnyKey()->getColor()) +
                       (briefing_->getPointer()->getVisibleFlag() ? "; pointer" : "") +
                       (briefing_->getReporterLeft()->getVisibleFlag() ? "; left reporter" : "") +
                       (briefing_->getReporterRight()->getVisibleFlag() ? "; right reporter" : "") + "; camera at " +
                       pointText(briefing_->getCamera()->getPosition()) + "; clock " +
                       std::to_string(briefing_->getClock());
    // Looks for a visible bubble for up to eight frames, two seconds. If none comes up, the result
    // says so and the comparison fails with readable text.
    for (int frame = 0; frame < 8; ++frame) {
      for (Engine::cPicture* bubble : {briefing_->getBubleUp(), briefing_->getBubleDown()}) {
        if (!bubble->getVisibleFlag()) continue;
        cBriefingText* text = bubble == briefing_->getBubleUp() ? briefing_->getTextUp() : briefing_->getTextDown();
        seen += "; first sentence \"" + Engine::toNarrow(text->getText()) + "\" at clock " +
                std::to_string(briefing_->getClock());
        // At the prompt, a key's press goes on (its release is the same stroke).
        for (int wait = 0; wait < 30 && !briefing_->isWaiting(); ++wait) ui_.frame();
        ui_.devices->key(57, true);
        ui_.frame();
        // Recorded between press and release, so it tells whether the press alone ended the wait.
        // A stroke left half counted by the briefing before would change this part.
        seen += briefing_->isWaiting() ? "; a press at the prompt does nothing" : "; a press at the prompt goes on";
        ui_.devices->key(57, false);
        ui_.frame();
        return seen;
      }
      ui_.frame();
    }
    return seen + "; no sentence";
  };
  // A key is sent at a wait or at the finish; otherwise time just passes. The limit of 60 rounds
  // makes a stuck briefing fail the ended() check instead of hanging the test.
  const auto keysToTheEnd = [this] {
    for (int frame = 0; frame < 60 && !ended(); ++frame) {
      if (briefing_->isWaiting() || briefing_->isFinished()) {
        key(57);
      } else {
        ui_.frame();
      }
    }
  };
  // Bounded for the same reason: 30 frames are 7.5 seconds, and the wait is due at 3.5.
  const auto untilWaiting = [this] {
    for (int frame = 0; frame < 30 && !briefing_->isWaiting(); ++frame) ui_.frame();
  };
  const auto escapeWhileTyping = [&] {
    play(data, "a");
    ui_.frame(4);  // clock 1: the first sentence types
    key(1);
  };
  const auto escapeAtPressAnyKey = [&] {
    play(data, "a");
    untilWaiting();
    key(1);
  };
  const struct {
    const char* before;
    std::function<void()> end;
  } cases[] = {
      {"a briefing played to its end by keys", [&] {
         play(data, "a");
         keysToTheEnd();
       }},
      {"the forward button while the sentence types", [&] {
         play(data, "a");
         ui_.frame(4);
         briefing_->getFwdButton()->clickSignal(briefing_->getFwdButton());
       }},
      {"Escape while the sentence types", escapeWhileTyping},
      {"Escape at press any key", escapeAtPressAnyKey},
      // Escape's press acts on the sentence, its release ends the briefing
      // before the briefing's own input sees it.
      {"Escape while the sentence types, then Escape at press any key", [&] {
         escapeWhileTyping();
         escapeAtPressAnyKey();
       }},
  };
  // The reference openings by briefing id, each taken from a view that has played nothing before.
  std::map<std::string, std::string> first;
  for (const char* id : {"a", "b"}) {
    freshView();
    first[id] = opening(id);
    // Checks the references themselves. Without this, a fault that spoils every opening alike
    // would go unnoticed, because the later comparisons would still agree.
    EXPECT_NE(first[id].find("label \"Skip\""), std::string::npos) << first[id];
    EXPECT_EQ(first[id].find("waiting"), std::string::npos) << first[id];
    EXPECT_NE(first[id].find("goes on"), std::string::npos) << first[id];
    keysToTheEnd();
  }
  EXPECT_NE(first["a"].find("\"The brook cuts the valley in two.\""), std::string::npos) << first["a"];
  EXPECT_NE(first["b"].find("\"Welcome to the valley!\""), std::string::npos) << first["b"];
  for (const auto& c : cases) {
    for (const char* id : {"a", "b"}) {
      SCOPED_TRACE(std::string(c.before) + ", then briefing " + id);
      // Starts from a new view, so the one thing that differs from the reference is the way the
      // briefing before was ended.
      freshView();
      c.end();
      ASSERT_TRUE(ended());
      EXPECT_EQ(opening(id), first[id]);
      // An equal opening is not enough: the second briefing must also react to keys all the way to
      // its end.
      keysToTheEnd();
      EXPECT_TRUE(ended()) << "its keys play it through as the first time";
    }
  }
}

TEST_F(BriefingTest, UnknownIdIsFatal) {
  briefing_->loadBriefData(test::parseXml("<BreafData/>"));
  try {
    briefing_->start("ghost");
    FAIL() << "no error";
  } catch (const std::string& error) {
    // The error is thrown as a std::string, not as an exception class, and must name the missing
    // id.
    EXPECT_EQ(error, "cBriefing::actions(): briefing with id = ghost was not found");
  }
  briefing_->hide();  // its next update would throw again
}

namespace {

// Same fixture with a reduced layout: neither ColorPeriod nor PointerPeriod is given. The Lips
// element is present but empty, which is accepted, while leaving it out altogether is an error.
class BriefingWithoutPeriodsTest : public BriefingTest {
protected:
  BriefingWithoutPeriodsTest()
      : BriefingTest("<Brief Visible=\"1\" Enable=\"1\" ColorParams=\"0.2 0.8\" PointerLeftUp=\"-10 0\""
                     " PointerRightDown=\"30 0\"><Pointer Visible=\"1\" Enable=\"1\"/><Lips/></Brief>") {}
};

} // namespace

TEST_F(BriefingWithoutPeriodsTest, ColourStaysHighAndPointerStandsAtTheMiddle) {
  // The pan takes no time and brings up the pointer; the wait after it then holds the clock, so
  // the view is checked at rest.
  play(actionsXml("n", "<A type=\"2\" start=\"0\" duration=\"0\" target=\"50 50\"/><A type=\"3\" start=\"0.1\"/>"),
       "n");
  ui_.frame(3);
  // Without a period the level does not swing and stays at the second value of ColorParams.
  EXPECT_FLOAT_EQ(briefing_->pulseLevel(), 0.8f);
  // The ends are x = -10 and x = 30, so the middle is 10 and the pointer stands at 50 + 10 = 60.
  // The target lies to the right of the screen's middle, which is the origin here, so nothing is
  // mirrored.
  EXPECT_EQ(briefing_->getPointer()->getPosition(), Engine::cVector2(60.0f, 50.0f));
}

TEST(BriefingLayoutTest, LayoutWithoutLipsNamesTheElementAndTheFile) {
  test::GameDataFiles files;
  files.extra.emplace_back("UI/BreafPanel.xml", "<Brief/>");
  test::GameConfigRig data(files);
  try {
    // The constructor reads the layout, so the error has to come from this line alone, without
    // loading or starting a briefing.
    cBriefing briefing(nullptr);
    FAIL() << "no error";
  } catch (const Engine::cString<std::string>& error) {
    EXPECT_NE(error.find("Lips"), std::string::npos) << error;
    EXPECT_NE(error.find("UI/BreafPanel.xml"), std::string::npos) << error;
  }
}

// --- the briefing state ------------------------------------------------------------

namespace {

// Adds sound to the briefing fixture so that music can be checked. Both sound objects are made
// after the base fixture is complete and are released, game sounds first, before the base
// destructor pops the states.
class BriefStateTest : public BriefingTest {
protected:
  BriefStateTest() {
    sound_ = std::make_unique<Engine::cSound>();
    sounds_ = std::make_unique<cGameSounds>();
  }
  ~BriefStateTest() override {
    sounds_.reset();
    sound_.reset();
  }
  // Set during member initialisation, before the constructor body creates the sound object. SDL's
  // dummy driver lets it open without audio hardware.
  test::ScopedEnv driver_{"SDL_AUDIODRIVER", std::string("dummy")};
  std::unique_ptr<Engine::cSound> sound_;
  std::unique_ptr<cGameSounds> sounds_;
};

} // namespace

TEST_F(BriefStateTest, EscapeEndsTheBriefingLikeItsLastAction) {
  cBriefing* first = briefing_;
  // The wait holds the clock, so the action at 5 seconds is not reached. Escape has to end the
  // briefing all the same and stop its music.
  play(actionsXml("e", "<A type=\"3\" start=\"0\"/><A type=\"0\" start=\"5\"/>"), "e");
  EXPECT_TRUE(sounds_->hasMusic());
  EXPECT_TRUE(briefing_->isEnabled());
  key(1);
  EXPECT_TRUE(ended());
  EXPECT_FALSE(sounds_->hasMusic());
  EXPECT_FALSE(briefing_->getEnabledFlag());
  key(1);  // no longer listening
  // A second Escape must not pop the play state as well; the count stays at 1 and the play state
  // was resumed once.
  EXPECT_EQ(engine().getStateCount(), 1u);
  EXPECT_EQ(base_.resumes, 1);

  // The view is made once per run and reused.
  BriefState::instance()->Create();
  // Create() on an existing view keeps it, so pointers taken earlier remain valid until Destroy().
  EXPECT_EQ(BriefState::instance()->getView(), first);
  play(actionsXml("e2", "<A type=\"0\" start=\"0\"/>"), "e2");
  EXPECT_TRUE(briefing_->isVisible());
  EXPECT_EQ(engine().getStateCount(), 2u);
}
