#pragma once
// The crash-dump writer for a fatal-signal handler: writes "Quillmoor.dmp" in
// the current folder and reports on standard output. Nothing in the game
// installs a handler that calls it; a developer who wants dumps installs one.

#include <csignal>  // siginfo_t
#include <cstdint>

// info and context are the handler's second and third arguments. Returns 1
// when the dump was written, 0 otherwise (the handler then goes on to the
// signal's default action). Safe to call from the handler: see host/CrashDump.h.
int32_t writeCrashDump(const siginfo_t* info, const void* context);
