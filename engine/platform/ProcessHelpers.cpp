// Process helpers over host::sys; see ProcessHelpers.h for the contract.
#include "engine/platform/ProcessHelpers.h"

#include <cstring>

#include "engine/core/String.h"
#include "engine/platform/LastError.h"
#include "host/Sys.h"

namespace Engine {
namespace {

// Folder name below the XDG state home. Fixed rather than the executable's
// name, so the game, its tools and its tests keep their logs in one place.
constexpr const char* kProgramFolder = "quillmoor";

std::wstring& logFolderOverride() {
  static std::wstring folder;
  return folder;
}

} // namespace

std::string getLastSystemErrorText() { return host::lastSystemErrorText(); }

std::string formatLastSystemError() { return host::lastSystemErrorText(); }

size_t wideToNarrowBuffer(char* buffer, size_t capacity, const std::wstring& text) {
  const std::string narrow = toNarrow(text);
  if (capacity == 0 || buffer == nullptr) return narrow.size();
  size_t count = narrow.size() < capacity ? narrow.size() : capacity - 1;
  // Step back over continuation bytes so no character is cut in half.
  if (count < narrow.size()) {
    while (count > 0 && (static_cast<unsigned char>(narrow[count]) & 0xC0) == 0x80) --count;
  }
  std::memcpy(buffer, narrow.data(), count);
  buffer[count] = '\0';
  return narrow.size();
}

std::wstring getLogFolder() {
  if (!logFolderOverride().empty()) return logFolderOverride();
  if (host::isWritableDir(".")) return L".";
  const std::string state = host::userStateHome();
  if (!state.empty()) {
    const std::string folder = state + "/" + kProgramFolder;
    if (host::makeDirs(folder, 0700) && host::isWritableDir(folder)) return toWide(folder);
  }
  return L".";
}

void setLogFolder(const std::wstring& folder) { logFolderOverride() = folder; }

std::wstring getCommonAppDataFolder() {
  const std::string folder = host::userDataHome();
  if (folder.empty()) {
    lastErrorMessage() = "No home folder is known for this user, so there is no data folder.";
    throw lastErrorMessage();
  }
  host::makeDirs(folder, 0700);
  return toWide(folder);
}

} // namespace Engine
