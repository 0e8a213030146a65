#pragma once
// Engine::cApplication: the engine's root object. The game's entry point builds
// one from the start-up record: it lets only one copy of the program run, finds
// the data root beside the executable, creates every engine service in a fixed
// order, owns the window and its window procedure, runs the message loop whose
// idle turns drive the frame core, and deletes the services in a fixed order.
// Also here: the fatal-error report the entry point ends with.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Singleton.h"
#include "engine/platform/ApplicationParams.h"

namespace host {
class Clock;
class SingleInstance;
class Window;
struct WinMsg;
} // namespace host

namespace Engine {

class cGraphics;
class cInput;

class cApplication : public cSingleton<cApplication> {
public:
  // What the window and the devices are built on. Every member left empty takes
  // the real one: the SDL window, the OpenGL graphics device, SDL input, the
  // system clock and the running executable. Tests put fakes here.
  struct Backends {
    // A window not created yet.
    std::function<std::unique_ptr<host::Window>()> makeWindow;
    // The graphics device for the record (whose window is the application's
    // host::Window*). It registers itself as cGraphics; the application deletes it.
    std::function<cGraphics*(const cApplicationParams&)> makeGraphics;
    // The input service for the record; the application deletes it.
    std::function<cInput*(const cApplicationParams&)> makeInput;
    // The frame timer's clock; must outlive the application.
    host::Clock* clock = nullptr;
    // Full path of the executable: names the single instance and the data root.
    std::string executablePath;
  };

  // Builds the application from params (see the constructor); null only when
  // memory runs out. The caller owns it and deletes it at the end. Exceptions
  // of the construction and of every service constructor pass out; services
  // created before the failure are left as they are.
  static cApplication* create(cApplicationParams& params);
  static cApplication* create(cApplicationParams& params, Backends backends);

  // Deletes the services: frame core, strings, sound, timer, input, graphics,
  // settings (which writes the settings file), constants, resources, files,
  // each that exists; then destroys the window, an adopted one too.
  virtual ~cApplication();

  // The message loop: onInit(), then until the quit: dispatch every waiting
  // message, then run one frame of the frame core; then onExit(). Never blocks:
  // with nothing to do it runs frames back to back, paced by the frame timer.
  // With FRAME_LIMIT_VARIABLE set to a whole number above 0 the loop also ends
  // after that many frames, as if the quit had arrived; the window then still
  // exists during onExit and goes with the application.
  virtual void run();

  // Environment variable for unattended runs (tests): the number of frames
  // run() runs at most. Unset, empty or anything but decimal digits giving a
  // number from 1 to 2^32 - 1: no limit.
  static constexpr const char* FRAME_LIMIT_VARIABLE = "QUILLMOOR_FRAME_LIMIT";
  // Alt+Enter: between window and full screen, unless the constants' "graphics"
  // "only_windowed" forbids full screen (then it only leaves full screen).
  virtual void toggleFullscreen();
  // The record's callbacks with its userData; true when there is none.
  virtual bool onInit();
  virtual bool onExit();
  // Dispatches messages until the quit, without frames or callbacks.
  virtual void pumpUntilQuit();
  // Gives the single-instance name back: a later start of the program runs
  // as a first copy. For the fatal-error report, after which nothing runs.
  void releaseSingleInstance();
  // The window (created or adopted); null once it has been given up at shutdown.
  virtual host::Window* getWindow() const { return window_; }
  // The record's module instance (0 on Linux).
  virtual intptr_t getInstanceHandle() const { return instance_; }

  // "zandrel_" + the executable's file name, lower-cased: the name of the
  // single instance and of the window class; empty when the executable's path
  // has no folder part.
  const std::wstring& getClassName() const { return className_; }

  // The window procedure: the engine's handling of one window message. True
  // when the message is handled; false leaves it to the window's default
  // handling (closing destroys the window, whose Destroy posts the quit).
  bool windowProc(const host::WinMsg& msg);

protected:
  // Start-up, in this order: the handlers of the quit signals and of a lost
  // display (host/QuitSignal.h, host/DisplayLoss.h), the single-instance check
  // (a second copy of the program asks the first to come forward and exits
  // with code 0 here), then
  // the file system over the data root, resources, constants
  // ("sys/constants.xml"), settings ("sys/settings.xml"), the window unless
  // params.window holds one (written back into params.window), graphics,
  // input, timer, sound (unless params.noSound), frame core and strings.
  // Throws "Object already exist." while another application exists.
  cApplication(cApplicationParams& params, Backends backends);

private:
  // Creates, titles ("game"/"window_title"), decorates and hooks up the window.
  // Throws an engine string with the system's text when the window or its icon
  // cannot be made.
  host::Window* createWindow(intptr_t instance, const std::wstring& className);
  void createServices(cApplicationParams& params, const std::string& executableFolder);
  // The window rows for activation and the system commands.
  void activate();
  void deactivate();
  void restoreCommand();
  void maximiseCommand();
  // A later copy of the program asked to come forward.
  void comeForward();

  cApplicationParams::Callback onInit_;
  cApplicationParams::Callback onExit_;
  void* userData_;
  intptr_t instance_;
  host::Window* window_ = nullptr;
  std::wstring className_;
  Backends backends_;
  std::unique_ptr<host::Window> ownWindow_;
  std::unique_ptr<host::SingleInstance> singleInstance_;
};

// Exit code of the process after a fatal error (0 for a normal quit and for a
// second copy that handed over to the first).
constexpr int FATAL_EXIT_CODE = 1;
// The line the fatal-error report adds under the failure's text.
constexpr const char* RESTART_LINE = "Restart the game please.";
// The line it adds under a data file's refusal (cDataFileRefusal) instead.
constexpr const char* DAMAGED_DATA_LINE = "The file is damaged or missing: reinstalling the game's data restores it.";

// The fatal-error report: writes text to the "error" log (a log that cannot be
// opened is passed over), gives the application's single-instance name back,
// shows the last-error text (text itself when that is empty) without function
// names (withoutFunctionNames) on stderr and in a message box titled "Error"
// (none without a display or when QUILLMOOR_HEADLESS is set), then posts the
// quit and pumps the application's window until it arrives, when there is an
// application. A display lost from the report on ends the program without the
// display-loss saver. Never throws.
void showFatalError(const char* text);

// For the entry point's catch (...) block, and only there: makes the last-error
// text from the exception being handled (a text pointer, an engine string, a
// standard string, or a wide one in UTF-8: its text; anything else: the
// last-error text as it was),
// adds a line break and RESTART_LINE, reports it with showFatalError and
// returns FATAL_EXIT_CODE. A cStartRefusal's text is reported as it is,
// without the restart line; a cDataFileRefusal's with DAMAGED_DATA_LINE in
// its place.
int reportFatalException();

} // namespace Engine
