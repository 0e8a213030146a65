// Fuzz target: the command line as a level path. Whatever the text, the path
// kept is empty or a relative path whose every part names something below the
// data root.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/String.h"
#include "engine/platform/ProcessHelpers.h"
#include "game/states/GameEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool logsAside = [] {
    Engine::setLogFolder(L"/tmp");
    return true;
  }();
  (void)logsAside;
  const std::wstring root = L"/opt/Quillmoor/bin/Data/";
  const std::wstring text = Engine::toWide(std::string(reinterpret_cast<const char*>(data), size));
  for (const std::wstring& commandLine : {text, root + text}) {
    const std::wstring path = levelPathFromCommandLine(commandLine, root);
    if (path.empty()) continue;
    if (path[0] == L'/' || path.back() == L'/') __builtin_trap();
    size_t start = 0;
    while (start <= path.size()) {
      size_t end = path.find(L'/', start);
      if (end == std::wstring::npos) end = path.size();
      const std::wstring part = path.substr(start, end - start);
      if (part.empty() || part == L"." || part == L"..") __builtin_trap();
      start = end + 1;
    }
  }
  return 0;
}
