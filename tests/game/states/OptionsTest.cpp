// The options dialog in its dialog state over a recording sound system, a
// graphics object whose window fits the desktop or not and a journal of the
// settings: live volumes, start values that set nothing, the full-screen tick
// with and without room for a window, the tick from the settings, greyed
// sliders without sound, the profile written on close, and a system message
// that outlives the options.
#include "game/states/Options.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/InputCodes.h"
#include "engine/core/Profiles.h"
#include "engine/core/Settings.h"
#include "engine/core/String.h"
#include "engine/platform/Logic.h"
#include "engine/platform/Sound.h"
#include "engine/ui/View.h"
#include "game/states/DialogState.h"
#include "game/states/SystemMessage.h"
#include "support/FakeGraphics.h"
#include "support/ScopedEnv.h"
#include "support/ThrownText.h"
#include "support/game/DialogRig.h"

namespace {

using Journal = std::vector<std::string>;
using OptionsState = CDialogState<cOptions>;


// The position, size and deep values are plain layout data, but two parts of this text carry test
// results: the StyleCommon deep of 12000 is what the opening test reads back from the dialog, and
// both volume sliders and their bars run to 100, so a volume in percent needs no scaling between
// them.
const char* const kOptionsLayout =
    "<Options><StyleCommon Visible=\"1\" Enable=\"1\" position=\"512 384\" size=\"560 400\" deep=\"12000\"/>"
    "<SoundVolume Visible=\"1\" Enable=\"1\" position=\"560 320\" size=\"256 12\" deep=\"12002\" Min=\"0\" "
    "Max=\"100\" Layout=\"0\"><Slider Visible=\"1\" Enable=\"1\" size=\"24 32\" deep=\"12003\"/></SoundVolume>"
    "<MusicVolume Visible=\"1\" Enable=\"1\" position=\"560 400\" size=\"256 12\" deep=\"12002\" Min=\"0\" "
    "Max=\"100\" Layout=\"0\"><Slider Visible=\"1\" Enable=\"1\" size=\"24 32\" deep=\"12003\"/></MusicVolume>"
    "<SoundFloat Visible=\"1\" position=\"560 342\" size=\"256 8\" deep=\"12001\" ProgressMaxValue=\"100\"/>"
    "<MusicFloat Visible=\"1\" position=\"560 422\" size=\"256 8\" deep=\"12001\" ProgressMaxValue=\"100\"/>"
    "<FullScreen Visible=\"1\" Enable=\"1\" position=\"448 470\" size=\"32 32\" deep=\"12002\">"
    "<Tick Visible=\"1\" position=\"448 470\" size=\"32 32\" deep=\"12003\"/></FullScreen>"
    "<OkButton Visible=\"1\" Enable=\"1\" position=\"512 540\" size=\"128 48\" deep=\"12001\"/></Options>";

const char* const kMessage =
    "<SystemMessage><OkButton Visible=\"1\" Enable=\"1\" position=\"512 430\" size=\"128 48\" "
    "deep=\"15002\"/></SystemMessage>";

// The keys go in as raw attribute text, so the caller writes the quotes. With fullscreen="1" the
// element becomes <graphics fullscreen="1" width="1024" height="768"/>; with an empty string the
// full-screen entry is absent, which is not the same as an entry holding 0.
std::string settingsFile(const std::string& graphicsKeys) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><main><graphics " + graphicsKeys +
         " width=\"1024\" height=\"768\"/></main>";
}

// Writes each volume set through the virtual setters to the journal and passes it on to the real
// sound system, so a test can check both the call and the volume that results.
class RecordingSound : public Engine::cSound {
public:
  explicit RecordingSound(Journal& journal) : journal_(journal) {
    // The calls name the base class on purpose: an unqualified call would run the overrides below
    // and put the start values 80 and 60 in the journal, which the opening test expects to be
    // empty.
    Engine::cSound::setSoundVolume(80);
    Engine::cSound::setMusicVolume(60);
  }
  bool isDisabled() const override { return disabled; }
  void setSoundVolume(unsigned percent) override {
    journal_.push_back("sound " + std::to_string(percent));
    Engine::cSound::setSoundVolume(percent);
  }
  void setMusicVolume(unsigned percent) override {
    journal_.push_back("music " + std::to_string(percent));
    Engine::cSound::setMusicVolume(percent);
  }
  bool disabled = false;

private:
  // Held by reference and shared with the settings, so sound and settings entries stand in one
  // list in the order they were made. The journal has to outlive both objects.
  Journal& journal_;
};

