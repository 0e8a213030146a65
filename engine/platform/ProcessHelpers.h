#pragma once
// Thin process helpers that the engine needs before the application object
// exists: system error texts, a bounded wide-to-narrow copy, the log folder and
// the per-user data folder. Sleeping is host::sleepMs (host/Sys.h).

#include <cstddef> // size_t
#include <string>

namespace Engine {

// The system's message for the calling thread's last error code (errno), UTF-8;
// empty when the code is 0. errno is left unchanged.
std::string getLastSystemErrorText();
// The same text; both names have callers.
std::string formatLastSystemError();

// Writes text as UTF-8 into buffer, at most capacity - 1 bytes and never a
// partial character, always zero-terminated when capacity > 0. Returns the byte
// length of the whole UTF-8 text, so a result >= capacity means it was cut.
size_t wideToNarrowBuffer(char* buffer, size_t capacity, const std::wstring& text);

// The folder log files are created in, without a trailing "/":
// "." when the working folder is writable, otherwise
// <XDG state home>/quillmoor (default ~/.local/state/quillmoor), created with
// mode 0700. When that cannot be made either, "." (the open then fails with the
// log's own error). A folder set with setLogFolder wins over both.
std::wstring getLogFolder();
// Overrides getLogFolder() for channels opened from now on; an empty text goes
// back to the automatic choice. For tests and tools that must not write into
// the working folder.
void setLogFolder(const std::wstring& folder);

// The per-user application-data folder (<XDG data home>, default
// ~/.local/share), created with mode 0700 when missing, without a trailing "/".
// A creation failure is not reported here: the first write into it reports it.
// Throws a narrow std::string (also stored as the last-error text) when the
// system knows no home folder for the user, as there is then no folder to name.
std::wstring getCommonAppDataFolder();

} // namespace Engine
