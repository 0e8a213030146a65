#pragma once
// The program's entry steps: the engine and its application, the sound table,
// the first state (the intro, or the play state for a level file named on the
// command line), the loop and the orderly end. Any exception ends in the fatal
// report and exit code 1.

#include <functional>
#include <string>

#include "engine/platform/Application.h"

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
// numbered levels ("levels/n<k>.xml", k written as the map's levels are); -1
// for any other file.
int numberedLevel(const std::wstring& levelPath);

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
