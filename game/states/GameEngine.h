#pragma once
// CGameEngine: the stack of game states and the application under them. Every
// change, push and pop of the program goes through it; it also carries four
// small pieces of information that one state leaves for the next. One thread.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/Application.h"

class CGameState;

class CGameEngine {
public:
  // The one engine, built on the first call; its destructor at program exit
  // frees only its own storage (no Cleanup, no application).
  static CGameEngine& instance();

  // Builds the application from the start-up record (data folder "Data", a
  // single instance, sound on) over backends (the real ones where empty). The
  // command line is not read here: the entry interprets it. Exceptions of the
  // application's construction pass out.
  void init(intptr_t instanceHandle, const std::wstring& commandLine,
            Engine::cApplication::Backends backends = {});
  // Installs update, then afterUpdate when given, as the frame core's
  // per-frame callback and runs the message loop until it ends.
  void run(std::function<void()> afterUpdate = {});
  // Raises the tear-down flag for good, cleans up every state from the top,
  // runs the release hooks (newest first), deletes the views queued so far
  // while the services still stand, then deletes the application.
  void shutdown();
  // What a display that went away still lets the program write (see
  // host/DisplayLoss.h): with the tear-down flag raised, every state is
  // cleaned up from the top as shutdown does (the level in play saved, or its
  // result recorded), and the profile store is saved and closed. Nothing of
  // the window, the devices or the views is touched; the process ends right
  // after. From init to shutdown the display-loss handler runs it.
  void leaveWithoutDisplay();
  // Asks the frame core to quit (closing the window ends the loop).
  void quit();
  // True from init until quit or the end of run.
  bool isRunning() const { return running_; }

  // Cleans up and replaces the top (only the top: states below stay), saves
  // every profile when a profile store exists, then Init of the new state.
  void changeState(CGameState* state);
  // Pauses the top, then puts state over it and calls its Init.
  void pushState(CGameState* state);
  // Cleans up and removes the top, then resumes the state below, if any.
  // Saves nothing.
  void popState();
  // Takes state off the stack wherever it lies: at the top as popState does;
  // below the top it is cleaned up and removed, and the top goes on as it was.
  // Nothing when state is not on the stack.
  void removeState(CGameState* state);
  // The per-frame callback: Update of the top state; nothing on an empty stack.
  void update();
  unsigned getStateCount() const { return static_cast<unsigned>(states_.size()); }
  // True when state is on the stack, at the top or below it.
  bool hasState(const CGameState* state) const;
  // The state that gets the updates; null on an empty stack.
  CGameState* getTopState() const { return states_.empty() ? nullptr : states_.back(); }

  // An owner that outlives the states (a singleton or a function-static object
  // holding views, textures or sounds) registers how to let them go; shutdown
  // runs it while the frame core and the resource manager still exist.
  void addReleaseHook(std::function<void()> hook);
  // How many hooks wait for the shutdown.
  size_t getReleaseHookCount() const { return releaseHooks_.size(); }

  // The process-wide tear-down flag, the one the deferred deletion raises.
  static bool isTearingDown();
  static void setTearingDown(bool tearingDown);

  // Cross-state information. Setters return the engine.
  virtual const int& getCompletedLevel() const { return completedLevel_; }
  virtual CGameEngine& setCompletedLevel(const int& level);
  // Whether the next start of the play state resumes the player's save: the
  // played-level record's (cPlayedLevel), which decides every start.
  virtual const bool& getContinueGame() const;
  virtual CGameEngine& setContinueGame(const bool& continueGame);
  // Set by the main menu's Play; the map's entry takes it (and lowers it), so
  // that only that entry offers the player's save at once.
  virtual const bool& getFromMainMenu() const { return fromMainMenu_; }
  virtual CGameEngine& setFromMainMenu(const bool& fromMainMenu);
  // Takes the from-main-menu flag: its value, lowered from here on.
  bool takeFromMainMenu();
  // The cross-state information as a run starts: no level completed, no
  // Continue waiting, not from the main menu, no level file.
  void resetCrossState();
  // The level file named on the command line, relative to the data root; empty
  // in a normal start. What a start plays is cPlayedLevel's to decide.
  virtual const std::wstring& getLevelPath() const { return levelPath_; }
  virtual CGameEngine& setLevelPath(const std::wstring& path);

  // The application (null before init and after shutdown).
  Engine::cApplication* getApplication() const { return application_; }

  // Start and exit hooks (the second raises the tear-down flag); nothing calls them.
  static bool onApplicationInit();
  static bool onApplicationExit();

protected:
  CGameEngine() = default;
  virtual ~CGameEngine() = default;
  CGameEngine(const CGameEngine&) = delete;
  CGameEngine& operator=(const CGameEngine&) = delete;

private:
  // Cleanup of state with the tear-down flag raised, then the flag as it was.
  void cleanup(CGameState* state);
  // Cleans up and removes every state, the top first.
  void cleanupAll();

  std::vector<CGameState*> states_;
  std::vector<std::function<void()>> releaseHooks_;
  int completedLevel_ = -1;
  bool fromMainMenu_ = false;
  std::wstring levelPath_;
  Engine::cApplication* application_ = nullptr;
  bool running_ = false;
};
