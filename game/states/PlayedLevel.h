#pragma once
// cPlayedLevel: the level the play state plays, decided in one place for every
// way into a level (a map choice or the main menu's offer, Continue, the
// in-game Restart, the command line): its file, its number on the map, whether
// the current player's store records it, and the way the player came to it.
// The play state starts what it says, the level model saves and records by it.

#include <optional>
#include <string>

class cPlayedLevel {
public:
  enum class Way { Map, Continue, Restart, CommandLine };
  // Why the store does not keep a level's result; None for a recorded level.
  enum class Unrecorded { None, NoPlayer, SavedGame, Locked, NotOnMap, NotFound, OutsideData };

  struct Level {
    // Relative to the data root.
    std::wstring file;
    // Its number on the map; -1 for a file that is none of the map's levels.
    int number = 0;
    // The current player's store keeps its result, their next level and its save.
    bool recorded = true;
    Way way = Way::Map;
    // Set with recorded false: what the finish panel tells the player.
    Unrecorded why = Unrecorded::None;
  };

  // The one record of the run.
  static cPlayedLevel& instance();

  // The level in play, or the last one played.
  const Level& get() const { return current_; }

  // The level the command line named: the next fresh start plays it, once (and
  // its own Restart); later starts are the map's.
  void nameOnCommandLine(const Level& level);
  // The in-game Restart: the next fresh start plays the same level again, and
  // the attempt being left keeps no save.
  void restart();
  bool isRestarting() const { return again_; }
  // What a fresh start plays: the command line's level when one waits, the
  // same level after a Restart, else the map's level "CurrentLevel" (level 0
  // when it names none), recorded only for a player. A recorded level becomes
  // the player's "CurrentLevel".
  const Level& startFresh();
  // A level continued from the player's save of level number.
  void resume(int number);
  // The map's choice, and the level after a won one: the player's
  // "CurrentLevel", which the next fresh start plays.
  void choose(int number);
  // The map's Yes to its continue question: the next start of the play state
  // resumes the player's save (taken by that start, see takeContinuing).
  void setContinuing(bool continuing) { continuing_ = continuing; }
  const bool& isContinuing() const { return continuing_; }
  // Whether this start resumes the save; no later start does.
  bool takeContinuing();

  // A new run: nothing named, no Continue waiting, the map's level next.
  void reset();

private:
  cPlayedLevel() = default;

  Level current_;
  std::optional<Level> named_;
  bool again_ = false;
  bool continuing_ = false;
};
