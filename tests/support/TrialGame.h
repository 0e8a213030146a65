#pragma once
// The real program in a level, for the trials that time it from outside: a
// player "Ann" whose map offers the level, an X server of its own, the game
// started under a name of its own with the level named on the command line,
// and its briefing ended by an Escape from outside (XTest), so that the
// level's clock runs.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/ChildProcess.h"
#include "support/PrivateDisplay.h"
#include "support/TempDir.h"

namespace test {

class TrialGame {
public:
  struct Options {
    std::string program;   // the game's executable
    std::string dataRoot;  // its data root (QUILLMOOR_DATA_ROOT)
    // The level file's number: Levels/n<level>.xml, level <level + 1> of the map.
    int level = 1;
    bool fullScreen = false;  // the settings ask for full screen (else a 1024 x 768 window)
    // Further environment variables of the game.
    std::vector<std::pair<std::string, std::string>> environment;
    // Runs once the X server is up, before the game starts (another client
    // that must watch the game's start connects here).
    std::function<void(PrivateDisplay&)> beforeStart;
  };

  explicit TrialGame(const Options& options);
  ~TrialGame();
  TrialGame(const TrialGame&) = delete;
  TrialGame& operator=(const TrialGame&) = delete;

  // Waits for the briefing, waits briefingMs more, ends it with Escape and
  // waits for the level to start. False (with output() telling why) when the
  // game did not get that far.
  bool startLevel(double briefingMs);

  const TempDir& home() const { return home_; }
  PrivateDisplay& display() { return *display_; }
  ChildProcess& game() { return *game_; }
  // What the game printed so far.
  std::string& output() { return seen_; }
  // The player's level save exists.
  bool saved() const;

private:
  bool readUntil(const std::string& wanted);

  TempDir home_;
  std::unique_ptr<PrivateDisplay> display_;
  std::unique_ptr<ChildProcess> game_;
  std::string seen_;
};

} // namespace test
