// The sound table over the real sound system on SDL's dummy driver (a recording
// subclass counts what it is asked to play): loading and its errors, the
// cooldowns of playSingle through the frame core's passes, the one music
// channel, unknown ids, a disabled sound system, and one sound heard in the mix.
#include "game/scene/GameSounds.h"

#include <boost/weak_ptr.hpp>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/FileSystem.h"
#include "engine/core/Random.h"
#include "engine/platform/DataFileRefusal.h"
#include "engine/platform/ResourceManager.h"
#include "engine/platform/Sound.h"
#include "host/Utf.h"
#include "support/ErrorLog.h"
#include "support/FakeFrameSource.h"
#include "support/ScopedDataHome.h"
#include "support/ScopedEnv.h"
#include "support/SoundFixtures.h"
#include "support/TempDir.h"
#include "support/UiInputRig.h"

namespace {

using Engine::SoundResourcePtr;

// The sound system, remembering each sound it is asked to play.
class RecordingSound : public Engine::cSound {
public:
  void playSoundOnce(const SoundResourcePtr& sound) override {
    played.push_back(sound);
    cSound::playSoundOnce(sound);
  }
  Engine::SoundChannelPtr playMusic(const SoundResourcePtr& sound, bool loop, bool start) override {
    musicStarts.push_back(sound);
    return cSound::playMusic(sound, loop, start);
  }
  std::vector<SoundResourcePtr> played;
  std::vector<SoundResourcePtr> musicStarts;
};

const char* const kTable =
    "<Sounds>"
    "<Sound id='click' path='sfx/click.wav'/>"
    "<Sound id='blip  (short)' path='sfx/blip.wav'/>"
    "<Music id='town_music' path='sfx/tune.wav'/>"
    "<Music id='village_music' path='sfx/tune.wav'/>"
    "<Music id='map_music' path='sfx/map.wav'/>"
    "</Sounds>";

class GameSounds : public testing::Test {
protected:
  void SetUp() override {
    test::writeConstants(root.path());
    root.write("GameSounds.xml", kTable);
    root.write("sfx/click.wav", test::squareWav(44100, 1.0, 8000));
    root.write("sfx/blip.wav", test::squareWav(44100, 0.2, 8000));
    root.write("sfx/tune.wav", test::squareWav(44100, 1.0, 0));
    root.write("sfx/map.wav", test::squareWav(44100, 1.0, 0));
    files = std::make_unique<Engine::cFileSystem>(host::utf8ToWide(root.path()), "pack");
    resources = std::make_unique<Engine::cResourceManager>();
  }
  void TearDown() override {
    table.reset();
    sound.reset();
    resources.reset();
    files.reset();
    Engine::seedRandom(1);
  }

  void start() {
    sound = std::make_unique<RecordingSound>();
    table = std::make_unique<cGameSounds>();
  }

  size_t plays(const std::string& id) const {
    size_t n = 0;
    for (const auto& s : sound->played) n += s == table->getSound(id) ? 1 : 0;
    return n;
  }

