// The options dialog; see Options.h.
#include "game/states/Options.h"

#include "engine/core/ErrorReport.h"
#include "engine/core/Profiles.h"
#include "engine/core/Settings.h"
#include "engine/core/String.h"
#include "engine/platform/Graphics.h"
#include "engine/platform/LastError.h"
#include "engine/platform/ResourceManager.h"
#include "engine/platform/Sound.h"
#include "engine/ui/Control.h"
#include "game/states/SystemMessage.h"

namespace {

// Keeps the dialog's controls in step with the sound system and the stored full-screen setting.
// The constructor wires the handlers, loads the layout and then copies the current state into the
// controls; after that, slider and tick changes go straight through to the sound system, the
// settings and the graphics. The profile is written only at destruction, from the sound system's
// volumes rather than the sliders. The full-screen setting is the shared state: handlers write it,
// and each update copies it back to the tick.
const wchar_t* const kGroup = L"graphics";
const wchar_t* const kFullScreen = L"fullscreen";

void setFullScreenSetting(bool fullScreen) {
  if (Engine::cSettings* settings = Engine::cSettings::getInstance()) settings->setBool(kGroup, kFullScreen, fullScreen);
}

void requestModeChange() {
  if (Engine::cGraphics* graphics = Engine::cGraphics::getInstance()) graphics->requestModeChange(true);
}

// Without a graphics object the window counts as fitting, so full screen is not forced.
bool windowFits() {
  const Engine::cGraphics* graphics = Engine::cGraphics::getInstance();
  return graphics == nullptr || graphics->windowFitsDesktop();
}

// Volumes are whole percents; a slider's 49.9 is 49.
unsigned wholeVolume(float value) { return value > 0.0f ? static_cast<unsigned>(value) : 0u; }

} // namespace

cOptions::cOptions(Engine::cView* parent)
    : Engine::cComposite(parent),
      soundSlider_(new Engine::cScrollBox(this)),
      musicSlider_(new Engine::cScrollBox(this)),
      soundBar_(new Engine::cProgressFloat(this)),
      musicBar_(new Engine::cProgressFloat(this)),
      fullScreen_(new Engine::cCheckButton(this)),
      fullScreenText_(new Engine::cText(this)),
      musicText_(new Engine::cText(this)),
      soundText_(new Engine::cText(this)),
      captionText_(new Engine::cText(this)),
      okButton_(new Engine::cTextAnimButton(this)) {
  okButton_->connectClick([this] { onOk(); });
  fullScreen_->checkedChanged.connect([this](bool checked) { onFullScreen(checked); });
  soundSlider_->valueSignal.connect([this](float value) { onSoundVolume(value); });
  musicSlider_->valueSignal.connect([this](float value) { onMusicVolume(value); });
  loadXML(Engine::requireDocument(LAYOUT, "cOptions"));
  if (Engine::cSound* sound = Engine::cSound::getInstance()) {
    if (sound->isDisabled()) {
      musicSlider_->disable();
      soundSlider_->disable();
    }
    const float music = static_cast<float>(sound->getMusicVolume());
    const float effects = static_cast<float>(sound->getSoundVolume());
    musicSlider_->setValue(music);
    musicSlider_->updateSlider();
    soundSlider_->setValue(effects);
    soundSlider_->updateSlider();
    // The bars are set by hand because setting a slider here fires no value signal that would pass
    // the number on.
    musicBar_->setValue(music);
    soundBar_->setValue(effects);
  }
  syncFullScreen();
}

cOptions::~cOptions() {
  disable();
  hide();
  storeProfile();
}

// Runs from the destructor, where an escaping exception would end the program, so any failure is
// caught and logged. Without a sound system the volumes are skipped, but SaveSettings is still set
// and the profiles saved.
void cOptions::storeProfile() {
  Engine::cProfiles* profiles = Engine::getProfiles();
  if (profiles == nullptr) return;
  try {
    Engine::cProfiles::setProp<bool>(L"SaveSettings", true);
    if (const Engine::cSound* sound = Engine::cSound::getInstance()) {
      Engine::cProfiles::setProp<unsigned int>(L"MusicVolume", sound->getMusicVolume());
      Engine::cProfiles::setProp<unsigned int>(L"SoundVolume", sound->getSoundVolume());
    }
    profiles->saveAll();
  } catch (...) {
    const std::string text = "cOptions::~cOptions(): " + Engine::currentExceptionText();
    Engine::lastErrorMessage() = text;
    Engine::logError(text);
  }
}

void cOptions::loadXML(const Engine::XmlNodePtr& node) {
  Engine::cComposite::loadXML(Engine::getRequiredChild(node, L"StyleCommon", L"Style"));
  Engine::loadChildControl(soundSlider_, node, L"SoundVolume");
  Engine::loadChildControl(musicSlider_, node, L"MusicVolume");
  Engine::loadChildControl(soundBar_, node, L"SoundFloat");
  Engine::loadChildControl(musicBar_, node, L"MusicFloat");
  Engine::loadChildControl(fullScreen_, node, L"FullScreen");
  Engine::loadChildControl(fullScreenText_, node, L"FullScreenText");
  Engine::loadChildControl(musicText_, node, L"MusicText");
  Engine::loadChildControl(soundText_, node, L"SoundText");
  Engine::loadChildControl(captionText_, node, L"CaptionText");
  Engine::loadChildControl(okButton_, node, L"OkButton");
}

// The tick is read before the setting is corrected, so a forced change to full screen appears in
// it at the next update.
void cOptions::update() {
  syncFullScreen();
  if (!windowFits()) setFullScreenSetting(true);
  Engine::cComposite::update();
}

// The sound system gets whole percents while the bar keeps the fraction: 72.6 sets volume 72 and
// draws the bar at 72.6.
void cOptions::onSoundVolume(float value) {
  if (Engine::cSound* sound = Engine::cSound::getInstance()) sound->setSoundVolume(wholeVolume(value));
  soundBar_->setValue(value);
}

void cOptions::onMusicVolume(float value) {
  if (Engine::cSound* sound = Engine::cSound::getInstance()) sound->setMusicVolume(wholeVolume(value));
  musicBar_->setValue(value);
}

// The windowed setting is stored and requested first; if the window cannot fit the desktop, a
// message is raised and both steps are repeated with full screen.
void cOptions::onFullScreen(bool fullScreen) {
  setFullScreenSetting(fullScreen);
  requestModeChange();
  if (fullScreen || windowFits()) return;
  auto* message = new cSystemMessage(nullptr);
  // The dialog takes no input while the message is up; the closed signal enables it again.
  disable();
  message->show();
  message->enable();
  messageClosed_ = message->connectClosed([this](Engine::cView*) { reenable(); });
  setFullScreenSetting(true);
  requestModeChange();
}

void cOptions::syncFullScreen() {
  // With no settings object the tick shows off.
  bool fullScreen = false;
  if (Engine::cSettings* settings = Engine::cSettings::getInstance()) settings->getBool(kGroup, kFullScreen, fullScreen);
  fullScreen_->setChecked(fullScreen);
}

void cOptions::onOk() {
  // The callback runs before hiding, since hiding closes the dialog.
  if (okCallback) okCallback();
  hide();
}

void cOptions::reenable() { enable(); }
