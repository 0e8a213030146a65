#pragma once
// Plain POSIX file calls for the engine's file streams and file system. Paths are
// UTF-8. Each call retries at once while the system answers EINTR or EAGAIN;
// any other failure ends it. No call throws.

#include <cstddef>   // size_t
#include <string>

namespace host {

// Opens path; returns the descriptor, or -1 when it cannot be opened (errno kept).
// A folder is never opened (EISDIR), as on the system the data was made for.
// read/write choose read-only, write-only or read-write (neither means read-only).
// createTruncate creates a missing file (mode 0666 less the umask) and empties an
// existing one; without it the file must exist.
int openFile(const std::string& path, bool read, bool write, bool createTruncate);

// Reads until count bytes arrived, the end of the file, or a hard failure;
// returns the bytes read (0 for count 0).
size_t readFile(int descriptor, void* buffer, size_t count);

// Writes until count bytes left or a hard failure; returns the bytes written.
size_t writeFile(int descriptor, const void* buffer, size_t count);

// The whole content of the file, read from its start until its end or a hard
// failure, whatever the descriptor's position; the position stays where it
// was (it may be shared with another process, as a file in memory handed to
// one is).
std::string readWholeFile(int descriptor);

// origin 1 = from the current position, 2 = from the end, anything else = from the
// start. Returns the new position, or -1 on failure.
long seekFile(int descriptor, long offset, int origin);

// Closes the descriptor once. On Linux the descriptor is released even when close
// reports EINTR, so it is never closed a second time (that could close a
// descriptor another thread has just been given).
void closeFile(int descriptor);

// True when path names a file (not a folder) that opens read-only; the probe is
// closed at once.
bool canOpenForReading(const std::string& path);

// Creates a new file named prefix + six random letters and digits, read-write,
// never one that exists already (mode 0666 less the umask). Returns the descriptor
// and its path in pathOut, or -1 when no such file can be made (errno kept).
// The descriptor holds the file under an exclusive lock until it is closed (at
// the latest when the process ends), so that removeAbandonedFile spares it.
int createUniqueFile(const std::string& prefix, std::string& pathOut);

// Flushes the file's bytes to the disk; false when the system reports a failure
// (a full disk may only show here).
bool syncFile(int descriptor);

// Renames from to to in one step, replacing a file to; false (errno kept) when the
// system refuses, e.g. across file systems or when to is a folder.
bool renameFile(const std::string& from, const std::string& to);

// Deletes the file path (never a folder); false (errno kept) when it cannot.
bool removeFile(const std::string& path);

// True when path names a folder (a link to one counts).
bool isFolder(const std::string& path);

// True when path itself (a link is not followed) is a regular file of this
// process's user last modified before the time given in seconds since the epoch.
bool isOwnFileOlderThan(const std::string& path, double epochSeconds);

// Removes path when it is a regular file of this process's user (a link is
// never followed) that no running process holds under createUniqueFile's lock:
// its writer has ended, however short a while ago. On a file system without
// such locks, only a file last modified before epochSeconds counts as
// abandoned. True when the file was removed.
bool removeAbandonedFile(const std::string& path, double epochSeconds);

// When this process started, in seconds since the epoch, never later than the
// real start and at most a clock tick (10 ms) before it; 0 when the system does
// not tell.
double processStartTime();

} // namespace host
