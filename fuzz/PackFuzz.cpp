// Fuzzes the pack finder and pack streams: the input is written to a file, walked
// entry by entry (the directory read whole where the pack allows, and minizip's
// walk), and every entry is read and sought through a pack stream.
// Engine exceptions are the expected answer to damaged packs; crashes are not.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "engine/core/PackFinder.h"
#include "engine/core/PackStream.h"
#include "engine/core/String.h"

namespace {

// Never destroyed, so the removal at exit can still read it.
const std::string& packPath() {
  static const std::string* path = [] {
    const std::string* made =
        new std::string("/tmp/quillmoor-packfuzz-" + std::to_string(getpid()) + ".pack");
    std::atexit([] { std::remove(packPath().c_str()); });
    return made;
  }();
  return *path;
}

bool writeInput(const uint8_t* data, size_t size) {
  FILE* file = std::fopen(packPath().c_str(), "wb");
  if (file == nullptr) return false;
  const bool whole = std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && whole;
}

// Reads at most a few megabytes so a small input that inflates hugely stays quick.
void exercise(const std::wstring& pack, const std::string& name, const Engine::cPackPosition& position) {
  Engine::cPackStream stream(pack, name, position);
  char buffer[4096];
  long total = 0;
  for (int got; total < (4 << 20) && (got = stream.read(buffer, sizeof buffer)) > 0;) total += got;
  const long size = stream.size();
  stream.seek(0, 0);
  stream.read(buffer, 16);
  if (size < (4 << 20)) {
    stream.seek(-1, 2);
    stream.read(buffer, sizeof buffer);
    stream.seek(size / 2, 0);
    stream.seek(-7, 1);
    stream.read(buffer, 32);
  }
  stream.close();
}

struct FinderGuard {
  Engine::cPackFinder* finder = nullptr;
  ~FinderGuard() {
    try {
      Engine::closePackFinder(finder);
    } catch (...) {
    }
  }
};

// Walks the pack the way readWhole picks; with readEntries, every entry is read too.
void walk(bool readWhole, bool readEntries) {
  const std::wstring widePath = Engine::toWide(packPath());
  try {
    FinderGuard guard;
    guard.finder = Engine::openPackFinder(packPath(), readWhole);
    std::string name;
    int entries = 0;
    for (bool more = Engine::findFirstEntry(guard.finder, name); more && entries < 512;
         more = Engine::findNextEntry(guard.finder, name), ++entries) {
      const Engine::cPackPosition position = Engine::getEntryPosition(guard.finder);
      if (!readEntries) continue;
      try {
        exercise(widePath, name, position);
      } catch (const Engine::cString<std::string>&) {  // this entry only; walk on
      }
    }
  } catch (const std::string&) {  // also the engine's narrow cString
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!writeInput(data, size)) return 0;
  // The directory read whole where the pack allows it, then minizip's walk.
  walk(true, true);
  walk(false, false);
  return 0;
}
