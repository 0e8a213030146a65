// The modal tutorial tip's state pushed by the play state over the level: it
// closes by its OK button and by Escape, by Escape alone when the layout has no
// OK button, and its view is made once per run and reused.
#include "game/states/ModalTutorState.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/ui/TextAnimButton.h"
#include "game/model/TutorialTip.h"
#include "game/states/GameEngine.h"
#include "game/states/ModalTutorStateView.h"
#include "game/states/PlayState.h"
#include "support/UiInputRig.h"
#include "support/game/LevelRig.h"

namespace {

// Drives the tip through the play state's and engine's shared instances, with a plain level state
// at the bottom of the stack. The fixture pushes that level and creates the tip's view; the tests
// then raise tips with show() and feed clicks and keys through the input rig. A stack depth of 2
// means a tip is up, 1 that only the level is left. Those instances outlive a test, so the fixture
// empties the stack and destroys the tip state when it ends.
const char* const kWithOk =
    "<Tip Visible=\"1\" Enable=\"1\" size=\"300 200\"><Pointer/>"
    "<OkButton Visible=\"1\" Enable=\"1\" position=\"512 440\" size=\"128 48\"/></Tip>";
const char* const kWithoutOk = "<Tip Visible=\"1\" Enable=\"1\" size=\"300 200\"><Pointer/></Tip>";

// The level below the tip.
class LevelState : public CGameState {
public:
  void Init() override {}
  void Cleanup() override {}
  void Pause() override { ++pauses; }
  void Resume() override { ++resumes; }
  void Update(CGameEngine&) override {}
  int pauses = 0;
  int resumes = 0;
};

test::GameDataFiles tipFiles(const char* layout) {
  test::GameDataFiles files;
  files.extra.emplace_back("UI/ModalTutorView.xml", layout);
  return test::withLevelLayouts(files);
}

class ModalTutorStateTest : public testing::Test {
protected:
  // The layout goes to level_ in the initializer list, so its files are in place before Create()
  // runs in the body.
  explicit ModalTutorStateTest(const char* layout = kWithOk) : level_(tipFiles(layout)) {
    engine().changeState(&level_state_);
    ModalTutorState::instance()->Create();
    view_ = ModalTutorState::instance()->getView();
  }
  // The stack is emptied first: the engine was given a pointer to level_state_, a member that dies
  // with the fixture.
  ~ModalTutorStateTest() override {
    while (engine().getStateCount() > 0) engine().popState();
    ModalTutorState::instance()->Destroy();
    ui_.frame();
  }

  static CGameEngine& engine() { return CGameEngine::instance(); }
  void show(const wchar_t* text) {
    TutorialTip tip{UnitPtr()};
    tip.text = text;
    tip.target = Engine::cVector2(200, 200);
    CPlayState::instance().showTutorTip(tip);
  }
  // Press and release each get a frame of their own, so the next call with the same key is a new
  // press.
  void key(uint8_t dik) {
    ui_.devices->key(dik, true);
    ui_.frame();
    ui_.devices->key(dik, false);
    ui_.frame();
  }
  bool closed() const { return engine().getStateCount() == 1 && !view_->getVisibleFlag() && level_state_.resumes > 0; }

  test::UiInputRig ui_;
  test::LevelRig level_;
  LevelState level_state_;
  cModalTutorStateView* view_ = nullptr;
};

class ModalTutorWithoutOkTest : public ModalTutorStateTest {
protected:
  ModalTutorWithoutOkTest() : ModalTutorStateTest(kWithoutOk) {}
};

} // namespace

TEST_F(ModalTutorStateTest, TipClosesByOkOrEscapeAndTheViewIsReused) {
  const cModalTutorStateView* first = view_;
  for (const bool byOk : {true, false}) {
    SCOPED_TRACE(byOk ? "OK" : "Escape");
    // Zeroed each round so that closed() cannot pass on the previous round's resume; pauses runs
    // on, hence 1 in the OK round and 2 in the Escape round.
    level_state_.resumes = 0;
    show(byOk ? L"Press OK" : L"Press Escape");
    ASSERT_EQ(engine().getStateCount(), 2u);
    EXPECT_EQ(level_state_.pauses, byOk ? 1 : 2);
    EXPECT_TRUE(view_->isVisible());
    EXPECT_TRUE(view_->isEnabled());
    EXPECT_EQ(view_->getText(), byOk ? L"Press OK" : L"Press Escape");
    if (byOk) {
      const Engine::cVector2 ok = view_->getOkButton().getPosition();
      ui_.clickAt(ok.x, ok.y);
    } else {
      key(1);
    }
    EXPECT_TRUE(closed());
    key(1);  // no longer listening
    EXPECT_EQ(engine().getStateCount(), 1u);
    ModalTutorState::instance()->Create();
    EXPECT_EQ(ModalTutorState::instance()->getView(), first);
  }
}

TEST_F(ModalTutorWithoutOkTest, TipClosesByEscapeAlone) {
  show(L"No button");
  EXPECT_FALSE(view_->getOkButton().isVisible());
  // The centre given to the button in kWithOk: with no button in this layout, a click there must
  // leave the tip up.
  ui_.clickAt(512, 440);
  EXPECT_EQ(engine().getStateCount(), 2u);
  key(1);
  EXPECT_TRUE(closed());
}

TEST_F(ModalTutorStateTest, TipRaisedWhileOneIsUpWaitsForItsClose) {
  show(L"First");
  show(L"Second");
  EXPECT_EQ(engine().getStateCount(), 2u) << "pushed once";
  EXPECT_EQ(view_->getText(), L"First");
  const Engine::cVector2 ok = view_->getOkButton().getPosition();
  ui_.clickAt(ok.x, ok.y);
  // The click ends "First", but the waiting tip takes its place, so the depth stays 2 until Escape
  // closes "Second".
  EXPECT_EQ(engine().getStateCount(), 2u);
  EXPECT_TRUE(view_->isVisible());
  EXPECT_EQ(view_->getText(), L"Second");
  key(1);
  EXPECT_TRUE(closed());
  show(L"Third");
  EXPECT_EQ(view_->getText(), L"Third") << "nothing left waiting";
}
