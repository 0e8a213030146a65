// The application object, its window procedure and the fatal-error report; see Application.h.
#include "engine/platform/Application.h"

#include <cstdint>
#include <cstdlib>   // exit, getenv
#include <new>

#include "engine/core/Constants.h"
#include "engine/core/ErrorReport.h"
#include "engine/core/FileSystem.h"
#include "engine/core/Settings.h"
#include "engine/core/String.h"
#include "engine/core/StringTable.h"
#include "engine/platform/D3DGraphics.h"
#include "engine/platform/Graphics.h"
#include "engine/platform/Input.h"
#include "engine/platform/LastError.h"
#include "engine/platform/Logic.h"
#include "engine/platform/ResourceManager.h"
#include "engine/platform/Sound.h"
#include "engine/platform/DataFileRefusal.h"
#include "engine/platform/StartRefusal.h"
#include "engine/platform/Timer.h"
#include "engine/platform/WindowIcon.h"
#include "engine/ui/TextureFrameSource.h"
#include "host/Clock.h"
#include "host/DisplayLoss.h"
#include "host/MessageBox.h"
#include "host/QuitSignal.h"
#include "host/SdlInputBackend.h"
#include "host/SdlWindow.h"
#include "host/SingleInstance.h"
#include "host/Sys.h"
#include "host/Window.h"

namespace Engine {
namespace {

const wchar_t kGraphics[] = L"graphics";
const wchar_t kFullscreen[] = L"fullscreen";
const wchar_t kOnlyWindowed[] = L"only_windowed";

bool constantBool(const wchar_t* group, const wchar_t* key, bool fallback) {
  bool value = fallback;
  if (cConstants* constants = cConstants::getInstance()) constants->getBool(group, key, value);
  return value;
}

void setSoundPaused(bool paused) {
  if (cSound* sound = cSound::getInstance()) sound->setPaused(paused);
}

void setFramePaused(bool paused) {
  if (cLogic* logic = cLogic::getInstance()) logic->setPaused(paused);
}

void setFrameMinimised(bool minimised) {
  if (cLogic* logic = cLogic::getInstance()) logic->setMinimised(minimised);
}

// The folder part of path, with its trailing "/"; empty when there is none.
std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The frame limit of an unattended run; 0 for none (see FRAME_LIMIT_VARIABLE).
uint32_t frameLimitFromEnvironment() {
  const char* text = std::getenv(cApplication::FRAME_LIMIT_VARIABLE);
  if (text == nullptr || *text == '\0') return 0;
  uint64_t value = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return 0;
    value = value * 10 + static_cast<uint64_t>(*c - '0');
    if (value > UINT32_MAX) return 0;
  }
  return static_cast<uint32_t>(value);
}

template <class T>
void deleteService() {
  delete T::getInstance();
}

} // namespace

cApplication* cApplication::create(cApplicationParams& params) { return create(params, Backends()); }

cApplication* cApplication::create(cApplicationParams& params, Backends backends) {
  return new (std::nothrow) cApplication(params, std::move(backends));
}

cApplication::cApplication(cApplicationParams& params, Backends backends)
    : onInit_(params.onInit),
      onExit_(params.onExit),
      userData_(params.userData),
      instance_(params.instance),
      window_(static_cast<host::Window*>(params.window)),
      backends_(std::move(backends)) {
  host::catchQuitSignals();
  host::catchDisplayLoss();
  const std::string exe = backends_.executablePath.empty() ? host::exePath() : backends_.executablePath;
  const std::string folder = folderOf(exe);
  // A path without a folder part gives no name; the window class then takes
  // the window's title, and there is no single-instance check.
  if (!folder.empty()) {
    cString<std::wstring> name(L"Zandrel_" + toWide(exe.substr(folder.size())));
    className_ = name.toLower();
    if (params.singleInstance) {
      singleInstance_ = std::make_unique<host::SingleInstance>();
      switch (singleInstance_->claim(toNarrow(className_))) {
        case host::SingleInstance::Claim::OtherRunning:
          // The first copy comes forward by itself; this one ends here, before
          // it has made anything that would need tearing down.
          std::exit(0);
        case host::SingleInstance::Claim::Failed:
          // Without the check two copies may run; that is no reason not to start.
          host::debugOut("single-instance check: " + singleInstance_->errorText());
          singleInstance_.reset();
          break;
        case host::SingleInstance::Claim::First:
          break;
      }
    }
  }
  createServices(params, folder);
}

