// The sound system on SDL's dummy audio driver: the volume curve, group volumes
// heard in the mixed output, pause, channel lifetimes, the disabled mode, load
// failures, a mixer without a free voice, and the file callbacks.
#include "engine/platform/Sound.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <boost/weak_ptr.hpp>
#include <gtest/gtest.h>

#include "engine/core/FileSystem.h"
#include "engine/core/Settings.h"
#include "engine/platform/ResourceManager.h"
#include "host/Snd.h"
#include "host/Utf.h"
#include "support/ErrorLog.h"
#include "support/ScopedDataHome.h"
#include "support/ScopedEnv.h"
#include "support/SoundFixtures.h"
#include "support/TempDir.h"
#include "support/ThrownText.h"

namespace {

using Engine::cSound;
using Engine::SoundChannelPtr;
using Engine::SoundResourcePtr;

constexpr int kAmplitude = 8000;
constexpr int kRate = 44100;

const auto thrownText = test::thrownAs<std::string>;

class Sound : public ::testing::Test {
protected:
  void SetUp() override {
    prepare("");
    start();
  }

  void TearDown() override {
    resources_.reset();
    sound_.reset();
    settings_.reset();
    files_.reset();
  }

  // The data root, its file system and resource manager, and, when settingsXml is
  // not empty, a settings store read from it as sys/settings.xml.
  void prepare(const std::string& settingsXml) {
    test::errorLogText();  // the "error" channel opens where the test can read it
    test::writeConstants(dir_.file("Data"));
    dir_.write("Data/sfx/tone.wav", test::squareWav(kRate, 2.0, kAmplitude));
    dir_.write("Data/sfx/blip.wav", test::squareWav(kRate, 0.5, kAmplitude));
    dir_.write("Data/sfx/silence.wav", test::squareWav(kRate, 2.0, 0));
    dir_.write("Data/sfx/words.wav", "these are words, not a sound at all");
    dir_.write("Data/sfx/empty.wav", "");
    dir_.write("Data/sfx/cut.wav", test::squareWav(kRate, 0.1, kAmplitude).substr(0, 30));
    if (!settingsXml.empty()) dir_.write("Data/sys/settings.xml", settingsXml);
    files_.reset(new Engine::cFileSystem(host::utf8ToWide(dir_.file("Data")), "pack"));
    resources_.reset(new Engine::cResourceManager);
    if (!settingsXml.empty()) settings_.reset(new Engine::cSettings("sys/settings.xml"));
  }

  void start() {
    sound_.reset(new cSound);
    ASSERT_FALSE(sound_->isDisabled()) << host::snd::lastErrorText();
    test::attachMixMeter();
  }

  // A sound system on an audio driver that does not exist.
  void startWithoutDevice() {
    test::ScopedEnv missing("SDL_AUDIODRIVER", std::string("no-such-driver"));
    sound_.reset(new cSound);
  }

  SoundResourcePtr get(const char* path) { return resources_->getSound(path); }

  // The settings' value of group "Sound", key; -1 when the key is absent.
  long storedVolume(const wchar_t* key) {
    unsigned value = 0;
    return settings_->getUInt(L"Sound", key, value) ? static_cast<long>(value) : -1;
  }

