// The game's yes/no question in its dialog state over a small asker: the keys'
// answers, the hide (and so the pop) before the asker's handlers, one answer
// for two keys released in one frame, the template's required style, and a
// layout without the answer buttons.
#include "game/states/YesNoPanel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/InputCodes.h"
#include "engine/core/String.h"
#include "engine/ui/TextAnimButton.h"
#include "game/states/DialogState.h"
#include "support/ThrownText.h"
#include "support/game/DialogRig.h"

namespace {

using QuestionState = CDialogState<cYesNoPanel>;


const char* const kPanelLayout =
    "<PanelYesNo><StyleCommon Visible=\"1\" Enable=\"1\" position=\"512 384\" size=\"480 260\" deep=\"12000\"/>"
    "<YesButton Visible=\"1\" Enable=\"1\" position=\"432 450\" size=\"128 48\" deep=\"12001\"/>"
    "<NoButton Visible=\"1\" Enable=\"1\" position=\"592 450\" size=\"128 48\" deep=\"12001\"/>"
    "<Text Visible=\"1\" position=\"512 350\" size=\"340 110\" deep=\"12001\"/></PanelYesNo>";

// Pushes the question and wires the answers as the map or the game menu do;
// each answer notes itself and whether the question's state was gone by then.
class Asker {
public:
  explicit Asker(test::DialogRig& rig) : rig_(rig) {}

  cYesNoPanel& ask() {
    rig_.engine().pushState(QuestionState::instance());
    cYesNoPanel& panel = *QuestionState::instance()->getDialog();
    panel.setQuestion(L"Start the level?");
    panel.connectYes([this] { note("yes"); });
    panel.connectNo([this] { note("no"); });
    return panel;
  }

  std::vector<std::string> answers;

private:
  void note(const std::string& answer) {
    answers.push_back(answer + (rig_.engine().getStateCount() == 1 ? " after the pop" : " over the question"));
  }

  test::DialogRig& rig_;
};

class YesNoPanelTest : public testing::Test {
protected:
  void SetUp() override {
    QuestionState::instance()->setHideOnPause(false);
    QuestionState::instance()->setPopOnClose(true);
    QuestionState::instance()->setEscapeCloses(false);
  }

  test::DialogRig rig{{{"Common/PanelYesNo.xml", kPanelLayout}}};
  Asker asker{rig};
};

} // namespace

TEST_F(YesNoPanelTest, KeysAnswerAfterThePanelHidesAndItsStatePops) {
  const struct {
    int key;
    const char* answer;
  } cases[] = {{Engine::KEY_ENTER, "yes after the pop"}, {Engine::KEY_SPACE, "yes after the pop"}, {Engine::KEY_ESCAPE, "no after the pop"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    asker.answers.clear();
    cYesNoPanel& panel = asker.ask();
    EXPECT_EQ(panel.getDeep(), 12000.0f);
    rig.releaseKey(c.key);
    EXPECT_EQ(asker.answers, std::vector<std::string>{c.answer});
    EXPECT_EQ(rig.engine().getStateCount(), 1u);
  }
}

TEST_F(YesNoPanelTest, AClickAnswersAsTheKeyDoes) {
  asker.ask();
  rig.ui.clickAt(592, 450);
  EXPECT_EQ(asker.answers, std::vector<std::string>{"no after the pop"});
}

TEST_F(YesNoPanelTest, TwoAnswerKeysReleasedInOneFrameAnswerOnce) {
  // The answered panel waits hidden for the frame's deletion pass; its keys
  // must not answer again (the map's continue question would continue the
  // saved game and then delete it).
  asker.ask();
  rig.releaseKeys({Engine::KEY_ENTER, Engine::KEY_ESCAPE});
  EXPECT_EQ(asker.answers, std::vector<std::string>{"yes after the pop"});
  asker.answers.clear();
  asker.ask();
  rig.releaseKeys({Engine::KEY_ESCAPE, Engine::KEY_SPACE});
  EXPECT_EQ(asker.answers, std::vector<std::string>{"no after the pop"});
}

TEST_F(YesNoPanelTest, APausedQuestionDoesNotAnswer) {
  asker.ask();
  QuestionState::instance()->Pause();
  rig.releaseKey(Engine::KEY_ENTER);
  EXPECT_TRUE(asker.answers.empty());
  QuestionState::instance()->Resume();
  rig.releaseKey(Engine::KEY_ENTER);
  EXPECT_EQ(asker.answers, std::vector<std::string>{"yes after the pop"});
}

TEST(YesNoPanel, LayoutWithoutStyleCommonFailsWithStyle) {
  test::DialogRig rig{{{"Common/PanelYesNo.xml", "<PanelYesNo><YesButton/></PanelYesNo>"}}};
  EXPECT_EQ(test::thrownAs<Engine::cString<std::string>>([] { cYesNoPanel panel(nullptr); }), "Style");
}

TEST(YesNoPanel, GivenLayoutWithoutAnswerButtonsStillAnswersByKey) {
  test::DialogRig rig{{{"Other/Question.xml", "<Q><StyleCommon Visible=\"1\" Enable=\"1\"/></Q>"}}};
  auto* panel = new cYesNoPanel(nullptr, "Other/Question.xml");
  panel->show();
  panel->enable();
  int yes = 0;
  panel->connectYes([&yes] { ++yes; });
  rig.releaseKey(Engine::KEY_SPACE);
  EXPECT_EQ(yes, 1);
  EXPECT_FALSE(panel->isVisible());
  Engine::cView::deleteLater(panel);
}

TEST_F(YesNoPanelTest, EscapeClosesAQuestionWhoseNoLosesSomethingWithoutAnAnswer) {
  const auto answer = [this](const char* which) {
    return [this, which] { asker.answers.push_back(which); };
  };
  cYesNoPanel::ask(L"Carry on?", answer("yes"), answer("no"), cYesNoPanel::EscapeKey::Closes);
  rig.releaseKey(Engine::KEY_ESCAPE);
  EXPECT_TRUE(asker.answers.empty());
  EXPECT_EQ(rig.engine().getStateCount(), 1u) << "closed: its state popped";
  rig.releaseKey(Engine::KEY_ENTER);
  EXPECT_TRUE(asker.answers.empty()) << "a closed question answers nothing later";

  // Its No still answers, by click; a question asked the ordinary way takes
  // Escape for No again (the next push builds a fresh panel).
  cYesNoPanel::ask(L"Carry on?", answer("yes"), answer("no"), cYesNoPanel::EscapeKey::Closes);
  rig.ui.clickAt(592, 450);
  EXPECT_EQ(asker.answers, std::vector<std::string>{"no"});
  asker.answers.clear();
  cYesNoPanel::ask(L"Start the level?", answer("yes"), answer("no"));
  rig.releaseKey(Engine::KEY_ESCAPE);
  EXPECT_EQ(asker.answers, std::vector<std::string>{"no"});
}
