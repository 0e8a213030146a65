#pragma once
// The system services the engine needs before it has a window: the program's
// path, the per-user XDG folders, system error texts, a monotonic clock, sleep,
// debugger output and folder creation. Paths are narrow UTF-8 texts.

#include <cstdint>     // uint32_t
#include <string>
#include <sys/types.h> // mode_t

namespace host {

// Full path of the running executable (from /proc/self/exe); empty when the
// system cannot tell.
std::string exePath();
// The executable's folder, without a trailing "/"; empty when exePath() is.
std::string exeDir();

// $XDG_DATA_HOME when it holds an absolute path, else <home>/.local/share.
// <home> is $HOME, else the account's home folder; empty when neither is known.
// No trailing "/". Nothing is created.
std::string userDataHome();
// $XDG_STATE_HOME when it holds an absolute path, else <home>/.local/state; as above.
std::string userStateHome();

// The system's text for the calling thread's errno; empty when errno is 0.
// errno itself is left unchanged.
std::string lastSystemErrorText();

// Milliseconds of the monotonic clock, truncated to 32 bits (wraps after ~49.7 days).
uint32_t clockMs();
// Sleeps at least ms milliseconds; a signal does not cut the sleep short.
void sleepMs(uint32_t ms);

// Debugger output: written to stderr only when the environment variable
// QUILLMOOR_DEBUG_OUTPUT is set (to anything); otherwise dropped.
void debugOut(const std::string& text);

// True when path names an existing folder in which this process may create files.
bool isWritableDir(const std::string& path);
// Creates the folder path and every missing parent with the given mode (before
// the umask). An existing folder is success. Returns false when the folder does
// not exist afterwards; errno then tells why.
bool makeDirs(const std::string& path, mode_t mode);

// Makes the C library's allocator keep the memory that is freed, instead of
// handing the top of its heap back to the kernel and mapping big blocks on
// their own. The GL driver mallocs and frees its copies of each draw's
// vertices within the frame; given back, that memory page-faults in again on
// every frame. Call once at start, before the window opens.
void keepFreedMemory();

} // namespace host