  test::ScopedEnv driver_{"SDL_AUDIODRIVER", std::string("dummy")};
  test::ScopedDataHome home_;
  test::TempDir dir_;
  std::unique_ptr<Engine::cFileSystem> files_;
  std::unique_ptr<Engine::cResourceManager> resources_;
  std::unique_ptr<Engine::cSettings> settings_;
  std::unique_ptr<cSound> sound_;
};

// The same, with the settings store each test asks for.
class SoundSettings : public Sound {
protected:
  void SetUp() override {}
};

TEST_F(Sound, VolumeCurveHitsItsPoints) {
  const struct {
    unsigned percent;
    unsigned level;
  } points[] = {{0, 0},   {1, 9},   {4, 19},  {9, 29},  {16, 39},  {25, 50},  {36, 59},
                {49, 69}, {50, 70}, {64, 79}, {81, 89}, {100, 100}, {150, 122}};
  for (const auto& p : points) {
    SCOPED_TRACE(p.percent);
    EXPECT_EQ(cSound::levelForPercent(p.percent), p.level);
  }
}

TEST_F(Sound, StartsAtFullVolumeWithoutSettings) {
  EXPECT_EQ(sound_->getSoundVolume(), 100u);
  EXPECT_EQ(sound_->getMusicVolume(), 100u);
  EXPECT_FALSE(sound_->isPaused());
  EXPECT_EQ(cSound::getInstance(), sound_.get());
}

TEST_F(Sound, SecondSystemIsRefused) {
  try {
    cSound second;
    ADD_FAILURE() << "no exception";
  } catch (const std::string& text) {
    EXPECT_EQ(text, "Object already exist.");
  }
  EXPECT_EQ(cSound::getInstance(), sound_.get());
}

TEST_F(Sound, EachGroupVolumeScalesOnlyItsOwnVoices) {
  const SoundResourcePtr tone = get("sfx/tone.wav");
  SoundChannelPtr effect = sound_->playSound(tone, true, true);
  ASSERT_TRUE(effect);
  EXPECT_EQ(effect->getGroup(), 1);
  const int full = test::listen().both();
  ASSERT_GT(full, kAmplitude / 2);

  sound_->setSoundVolume(50);
  EXPECT_EQ(sound_->getSoundVolume(), 50u);
  // Level 70 on the kit's square law: about half the amplitude.
  const int half = test::listen().both();
  EXPECT_NEAR(static_cast<double>(half) / full, 0.49, 0.02);

  sound_->setMusicVolume(0);  // the other group leaves the effect alone
  EXPECT_NEAR(test::listen().both(), half, 2);

  // A new effect starts at the current sound level, music at the music level.
  effect.reset();
  effect = sound_->playSound(tone, true, true);
  EXPECT_NEAR(test::listen().both(), half, 2);
  effect.reset();
  SoundChannelPtr music = sound_->playMusic(tone, true, true);
  ASSERT_TRUE(music);
  EXPECT_EQ(music->getGroup(), 2);
  EXPECT_EQ(test::listen().both(), 0);
  sound_->setMusicVolume(25);
  EXPECT_NEAR(static_cast<double>(test::listen().both()) / full, 0.25, 0.02);
}

TEST_F(Sound, PauseHoldsAllSoundAndOnlyAChangeReachesTheKit) {
  SoundChannelPtr effect = sound_->playSound(get("sfx/tone.wav"), true, true);
  ASSERT_TRUE(effect);
  sound_->setPaused(true);
  EXPECT_TRUE(sound_->isPaused());
  EXPECT_EQ(host::snd::channelStatus(effect->getChannel()), host::snd::Paused);
  EXPECT_EQ(test::listen().both(), 0);

  // Resumed behind the system's back, a repeated pause must not reach the kit.
  host::snd::pauseAll(false);
  sound_->setPaused(true);
  EXPECT_GT(test::listen().both(), 0);

  sound_->setPaused(false);
  EXPECT_FALSE(sound_->isPaused());
  EXPECT_EQ(host::snd::channelStatus(effect->getChannel()), host::snd::Playing);
}

TEST_F(Sound, ChannelsMadeWithoutStartWaitForTheGlobalResume) {
  const SoundResourcePtr tone = get("sfx/tone.wav");
  SoundChannelPtr effect = sound_->playSound(tone, true, false);
  SoundChannelPtr music = sound_->playMusic(tone, true, false);
  ASSERT_TRUE(effect);
  ASSERT_TRUE(music);
  EXPECT_EQ(host::snd::channelStatus(effect->getChannel()), host::snd::Paused);
  EXPECT_EQ(host::snd::channelStatus(music->getChannel()), host::snd::Paused);
  EXPECT_EQ(test::listen().both(), 0);

  effect->pause();  // already paused: nothing changes
  EXPECT_EQ(host::snd::channelStatus(effect->getChannel()), host::snd::Paused);

  sound_->setPaused(true);
  sound_->setPaused(false);
  EXPECT_EQ(host::snd::channelStatus(effect->getChannel()), host::snd::Playing);
  EXPECT_EQ(host::snd::channelStatus(music->getChannel()), host::snd::Playing);
  EXPECT_GT(test::listen().both(), 0);

  music->pause();
  EXPECT_EQ(host::snd::channelStatus(music->getChannel()), host::snd::Paused);
}

TEST_F(Sound, ReleasingTheLastPointerStopsTheChannel) {
  boost::weak_ptr<Engine::cSoundResource> watched;
  SoundChannelPtr first;
  {
    SoundResourcePtr tone = get("sfx/tone.wav");
    watched = tone;
    first = sound_->playMusic(tone, true, true);
    ASSERT_TRUE(first);
  }
  resources_->releaseByName("sfx/tone.wav");
  EXPECT_FALSE(watched.expired());  // the channel keeps its sound loaded

  SoundChannelPtr second = first;
  const int channel = first->getChannel();
  first.reset();
  EXPECT_EQ(host::snd::channelStatus(channel), host::snd::Playing);
  EXPECT_GT(test::listen().both(), 0);

  second.reset();
  EXPECT_EQ(host::snd::channelStatus(channel), host::snd::Stopped);
  EXPECT_TRUE(watched.expired());
  EXPECT_EQ(test::listen().both(), 0);
}

TEST_F(Sound, EmptySoundPlaysNothing) {
  EXPECT_FALSE(sound_->playSound(SoundResourcePtr(), true, true));
  EXPECT_FALSE(sound_->playMusic(SoundResourcePtr(), true, true));
  sound_->playSoundOnce(SoundResourcePtr());
  EXPECT_EQ(test::listen().both(), 0);
}

TEST_F(Sound, NoFreeVoiceGivesAnEmptyChannelAndAnErrorLine) {
  const SoundResourcePtr silence = get("sfx/silence.wav");
  std::vector<SoundChannelPtr> loops;
  // Looping music is never given up for a new sound; fill every voice with it.
  for (SoundChannelPtr channel = sound_->playMusic(silence, true, true); channel;
       channel = sound_->playMusic(silence, true, true)) {
    loops.push_back(channel);
    ASSERT_LT(loops.size(), 1000u);
  }
  EXPECT_GE(loops.size(), 16u);
  const std::string expected = "Error sound channel creating. Error code:" + std::to_string(host::snd::ErrorNoVoice);
  const size_t logged = test::errorLogLines(expected);
  EXPECT_GE(logged, 1u) << test::errorLogText();  // the music that found no voice

  SoundChannelPtr effect;
  EXPECT_NO_THROW(effect = sound_->playSound(get("sfx/blip.wav"), false, true));
  EXPECT_FALSE(effect);
  EXPECT_NO_THROW(sound_->playSoundOnce(get("sfx/blip.wav")));
  for (const SoundChannelPtr& channel : loops) {
    EXPECT_EQ(host::snd::channelStatus(channel->getChannel()), host::snd::Playing);
  }
  EXPECT_EQ(test::errorLogLines(expected), logged + 1) << test::errorLogText();
}

TEST_F(Sound, LoadFailuresThrowTheLoadText) {
  const char* const paths[] = {"sfx/missing.wav", "sfx/words.wav", "sfx/empty.wav", "sfx/cut.wav"};
  for (const char* path : paths) {
    SCOPED_TRACE(path);
    EXPECT_EQ(thrownText([&] { sound_->loadSample(path); }), std::string("Error loading sound file \"") + path + "\"");
    EXPECT_EQ(thrownText([&] { get(path); }), std::string("Error loading sound file \"") + path + "\"");
    EXPECT_FALSE(resources_->isKept(path));
  }
  // Without a file system every load fails the same way.
  files_.reset();
  EXPECT_EQ(thrownText([&] { sound_->loadSample("sfx/tone.wav"); }), "Error loading sound file \"sfx/tone.wav\"");
}

TEST_F(Sound, UnloadedSampleFallsSilentAndItsIdFindsNothing) {
  SoundResourcePtr blip = get("sfx/tone.wav");
  const int sample = blip->getSampleId();
  ASSERT_GT(sample, 0);
  test::startHearing();  // heard from its start, however late the test comes back
  sound_->playSoundOnce(blip);
  EXPECT_TRUE(test::waitMixesUntil([] { return test::heard().both() > 0; }, 2000));
  resources_->releaseByName("sfx/tone.wav");
  blip.reset();  // the resource goes, its sample with it
  EXPECT_EQ(test::listen().both(), 0);
  EXPECT_LT(host::snd::sampleFileFrequency(sample), 0);
}

TEST_F(Sound, FileCallbacksForwardToTheFileSystemAndNeverThrow) {
  const std::string bytes = test::squareWav(kRate, 0.5, kAmplitude);
  const int first = cSound::soundFileOpen("sfx/blip.wav");
  ASSERT_GE(first, 2);
  EXPECT_EQ(cSound::soundFileOpen("sfx/missing.wav"), -1);
  EXPECT_EQ(cSound::soundFileOpen(nullptr), -1);
  const int second = cSound::soundFileOpen("SFX/Blip.WAV");
  EXPECT_EQ(second, first + 1);  // failed opens use no handle

  EXPECT_EQ(cSound::soundFileSeek(first, 0, 2), static_cast<int>(bytes.size()));
  EXPECT_EQ(cSound::soundFileSeek(first, 0, 0), 0);
  EXPECT_EQ(cSound::soundFileSeek(first, 12, 1), 0);
  char head[4] = {};
  EXPECT_EQ(cSound::soundFileRead(first, head, 4), 4);  // the seeks did not move it
  EXPECT_EQ(std::string(head, 4), "RIFF");

  for (int bad : {0, 1, second + 1, -1}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(cSound::soundFileSeek(bad, 0, 2), -1);
    EXPECT_EQ(cSound::soundFileRead(bad, head, 4), -1);
    EXPECT_NO_THROW(cSound::soundFileClose(bad));
  }
  cSound::soundFileClose(first);
  EXPECT_EQ(cSound::soundFileRead(first, head, 4), -1);
  cSound::soundFileClose(second);
  EXPECT_EQ(cSound::soundFileOpen("sfx/blip.wav"), second + 1);  // never reused

  files_.reset();
  EXPECT_EQ(cSound::soundFileOpen("sfx/blip.wav"), -1);
}

TEST_F(Sound, WithoutAnAudioDeviceTheSystemIsDisabled) {
  resources_.reset();
  sound_.reset();
  startWithoutDevice();
  EXPECT_TRUE(sound_->isDisabled());
  EXPECT_FALSE(host::snd::isStarted());

  sound_->setSoundVolume(30);
  sound_->setMusicVolume(60);
  EXPECT_EQ(sound_->getSoundVolume(), 30u);
  EXPECT_EQ(sound_->getMusicVolume(), 60u);
  sound_->setPaused(true);
  EXPECT_TRUE(sound_->isPaused());
  EXPECT_EQ(sound_->loadSample("sfx/tone.wav"), 0);

  resources_.reset(new Engine::cResourceManager);
  const SoundResourcePtr tone = get("sfx/tone.wav");
  ASSERT_TRUE(tone);
  EXPECT_EQ(tone->getSampleId(), 0);
  EXPECT_FALSE(sound_->playSound(tone, true, true));
  EXPECT_FALSE(sound_->playMusic(tone, true, true));
  EXPECT_NO_THROW(sound_->playSoundOnce(tone));
}

TEST_F(Sound, ResourcesOutliveTheSystemHarmlessly) {
  SoundResourcePtr tone = get("sfx/tone.wav");
  SoundChannelPtr channel = sound_->playSound(tone, true, true);
  ASSERT_TRUE(channel);
  sound_.reset();
  EXPECT_FALSE(host::snd::isStarted());
  // Neither reaches the closed kit.
  channel->pause();
  channel.reset();
  resources_.reset();
  tone.reset();

  // Without any sound system a sound resource loads nothing.
  resources_.reset(new Engine::cResourceManager);
  const SoundResourcePtr silent = get("sfx/tone.wav");
  EXPECT_EQ(silent->getSampleId(), 0);
}

TEST_F(SoundSettings, VolumesComeFromTheSettingsAndGoBackAtShutdown) {
  prepare("<main><Sound Music='40' Sound='25'/></main>");
  start();
  EXPECT_EQ(sound_->getMusicVolume(), 40u);
  EXPECT_EQ(sound_->getSoundVolume(), 25u);
  // 25 percent is a quarter of the amplitude.
  SoundChannelPtr effect = sound_->playSound(get("sfx/tone.wav"), true, true);
  ASSERT_TRUE(effect);
  EXPECT_NEAR(test::listen().both(), kAmplitude / 4, kAmplitude / 50);
  effect.reset();

  sound_->setMusicVolume(15);
  sound_->setSoundVolume(90);
  EXPECT_EQ(storedVolume(L"Music"), 40);  // written only at shutdown
  sound_.reset();
  EXPECT_EQ(storedVolume(L"Music"), 15);
  EXPECT_EQ(storedVolume(L"Sound"), 90);
}

TEST_F(SoundSettings, AbsentOrUnreadableVolumesStartAtFull) {
  prepare("<main><Sound Music='loud'/></main>");
  start();
  EXPECT_EQ(sound_->getMusicVolume(), 100u);
  EXPECT_EQ(sound_->getSoundVolume(), 100u);
  sound_.reset();
  EXPECT_EQ(storedVolume(L"Music"), 100);
  EXPECT_EQ(storedVolume(L"Sound"), 100);
}

TEST_F(SoundSettings, DisabledSystemLeavesTheSettingsAlone) {
  prepare("<main><Sound Music='40'/></main>");
  startWithoutDevice();
  ASSERT_TRUE(sound_->isDisabled());
  EXPECT_EQ(sound_->getMusicVolume(), 100u);  // never read
  sound_->setMusicVolume(10);
  sound_.reset();
  EXPECT_EQ(storedVolume(L"Music"), 40);
  EXPECT_EQ(storedVolume(L"Sound"), -1);  // neither asked for nor written
}

} // namespace
