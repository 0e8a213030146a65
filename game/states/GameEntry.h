#pragma once
// The program's entry steps: the engine and its application, the sound table,
// the first state (the intro, or the play state for a level file named on the
// command line, played by that start alone), the loop and the orderly end.
// Any exception ends in the fatal report and exit code 1.

#include <functional>
#include <string>

#include "engine/platform/Application.h"
#include "game/states/PlayedLevel.h"

class CGameState;

// The states the entry can start with.
struct cFirstStates {
  CGameState* intro = nullptr;
  CGameState* play = nullptr;
};

// The command line the program was started with: argv[1] (UTF-8) as wide
// text, made absolute from the current folder when relative; empty without
// one; further arguments are ignored.
std::wstring commandLineFromArgs(int argc, char** argv);

// The level file the command line names, relative to the data root: backslashes
// read as "/", the root's prefix found without case and removed, the rest with
// A-Z lower-cased. Empty when the path does not start with the root; empty too,
// with one "error" log line, when the rest is absolute or holds an empty, "."
// or ".." part, so that no path leads out of the data root.
std::wstring levelPathFromCommandLine(const std::wstring& commandLine, const std::wstring& root);

// The number k of the level file levelPath names when it is one of the game's
// numbered levels ("levels/n<k>.xml", k written as the map's levels are, below
// levelCount); -1 for any other file.
int numberedLevel(const std::wstring& levelPath, int levelCount);

// The level the command line names (levelPath: levelPathFromCommandLine's):
// a path outside the data root or a file not there plays level 0, said on
// stderr, and another file itself; neither is written for anyone. A map
// level counts for the current player (result, next level, save) only when
// their map opens it and they keep no save; otherwise it too is played with
// nothing written.
cPlayedLevel::Level commandLineLevel(const std::wstring& commandLine, const std::wstring& levelPath);

// The entry's step for a command line: its level path kept by the engine, the
// folder's current player's store loaded (when there is one and no store yet),
// the level named for the next fresh start, then a change to play.
void startFromCommandLine(const std::wstring& commandLine, CGameState* play);

// Set and not empty, the program skips the intro's cards by three pushed key
// strokes and quits after drawing its first main-menu frame, stamping that
// frame and its first one on stderr (the start-up benchmark and its test).
constexpr const char* STARTUP_RUN_VARIABLE = "QUILLMOOR_STARTUP_RUN";

// Runs the game and returns 0 after a normal quit. After a fatal error it
// reports it and ends the process with exit code 1 at once, without shutdown
// or exit-time destructors (the logs are written line by line already).
// afterUpdate, when given, runs after each frame's update in place of the
// start-up run: a script driving the game in-process (the frame benchmark).
int runGame(const std::wstring& commandLine, const cFirstStates& first,
            Engine::cApplication::Backends backends = {}, std::function<void()> afterUpdate = {});