// Journals boolean writes as group/key and the value, such as "graphics/fullscreen false", then
// stores them. Writes through other setters leave no entry.
class JournalSettings : public Engine::cSettings {
public:
  explicit JournalSettings(Journal& journal) : Engine::cSettings("sys/settings.xml"), journal_(journal) {}
  void setBool(const std::wstring& group, const std::wstring& key, bool value) override {
    journal_.push_back(Engine::toNarrow(group + L"/" + key) + (value ? " true" : " false"));
    Engine::cSettings::setBool(group, key, value);
  }

private:
  Journal& journal_;
};

class RoomGraphics : public test::FakeGraphics {
public:
  bool windowFitsDesktop() const override { return fits; }
  // The mode changes asked for, without the frames drawn.
  Journal modeChanges() const {
    Journal changes;
    for (const std::string& call : calls) {
      // Searching backwards from position 0 can match at the start of the text and nowhere else,
      // so this is a starts-with test: "mode 1" is kept, a call that has the word further on is
      // not.
      if (call.rfind("mode", 0) == 0) changes.push_back(call);
    }
    return changes;
  }
  bool fits = true;
};

// The shown messages: each takes input while up.
std::vector<cSystemMessage*> shownMessages() {
  std::vector<cSystemMessage*> found;
  for (Engine::cView* view : Engine::getUpdateSet()) {
    // The update set holds views of all kinds; the cast gives null for those that are not
    // messages. The result is a separate list, so a caller may delete the messages while walking
    // it.
    if (auto* message = dynamic_cast<cSystemMessage*>(view)) found.push_back(message);
  }
  return found;
}

class OptionsTest : public testing::Test {
protected:
  // The rig comes first because it supplies the files: the settings object made in the body names
  // sys/settings.xml, and the dialog needs its layout when a test opens it.
  explicit OptionsTest(const std::string& graphicsKeys = "fullscreen=\"1\"")
      : rig_({{"MainMenu/Options.xml", kOptionsLayout},
              {"MainMenu/SystemMessage.xml", kMessage},
              {"sys/settings.xml", settingsFile(graphicsKeys)}}) {
    settings_ = std::make_unique<JournalSettings>(journal_);
    sound_ = std::make_unique<RecordingSound>(journal_);
    graphics_ = std::make_unique<RoomGraphics>();
    OptionsState::instance()->setPopOnClose(true);
    OptionsState::instance()->setEscapeCloses(true);
  }
  ~OptionsTest() override {
    // Order matters here. Messages are marked for deletion and the states popped first, then one
    // frame carries out the pending deletions while graphics, sound and settings still exist.
    // These go last, in the reverse of the order they were made.
    for (cSystemMessage* message : shownMessages()) Engine::cView::deleteLater(message);
    while (rig_.engine().getStateCount() > 0) rig_.engine().popState();
    rig_.ui.frame();
    profiles_.reset();
    // The properties are static and outlive the store, so volumes saved by one test would
    // otherwise still be there in the next.
    Engine::cProfiles::clearProps();
    graphics_.reset();
    sound_.reset();
    settings_.reset();
  }

  // The reference is good until the dialog is closed and a frame has run; after that it dangles.
  cOptions& open() {
    rig_.engine().pushState(OptionsState::instance());
    return *OptionsState::instance()->getDialog();
  }
  // Closes by OK and lets the frame delete the dialog.
  void closeByOk(cOptions& options) {
    options.getOkButton().clickSignal(&options.getOkButton());
    rig_.ui.frame();
  }
  // Needs profiles_ to be set, since the file is named after the current profile's id.
  std::wstring profileFile() const {
    return test::readUtf16File(home_.dataFolder() + Engine::cProfiles::getProfilesFolder() +
                               profiles_->getCurrentId() + ".xml");
  }

