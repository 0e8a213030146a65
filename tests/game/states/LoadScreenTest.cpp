// The load screen over the scripted frame loop: four idle frames, the level
// built on the fifth, then the resource log a batch per frame behind the bar,
// only the entries naming a type of the level loaded, and the callback.
#include "game/states/LoadScreen.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/Profiles.h"
#include "engine/platform/ResourceManager.h"
#include "engine/ui/ProgressFloat.h"
#include "game/model/Game.h"
#include "game/states/BriefState.h"
#include "game/states/ModalTutorState.h"
#include "game/states/PlayState.h"
#include "support/ErrorLog.h"
#include "support/UiInputRig.h"
#include "support/game/LevelRig.h"
#include "support/game/PlayLevel.h"

namespace {

class LoadScreenTest : public testing::Test {
protected:
  explicit LoadScreenTest(const std::string& layout = test::kLoadLayout) : level_(test::playLevelFiles(layout)) {
    test::errorLogText();
    test::writePlayPanel();
    Engine::cProfiles::setProp<int>(L"CurrentLevel", 1);
    BriefState::instance()->Create();
    ModalTutorState::instance()->Create();
  }
  ~LoadScreenTest() override {
    if (cLoadScreen* screen = cLoadScreen::getInstance()) Engine::cView::deleteLater(screen);
    CPlayState::instance().Cleanup();
    BriefState::instance()->Destroy();
    ModalTutorState::instance()->Destroy();
    ui_.frame();
  }

  // Per frame: the bar's value and the entries done once the frame ran.
  struct Frame {
    bool levelBuilt;
    float value;
    unsigned done;
    int callbacks;
  };
  std::vector<Frame> run(const std::string& log, int frames) {
    auto* screen = new cLoadScreen(log, [this] {
      ++callbacks_;
      lastValue_ = cLoadScreen::getInstance()->getProgress().getValue();
    }, 3);
    std::vector<Frame> seen;
    for (int frame = 1; frame <= frames; ++frame) {
      ui_.frame();
      screen = cLoadScreen::getInstance();
      seen.push_back({getGame() != nullptr, screen ? screen->getProgress().getValue() : -1.0f,
                      screen ? screen->getDone() : 99u, callbacks_});
    }
    return seen;
  }

  test::UiInputRig ui_;
  test::LevelRig level_;
  int callbacks_ = 0;
  float lastValue_ = -1.0f;  // the bar when the callback ran
};

} // namespace

TEST_F(LoadScreenTest, SevenEntriesAtThreePerFrameEndOnTheEighthFrame) {
  const std::vector<Frame> frames = run("res_log.xml", 9);
  for (int frame = 1; frame <= 4; ++frame) {
    SCOPED_TRACE(frame);
    EXPECT_FALSE(frames[frame - 1].levelBuilt);
    EXPECT_EQ(frames[frame - 1].done, 0u);
  }
  EXPECT_TRUE(frames[4].levelBuilt);
  EXPECT_EQ(frames[4].done, 0u);
  // Frames 6 and 7: the value counts the entries done before the batch.
  EXPECT_FLOAT_EQ(frames[5].value, 0.0f);
  EXPECT_EQ(frames[5].done, 3u);
  EXPECT_FLOAT_EQ(frames[6].value, 300.0f / 7.0f);
  EXPECT_EQ(frames[6].done, 6u);
  EXPECT_EQ(frames[6].callbacks, 0);
  // Frame 8: the last entry, 6/7 shown, the callback, and the screen goes.
  EXPECT_EQ(frames[7].callbacks, 1);
  EXPECT_FLOAT_EQ(lastValue_, 600.0f / 7.0f);
  EXPECT_FLOAT_EQ(frames[7].value, -1.0f) << "deleted at the end of its last frame";
  EXPECT_EQ(frames[8].callbacks, 1);

  std::set<std::string> kept;
  Engine::getResourceManager()->getLoadedNames(kept);
  for (const char* entry : test::kLogEntries) {
    std::string lower(entry);
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    SCOPED_TRACE(entry);
    EXPECT_EQ(kept.count(lower) == 1, std::string(entry).find("Base") != std::string::npos);
  }
}

TEST_F(LoadScreenTest, MissingOrEmptyLogEndsOnTheSixthFrameShowingNoProgress) {
  for (const char* log : {"missing_log.xml", "empty_log.xml"}) {
    SCOPED_TRACE(log);
    callbacks_ = 0;
    lastValue_ = -1.0f;
    const std::vector<Frame> frames = run(log, 6);
    EXPECT_EQ(frames[4].callbacks, 0);
    EXPECT_EQ(frames[5].callbacks, 1);
    EXPECT_FLOAT_EQ(lastValue_, 0.0f);
    CPlayState::instance().Cleanup();
    CPlayState::instance().makeRootView();
  }
}

TEST_F(LoadScreenTest, SecondScreenIsRefused) {
  auto* screen = new cLoadScreen("empty_log.xml", nullptr, 3);
  EXPECT_ANY_THROW(cLoadScreen("empty_log.xml", nullptr, 3));
  EXPECT_EQ(cLoadScreen::getInstance(), screen);
}

namespace {

class LoadScreenWithoutBarTest : public LoadScreenTest {
protected:
  LoadScreenWithoutBarTest() : LoadScreenTest("<Load Visible=\"1\" Enable=\"1\"/>") {}
};

} // namespace

TEST_F(LoadScreenWithoutBarTest, LayoutWithoutProgressKeepsTheBarsDefaults) {
  auto* screen = new cLoadScreen("empty_log.xml", [this] { ++callbacks_; }, 3);
  EXPECT_FLOAT_EQ(screen->getProgress().getMaxValue(), 100.0f);
  EXPECT_FALSE(screen->getProgress().getVisibleFlag());
  ui_.frame(6);
  EXPECT_EQ(callbacks_, 1);
}
