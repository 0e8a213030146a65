#pragma once
// The crash-dump writer: a minidump of this process written from inside a
// fatal-signal handler. It takes what such a handler receives, writes the file
// with async-signal-safe calls only (no heap, no stdio, no locks; fixed
// storage), and reports through write() on standard output. A fault of its own
// while writing ends the writing: the file is closed and the result is 0.
//
// The dump holds the system information, the process id, the signal (as the
// exception: code = signal number, flags = si_code, address = the fault address
// for signals that carry one), the calling thread with its registers and stack
// memory, the loaded ELF objects with their build ids, the memory list (stack
// and the code around the instruction pointer) and the text of /proc/self/maps.
// Other threads are not stopped or recorded: that needs a second process.

#include <csignal>  // siginfo_t
#include <cstdint>

namespace host {

// Writes fileName in the current folder, always a new file (an old one is
// replaced) of mode 0600, since it holds the process's memory. info and context
// are the handler's second and third arguments (either may be null). Returns 1
// when the dump was written, 0 otherwise. While one call writes, a call from
// another thread fails as creating the file would (EBUSY). errno is kept.
int32_t writeCrashDump(const char* fileName, const siginfo_t* info, const void* context);

} // namespace host