  // Declared first so that the variable is set before the sound system is made in the constructor
  // body. SDL's dummy driver needs no audio device.
  test::ScopedEnv driver_{"SDL_AUDIODRIVER", std::string("dummy")};
  test::DialogRig rig_;
  Journal journal_;
  std::unique_ptr<JournalSettings> settings_;
  std::unique_ptr<RecordingSound> sound_;
  std::unique_ptr<RoomGraphics> graphics_;
  std::unique_ptr<Engine::cProfiles> profiles_;
  // Refers into rig_ and so must stay declared after it.
  const test::ScopedDataHome& home_ = rig_.home();
};

class OptionsWithoutFullScreenEntry : public OptionsTest {
protected:
  OptionsWithoutFullScreenEntry() : OptionsTest("") {}
};

} // namespace

TEST_F(OptionsTest, OpeningShowsTheVolumesAndTheSettingAndSetsNothing) {
  cOptions& options = open();
  // The streamed part is evaluated only when the check fails, so front() is not called on an empty
  // journal.
  EXPECT_TRUE(journal_.empty()) << journal_.front();
  EXPECT_EQ(options.getDeep(), 12000.0f);
  EXPECT_EQ(options.getSoundSlider().getValue(), 80.0f);
  EXPECT_EQ(options.getMusicSlider().getValue(), 60.0f);
  EXPECT_EQ(options.getSoundBar().getValue(), 80.0f);
  EXPECT_EQ(options.getMusicBar().getValue(), 60.0f);
  EXPECT_TRUE(options.getFullScreenTick().isChecked());
  EXPECT_TRUE(options.getSoundSlider().isEnabled());
}

TEST_F(OptionsWithoutFullScreenEntry, AnAbsentEntryShowsUnticked) {
  cOptions& options = open();
  EXPECT_FALSE(options.getFullScreenTick().isChecked());
}

TEST_F(OptionsTest, SlidersSetTheWholeVolumeLiveAndTheBarTheValue) {
  cOptions& options = open();
  // The volume drops the fraction instead of rounding: 37.6 sets 37 and 49.9 sets 49, while the
  // bars keep the exact values.
  options.getSoundSlider().valueSignal(37.6f);
  options.getMusicSlider().valueSignal(49.9f);
  EXPECT_EQ(journal_, (Journal{"sound 37", "music 49"}));
  EXPECT_EQ(sound_->getSoundVolume(), 37u);
  EXPECT_EQ(sound_->getMusicVolume(), 49u);
  EXPECT_FLOAT_EQ(options.getSoundBar().getValue(), 37.6f);
  EXPECT_FLOAT_EQ(options.getMusicBar().getValue(), 49.9f);
}

TEST_F(OptionsTest, WithoutSoundTheSlidersAreGreyed) {
  // Set before the dialog opens, so that it is built with sound already off.
  sound_->disabled = true;
  cOptions& options = open();
  EXPECT_FALSE(options.getSoundSlider().isEnabled());
  EXPECT_FALSE(options.getMusicSlider().isEnabled());
  EXPECT_TRUE(options.getOkButton().isEnabled());
  EXPECT_EQ(options.getSoundBar().getValue(), 80.0f);
}

TEST_F(OptionsTest, UntickingFullScreenKeepsItWhenTheWindowCannotFit) {
  // With room, the click writes false and asks for one mode change. Without room, the setting goes
  // false and back to true, with a mode change for each, and one message is shown.
  const struct {
    bool fits;
    Journal settings;
    Journal resets;
    size_t messages;
    bool tickedAfter;
  } cases[] = {{true, {"graphics/fullscreen false"}, {"mode 1"}, 0, false},
               {false, {"graphics/fullscreen false", "graphics/fullscreen true"}, {"mode 1", "mode 1"}, 1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fits ? "fits" : "does not fit");
    // The case with room leaves the setting false, so each round puts it back to true first. The
    // journal is cleared afterwards to drop this write.
    settings_->setBool(L"graphics", L"fullscreen", true);
    journal_.clear();
    graphics_->calls.clear();
    graphics_->fits = c.fits;
    cOptions& options = open();
    options.getFullScreenTick().click();
    EXPECT_EQ(journal_, c.settings);
    EXPECT_EQ(graphics_->modeChanges(), c.resets);
    const std::vector<cSystemMessage*> messages = shownMessages();
    EXPECT_EQ(messages.size(), c.messages);
    // Disabled until the message's OK.
    EXPECT_EQ(options.isEnabled(), c.fits);
    rig_.ui.frame();
    EXPECT_EQ(options.isEnabled(), c.fits);
    if (!messages.empty()) {
      messages.front()->onOk();
      EXPECT_TRUE(options.isEnabled());
    }
    rig_.ui.frame();
    EXPECT_TRUE(shownMessages().empty());
    EXPECT_EQ(options.getFullScreenTick().isChecked(), c.tickedAfter);
    // A frame that finds no room writes full screen again, without a reset.
    EXPECT_EQ(graphics_->modeChanges(), c.resets);
    // Starts as the opposite of the expected value, so a read that leaves the variable untouched
    // fails the check below.
    bool stored = !c.tickedAfter;
    settings_->getBool(L"graphics", L"fullscreen", stored);
    EXPECT_EQ(stored, c.tickedAfter);
    closeByOk(options);
    EXPECT_EQ(rig_.engine().getStateCount(), 1u);
  }
}