void cApplication::createServices(cApplicationParams& params, const std::string& executableFolder) {
  const std::wstring root = cFileSystem::dataRootFor(executableFolder, params.dataFolder);
  new cFileSystem(root, "pack", params.packFilter);
  new cResourceManager();
  // Controls find their texture frames through the resource manager. The source
  // keeps no state, so it may outlive a start-up that fails.
  static cTextureFrameSource textureFrames;
  cFrameSource::install(&textureFrames);
  new cConstants("sys/constants.xml");
  new cSettings("sys/settings.xml");
  if (window_ == nullptr) {
    window_ = createWindow(instance_, className_);
    params.window = window_;
  }
  if (backends_.makeGraphics)
    backends_.makeGraphics(params);
  else
    new cD3DGraphics(params);
  if (backends_.makeInput)
    backends_.makeInput(params);
  else
    new cInput(params);
  new cTimer(backends_.clock != nullptr ? *backends_.clock : host::systemClock());
  if (!params.noSound) new cSound();
  new cLogic(window_);
  new cStringTable();
}

host::Window* cApplication::createWindow(intptr_t /*instance*/, const std::wstring& className) {
  std::wstring title;
  if (cConstants* constants = cConstants::getInstance()) constants->getWString(L"game", L"window_title", title);
  // Without a name from the executable the window's title names its class.
  className_ = className.empty() ? title : className;

  ownWindow_ = backends_.makeWindow ? backends_.makeWindow() : std::make_unique<host::SdlWindow>();
  host::Window& window = *ownWindow_;
  // Created hidden: the graphics device sizes and shows it.
  if (!window.create(title, true)) {
    if (window.noDisplay()) throw cStartRefusal(window.errorText());
    throw cString<std::string>("The game's window could not be made: " + window.errorText());
  }
  const std::vector<uint32_t> icon = windowIconPixels();
  if (!window.setIcon(icon.data(), WINDOW_ICON_SIZE, WINDOW_ICON_SIZE))
    throw cString<std::string>("The game's window could not be given its icon: " + window.errorText());
  window.setCursorVisible(constantBool(kGraphics, L"ShowSysCursor", true));
  window.setHandler([this](const host::WinMsg& msg) { return windowProc(msg); });
  window.setRawEventSink(&host::input::sdlEventSink());
  return &window;
}

cApplication::~cApplication() {
  deleteService<cLogic>();
  deleteService<cStringTable>();
  deleteService<cSound>();
  deleteService<cTimer>();
  deleteService<cInput>();
  deleteService<cGraphics>();
  deleteService<cSettings>();
  deleteService<cConstants>();
  cFrameSource::install(nullptr);
  deleteService<cResourceManager>();
  deleteService<cFileSystem>();
  // Destroy sends the window procedure its Destroy (an adopted window's own
  // procedure, if it has one) while everything above is gone already.
  if (window_ != nullptr) window_->destroy();
  window_ = nullptr;
  ownWindow_.reset();
}

bool cApplication::onInit() { return onInit_ == nullptr || onInit_(userData_); }

bool cApplication::onExit() { return onExit_ == nullptr || onExit_(userData_); }

void cApplication::run() {
  onInit();
  const uint32_t frameLimit = frameLimitFromEnvironment();
  uint32_t frames = 0;
  while (window_ != nullptr) {
    // A quit signal ends the program as the window's close button does.
    if (host::takeQuitSignal()) window_->close();
    if (!window_->pump()) break;
    if (singleInstance_ && singleInstance_->takeRaiseRequests()) comeForward();
    if (cLogic* logic = cLogic::getInstance()) logic->frame();
    if (frameLimit != 0 && ++frames >= frameLimit) break;
  }
  onExit();
}

void cApplication::releaseSingleInstance() { singleInstance_.reset(); }

void cApplication::pumpUntilQuit() {
  while (window_ != nullptr && window_->pump()) host::sleepMs(1);
}

void cApplication::comeForward() {
  if (window_->isMinimised())
    window_->restore();
  else
    window_->raise();
}