  test::ScopedEnv driver{"SDL_AUDIODRIVER", std::string("dummy")};
  test::ScopedDataHome home;
  test::TempDir root;
  test::UiInputRig rig;  // frames: timer (0.1 s a frame), frame core, input
  std::unique_ptr<Engine::cFileSystem> files;
  std::unique_ptr<Engine::cResourceManager> resources;
  std::unique_ptr<RecordingSound> sound;
  std::unique_ptr<cGameSounds> table;
};

TEST_F(GameSounds, LoadsEveryIdOnceAndRunsHiddenWithAbsoluteUpdates) {
  start();
  EXPECT_EQ(cGameSounds::instance(), table.get());
  EXPECT_EQ(getGameSounds(), table.get());
  EXPECT_TRUE(table->getSound("click"));
  EXPECT_TRUE(table->getSound("blip"));  // the first word of the id
  // One file, one resource: two ids of one path are one sound.
  EXPECT_EQ(table->getSound("town_music"), table->getSound("village_music"));
  EXPECT_NE(table->getSound("town_music"), table->getSound("map_music"));
  EXPECT_FALSE(table->getVisibleFlag());
  EXPECT_FALSE(table->getEnabledFlag());
  EXPECT_TRUE(table->isAbsolute());
  try {
    cGameSounds second;
    ADD_FAILURE() << "a second table was built";
  } catch (const std::string& text) {
    EXPECT_EQ(text, "Object already exist.");
  }
}

TEST_F(GameSounds, BadDeclarationsAreRefusedNamingTheFile) {
  start();
  const struct {
    const char* xml;
    std::string message;
  } cases[] = {
      {"<S><a id='click' path='sfx/click.wav'/><b id='click' path='sfx/blip.wav'/></S>",
       "cGameSounds::loadXML(): duplicated sound id: click in \"GameSounds.xml\""},
      {"<S><a id='click' path='sfx/click.wav'/><a path='sfx/blip.wav'/></S>",
       "cGameSounds::loadXML(): sound element 2 has no id in \"GameSounds.xml\""},
      {"<S><a id='  ' path='sfx/blip.wav'/></S>",
       "cGameSounds::loadXML(): sound element 1 has no id in \"GameSounds.xml\""},
      {"<S><a id='click'/></S>", "cGameSounds::loadXML(): sound id click has no path in \"GameSounds.xml\""},
      {"<S><a id='click' path=''/></S>", "cGameSounds::loadXML(): sound id click has no path in \"GameSounds.xml\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xml);
    try {
      table->loadXML(test::layout(c.xml));
      ADD_FAILURE() << "no throw";
    } catch (const Engine::cDataFileRefusal& text) {  // the game's data: a restart would meet it again
      EXPECT_EQ(text, c.message);
    }
  }
}

// Music is minutes of audio: each sound is decoded when first played or asked
// for, not with the table. A file the packs lack is still refused with the
// table, and a damaged one when first used, both with the load's own text.
TEST_F(GameSounds, SoundsLoadWhenFirstUsedMissingFilesAreRefusedAtOnceAndDamagedOnesAreSilent) {
  root.write("sfx/words.wav", "these bytes are no sound");
  files.reset();  // one file system at a time; the new one indexes the new file
  files = std::make_unique<Engine::cFileSystem>(host::utf8ToWide(root.path()), "pack");
  start();
  for (const char* path : {"sfx/click.wav", "sfx/blip.wav", "sfx/tune.wav", "sfx/map.wav"}) {
    EXPECT_FALSE(resources->isKept(path)) << path;
  }
  table->playMusic("map_music", false);
  EXPECT_TRUE(resources->isKept("sfx/map.wav"));
  EXPECT_FALSE(resources->isKept("sfx/tune.wav"));
  table->play("click");
  EXPECT_EQ(sound->played, (std::vector<SoundResourcePtr>{table->getSound("click")}));
  EXPECT_TRUE(resources->isKept("sfx/click.wav"));
  EXPECT_EQ(table->getSound("town_music"), table->getSound("village_music"));

  try {
    table->loadXML(test::layout("<S><a id='click' path='sfx/click.wav'/><b id='gone' path='sfx/gone.wav'/></S>"));
    ADD_FAILURE() << "a missing file was taken";
  } catch (const std::string& text) {
    EXPECT_EQ(text, "Error loading sound file \"sfx/gone.wav\"");
  }
  // A damaged file found when first played is told once in the error log and
  // stays silent: it does not end the level being played.
  table->loadXML(test::layout("<S><a id='words' path='sfx/words.wav'/></S>"));
  const size_t before = test::errorLogLines("sfx/words.wav");
  sound->played.clear();
  table->play("words");
  table->playMusic("words", true);
  EXPECT_FALSE(table->getSound("words"));
  EXPECT_EQ(sound->played, (std::vector<SoundResourcePtr>{SoundResourcePtr()}));  // nothing the mixer hears
  EXPECT_FALSE(table->hasMusic());
  EXPECT_EQ(test::errorLogLines("sfx/words.wav"), before + 1);
  EXPECT_EQ(test::errorLogLines("Error loading sound file \"sfx/words.wav\"; it is not played"), before + 1);
}

TEST_F(GameSounds, CooldownsFollowTheFrameCoresScaledTime) {
  start();
  const struct {
    const char* name;
    std::function<void()> script;
    size_t expected;
  } cases[] = {
      {"twice in a frame plays once, again once the delay has passed",
       [&] {
         table->playSingle("click", 0.25f, 0.0f);
         table->playSingle("click", 0.25f, 0.0f);
         rig.frame(2);  // 0.05 s left
         table->playSingle("click", 0.25f, 0.0f);
         rig.frame();
         table->playSingle("click", 0.25f, 0.0f);
       },
       2},
      {"no delay and no spread plays at every call",
       [&] {
         for (int i = 0; i < 3; ++i) table->playSingle("click", 0.0f, 0.0f);
         rig.frame();
         table->playSingle("click", 0.0f, 0.0f);
       },
       4},
      {"a paused frame core holds the cooldown",
       [&] {
         table->playSingle("click", 0.15f, 0.0f);
         rig.logic->setPaused(true);
         rig.frame(5);
         table->playSingle("click", 0.15f, 0.0f);
         rig.logic->setPaused(false);
         rig.frame(2);
         table->playSingle("click", 0.15f, 0.0f);
       },
       2},
      {"a smaller time scale takes more frames",
       [&] {
         rig.timer->step = 0.0625f;
         table->playSingle("click", 0.25f, 0.0f);
         rig.frame(3);  // three frames of 0.1 s would have ended it
         table->playSingle("click", 0.25f, 0.0f);
         rig.frame(1);
         table->playSingle("click", 0.25f, 0.0f);
       },
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sound->played.clear();
    rig.timer->step = test::UiInputRig::FRAME_STEP;
    c.script();
    EXPECT_EQ(plays("click"), c.expected);
    rig.frame(10);
    EXPECT_EQ(table->getCooldown("click"), 0.0f);
  }
}

TEST_F(GameSounds, SpreadAddsARandomPartFromTheEnginesGenerator) {
  start();
  Engine::seedRandom(1);  // its first value is 41
  table->playSingle("blip", 0.5f, 2.0f);
  EXPECT_EQ(table->getCooldown("blip"), 0.5f + 41.0f * 2.0f / 32767.0f);
}

TEST_F(GameSounds, OneMusicChannelRestartsOnlyForAnotherSound) {
  start();
  const SoundResourcePtr tune = table->getSound("town_music");
  const SoundResourcePtr map = table->getSound("map_music");
  table->stopMusic();  // nothing plays: nothing happens
  table->playMusic("town_music", false);
  table->playMusic("town_music", false);
  table->playMusic("village_music", false);  // the same file
  EXPECT_EQ(sound->musicStarts, (std::vector<SoundResourcePtr>{tune}));
  table->playMusic("town_music", true);
  table->playMusic("map_music", false);
  table->stopMusic();
  table->playMusic("map_music", false);
  EXPECT_EQ(sound->musicStarts, (std::vector<SoundResourcePtr>{tune, tune, map, map}));
  // Looped channels for the caller leave the table's music alone.
  const auto loop = table->playMusicLoop("town_music");
  EXPECT_TRUE(loop);
  EXPECT_TRUE(table->playLoop("click"));
  table->playMusic("map_music", false);
  EXPECT_EQ(sound->musicStarts.size(), 5u);
}

TEST_F(GameSounds, UnknownIdsThrowTheirMessagesAndChangeNothing) {
  start();
  table->playMusic("map_music", false);
  const struct {
    const char* name;
    std::function<void()> call;
    const char* message;
  } cases[] = {
      {"getSound", [&] { table->getSound("nope"); }, "Unknown sound id: nope"},
      {"play", [&] { table->play("nope"); }, "Unknown sound id: nope"},
      {"playMusic", [&] { table->playMusic("nope", true); }, "Unknown sound id: nope"},
      {"playLoop", [&] { table->playLoop("nope"); }, "Unknown sound id: nope"},
      {"playMusicLoop", [&] { table->playMusicLoop("nope"); }, "Unknown sound id: nope"},
      {"playSingle", [&] { table->playSingle("nope", 1.0f, 0.0f); },
       "cGameSounds::playSingle(): unknown sound id: nope"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.call();
      ADD_FAILURE() << "no throw";
    } catch (const std::string& text) {
      EXPECT_EQ(text, c.message);
    }
  }
  EXPECT_TRUE(sound->played.empty());
  EXPECT_EQ(sound->musicStarts.size(), 1u);
}

TEST_F(GameSounds, DisabledSoundKeepsTheBookkeeping) {
  {
    test::ScopedEnv missing("SDL_AUDIODRIVER", std::string("no-such-driver"));
    sound = std::make_unique<RecordingSound>();
  }
  ASSERT_TRUE(sound->isDisabled());
  table = std::make_unique<cGameSounds>();
  table->playSingle("click", 0.3f, 0.0f);
  table->playSingle("click", 0.3f, 0.0f);
  EXPECT_EQ(sound->played.size(), 1u);
  EXPECT_EQ(table->getCooldown("click"), 0.3f);
  // The disabled system hands out no channel, so every music call starts anew.
  table->playMusic("map_music", false);
  table->playMusic("map_music", false);
  EXPECT_EQ(sound->musicStarts.size(), 2u);
}

TEST_F(GameSounds, PlayedSoundIsHeardAndReleaseLetsEverythingGo) {
  start();
  test::attachMixMeter();
  EXPECT_LT(test::listen().both(), 100);
  // Heard from its start: a starved test thread may come back to listen only
  // after the one-second click has been mixed. The bound is far more buffers
  // than the click lasts.
  test::startHearing();
  table->play("click");
  EXPECT_TRUE(test::waitMixesUntil([] { return test::heard().both() > 4000; }, 2000)) << test::heard().both();

  table->playMusic("map_music", false);
  boost::weak_ptr<Engine::cSoundResource> blip = table->getSound("blip");
  table->release();
  EXPECT_THROW(table->getSound("blip"), std::string);
  resources->releaseUnused();
  EXPECT_TRUE(blip.expired());
}

} // namespace