TEST_F(OptionsTest, ClosingStoresTheVolumesInTheProfileOnlyWithAStore) {
  // Without a store nothing is written anywhere.
  closeByOk(open());
  // A property that was not stored reads as 0, so the volume of 80 has not been written.
  EXPECT_EQ(Engine::cProfiles::getProp<unsigned int>(L"SoundVolume"), 0u);

  profiles_ = std::make_unique<Engine::cProfiles>(L"Ann");
  cOptions& options = open();
  options.getSoundSlider().valueSignal(25.0f);
  closeByOk(options);
  EXPECT_TRUE(Engine::cProfiles::getProp<bool>(L"SaveSettings"));
  EXPECT_EQ(Engine::cProfiles::getProp<unsigned int>(L"SoundVolume"), 25u);
  // The music slider was not moved: 60 is the start value, so closing stores both volumes and not
  // just the changed one.
  EXPECT_EQ(Engine::cProfiles::getProp<unsigned int>(L"MusicVolume"), 60u);
  const std::wstring saved = profileFile();
  EXPECT_NE(saved.find(L"SoundVolume"), std::wstring::npos) << Engine::toNarrow(saved);
  EXPECT_NE(saved.find(L"SaveSettings"), std::wstring::npos) << Engine::toNarrow(saved);
}

TEST_F(OptionsTest, AMessageThatOutlivesTheOptionsReachesNothing) {
  // Escape closes the options while their message is up (the dialog state's
  // Escape stays subscribed); the message's OK must not reach the deleted
  // dialog. The sanitizer build catches a use after free here.
  graphics_->fits = false;
  cOptions& options = open();
  options.getFullScreenTick().click();
  ASSERT_EQ(shownMessages().size(), 1u);
  cSystemMessage* message = shownMessages().front();
  int closed = 0;
  // Counts the closing from outside the options, to show that the message's own OK still works
  // once they are gone.
  message->connectClosed([&closed](Engine::cView*) { ++closed; });
  rig_.releaseKey(Engine::KEY_ESCAPE);
  EXPECT_EQ(rig_.engine().getStateCount(), 1u);
  EXPECT_FALSE(OptionsState::instance()->getDialog());
  message->onOk();
  EXPECT_EQ(closed, 1);
  rig_.ui.frame();
  EXPECT_FALSE(Engine::cView::isLive(message));
}

TEST_F(OptionsTest, AMessageStillOpenGoesWithTheEnginesShutdown) {
  graphics_->fits = false;
  open().getFullScreenTick().click();
  ASSERT_EQ(shownMessages().size(), 1u);
  const cSystemMessage* message = shownMessages().front();
  rig_.engine().shutdown();
  // The flag is static and would carry over into the fixture's destructor and the tests that
  // follow.
  CGameEngine::setTearingDown(false);
  EXPECT_FALSE(Engine::cView::isLive(message));
  EXPECT_TRUE(shownMessages().empty());
}

// Stands outside the fixture because the constructor is expected to throw: the layout has an OK
// button but no StyleCommon, and the thrown text is "Style".
TEST(Options, LayoutWithoutStyleCommonFailsWithStyle) {
  test::DialogRig rig{{{"MainMenu/Options.xml", "<Options><OkButton/></Options>"}}};
  EXPECT_EQ(test::thrownAs<Engine::cString<std::string>>([] { cOptions options(nullptr); }), "Style");
}