bool cApplication::windowProc(const host::WinMsg& msg) {
  using host::WinMsgType;
  cInput* input = cInput::getInstance();
  switch (msg.type) {
    case WinMsgType::Destroy:
      if (window_ != nullptr) window_->postQuit();
      return true;
    case WinMsgType::Activate:
      // Activation while minimised is a parameter of its own: nothing happens.
      if (msg.minimised) return false;
      if (msg.param == 0)
        deactivate();
      else if (msg.param == 1 || msg.param == 2)
        activate();
      return false;
    case WinMsgType::ActivateApp:
      if (msg.param != 1) {
        deactivate();
      } else if (window_ != nullptr && window_->isMinimised()) {
        setFrameMinimised(true);
        setFramePaused(true);
        setSoundPaused(true);
      } else {
        activate();
      }
      return false;
    case WinMsgType::KeyDown:
      if (input != nullptr) input->queueKeyDown(msg.param);
      return true;
    case WinMsgType::Char:
      if (input != nullptr) input->queueChar(static_cast<char16_t>(msg.param), static_cast<int>(msg.key));
      return true;
    case WinMsgType::SysKeyDown:
      // Alt+Enter is the window's: it switches the display and is no Enter.
      if (msg.param != host::vk::Return) return false;
      toggleFullscreen();
      return true;
    case WinMsgType::SysCommand:
      switch (static_cast<host::SysCommand>(msg.param)) {
        case host::SysCommand::Minimize:
          setFrameMinimised(true);
          setSoundPaused(true);
          break;
        case host::SysCommand::Restore:
          restoreCommand();
          break;
        case host::SysCommand::Maximize:
          maximiseCommand();
          break;
      }
      return false;
    case WinMsgType::Close:
      return false;
  }
  return false;
}

void cApplication::activate() {
  if (cInput* input = cInput::getInstance()) input->acquire();
  setFramePaused(false);
  setSoundPaused(false);
  setFrameMinimised(false);
}

void cApplication::deactivate() {
  if (cInput* input = cInput::getInstance()) input->unacquire();
  setFramePaused(true);
  setSoundPaused(true);
}

void cApplication::restoreCommand() {
  setFrameMinimised(false);
  setSoundPaused(false);
}

void cApplication::maximiseCommand() {
  if (window_ != nullptr && window_->isMinimised()) {
    window_->restore();
    restoreCommand();
  }
  setFrameMinimised(false);
  setSoundPaused(false);
  cSettings* settings = cSettings::getInstance();
  cGraphics* graphics = cGraphics::getInstance();
  if (settings == nullptr || graphics == nullptr) return;
  bool fullscreen = false;
  settings->getBool(kGraphics, kFullscreen, fullscreen);
  if (!constantBool(kGraphics, kOnlyWindowed, false) && !fullscreen) {
    settings->setBool(kGraphics, kFullscreen, true);
    graphics->requestModeChange(true);
  }
}

void cApplication::toggleFullscreen() {
  cSettings* settings = cSettings::getInstance();
  cGraphics* graphics = cGraphics::getInstance();
  if (settings == nullptr || graphics == nullptr) return;
  bool fullscreen = false;
  settings->getBool(kGraphics, kFullscreen, fullscreen);
  if (constantBool(kGraphics, kOnlyWindowed, false)) {
    if (!fullscreen) return;
    settings->setBool(kGraphics, kFullscreen, false);
  } else {
    settings->setBool(kGraphics, kFullscreen, !fullscreen);
  }
  graphics->requestModeChange(true);
}

void showFatalError(const char* text) {
  try {
    // What failed may be half built: a display lost from here on ends the
    // program without saving anything.
    host::setDisplayLossSaver(nullptr);
    logError(text != nullptr ? text : "");
    cApplication* application = cApplication::getInstance();
    // The program is over: a start while the box waits for the player is a
    // new game, not a second copy of this one.
    if (application != nullptr) application->releaseSingleInstance();
    const std::string& last = lastErrorMessage();
    host::showMessageBox("Error", withoutFunctionNames(!last.empty() ? last : std::string(text != nullptr ? text : "")));
    if (application != nullptr) {
      if (host::Window* window = application->getWindow()) {
        window->postQuit();
        application->pumpUntilQuit();
      }
    }
  } catch (...) {
    // The report is the last thing the program does; it must not fail itself.
  }
}

int reportFatalException() {
  std::string& last = lastErrorMessage();
  try {
    throw;
  } catch (const cStartRefusal& refusal) {
    // The player's system, not the game, is at fault: a restart alone would
    // meet the same refusal.
    last = refusal.what();
    showFatalError(last.c_str());
    return FATAL_EXIT_CODE;
  } catch (const cDataFileRefusal& refusal) {
    // A restart would read the same file.
    last = refusal + "\n" + DAMAGED_DATA_LINE;
    showFatalError(last.c_str());
    return FATAL_EXIT_CODE;
  } catch (const char* text) {
    last = text != nullptr ? text : "";
  } catch (const std::string& text) {
    // Engine strings of narrow text derive from std::string and land here too.
    last = text;
  } catch (const std::wstring& text) {
    // The game throws wide texts too (and wide engine strings derive from this).
    last = toNarrow(text);
  } catch (...) {
    // Whoever threw it left its description in the last-error text, if anyone.
  }
  last += "\n";
  last += RESTART_LINE;
  showFatalError(last.c_str());
  return FATAL_EXIT_CODE;
}

} // namespace Engine
