// The file index over the data root and its packs, and the lookups that use it.
#include "engine/core/FileSystem.h"

#include <cstdlib>  // getenv
#include <map>
#include <set>

#include "engine/core/FileStream.h"
#include "engine/core/PackFinder.h"
#include "engine/core/PackPosition.h"
#include "engine/core/PackStream.h"
#include "engine/core/String.h"
#include "engine/core/TextUtils.h"
#include "host/Directory.h"
#include "host/File.h"

namespace Engine {
namespace {

// Container of a plain file in the per-user data folder (a user copy).
const char kUserContainer[] = "#common#";

// Where the bytes of one key live.
struct cEntry {
  // "": a plain file under the root; kUserContainer: a plain file in the data folder;
  // anything else: the pack's name relative to its folder, case as on disk.
  std::string container;
  // 1: container lies under the root; 0: in the data folder.
  uint32_t inRoot = 1;
  // Plain files: the name relative to their folder as it is on disk.
  std::string diskName;
};

using Index = std::map<std::string, cEntry>;

// Index keys are the path lower-cased in A-Z only (UTF-8 bytes stay as they are).
std::string lowerAscii(std::string text) {
  toLowerCase(text);
  return text;
}

std::string withSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// Appends the names, relative to base, of the files in base + relative (and below it
// when recursive). Names starting with "." are invisible, files and folders alike.
void scanFolder(const std::string& base, const std::string& relative, bool recursive,
                std::vector<std::string>& names) {
  std::vector<host::DirectoryEntry> entries;
  host::listDirectory(base + relative, entries);
  for (const host::DirectoryEntry& entry : entries) {
    if (entry.name[0] == '.') continue;
    if (!entry.folder) names.push_back(relative + entry.name);
    else if (recursive) scanFolder(base, relative + entry.name + "/", true, names);
  }
}

// Closes a finder however its walk ends; a close failure after a failed walk is not
// the news, so it is dropped then.
class cFinderGuard {
public:
  explicit cFinderGuard(cPackFinder* finder) : finder_(finder) {}
  ~cFinderGuard() {
    try {
      closePackFinder(finder_);
    } catch (...) {
    }
  }
  cPackFinder* get() const { return finder_; }
  void close() {
    cPackFinder* finder = finder_;
    finder_ = nullptr;
    closePackFinder(finder);
  }

private:
  cPackFinder* finder_;
};

} // namespace

struct cFileSystem::cState {
  std::wstring root;        // as given, ending in "/"
  std::wstring dataFolder;  // empty until the data-folder set-up fills it
  Index index;              // the live view every lookup uses
  Index shipped;            // what the root and the packs provide, kept by the data-folder set-up
  std::set<std::string> packs;  // relative pack names found by the current scan, byte order
  std::string packExtension;    // lower-cased, without the dot
  PackFilter filter = nullptr;
  std::map<std::string, cPackPosition> positions;  // key -> entry of the pack that won it

  bool isPack(const std::string& name) const {
    return !packExtension.empty() && getExtension(name) == packExtension;
  }

  // Plain files go into target under their lower-cased key; pack files into packs.
  // A later name with the same key replaces the earlier one.
  void registerNames(const std::vector<std::string>& names, const std::string& container,
                     Index& target) {
    for (const std::string& name : names) {
      if (isPack(name)) {
        packs.insert(name);
        continue;
      }
      cEntry& entry = target[lowerAscii(name)];
      entry.container = container;
      entry.inRoot = container == kUserContainer ? 0 : 1;
      entry.diskName = name;
    }
  }

  // Enters every file entry of every accepted pack in packs (lying in folder) into
  // target, in the packs' sorted order, so the last pack holding a key wins it.
  void indexPacks(const std::string& folder, uint32_t inRoot, Index& target) {
    for (const std::string& name : packs) {
      if (filter != nullptr && !filter(toWide(name))) continue;
      cFinderGuard finder(openPackFinder(folder + name));
      std::string entryName;
      for (bool more = findFirstEntry(finder.get(), entryName); more;
           more = findNextEntry(finder.get(), entryName)) {
        std::string key = lowerAscii(entryName);
        if (key.empty() || key.back() == '/') continue;  // a folder entry
        cEntry& entry = target[key];
        entry.container = name;
        entry.inRoot = inRoot;
        entry.diskName.clear();
        positions[key] = getEntryPosition(finder.get());
      }
      finder.close();
    }
  }
};

cFileSystem::cFileSystem(const std::wstring& root, const std::string& packExtension, PackFilter filter)
    : state_(new cState) {
  cState& state = *state_;
  state.packExtension = lowerAscii(packExtension);
  state.filter = filter;
  state.root = root;
  if (state.root.empty() || state.root.back() != L'/') state.root += L'/';

  const std::string narrowRoot = toNarrow(state.root);
  std::vector<std::string> names;
  scanFolder(narrowRoot, "", true, names);
  state.registerNames(names, "", state.index);
  state.positions.clear();
  state.indexPacks(narrowRoot, 1, state.index);
}

cFileSystem::~cFileSystem() = default;

std::wstring cFileSystem::dataRootFor(const std::string& executableFolder,
                                      const std::string& dataFolder) {
  const char* override = std::getenv("QUILLMOOR_DATA_ROOT");
  if (override != nullptr && *override != '\0') return toWide(withSlash(override));
  return toWide(withSlash(withSlash(executableFolder) + dataFolder));
}

const std::wstring& cFileSystem::getRoot() const { return state_->root; }

const std::wstring& cFileSystem::getDataFolder() const { return state_->dataFolder; }

bool cFileSystem::existsOnDisk(const std::wstring& path) const {
  return host::canOpenForReading(toNarrow(path));
}

bool cFileSystem::existsOnDisk(const std::string& path) const { return host::canOpenForReading(path); }

void cFileSystem::listFolder(const std::wstring& folder, std::vector<std::wstring>& out,
                             bool recursive) const {
  const std::string base = withSlash(toNarrow(folder));
  std::vector<std::string> names;
  scanFolder(base, "", recursive, names);
  const std::wstring prefix = toWide(base);
  for (const std::string& name : names) out.push_back(prefix + toWide(name));
}

cStream* cFileSystem::open(const std::string& path) const {
  const std::string key = lowerAscii(path);
  const auto found = state_->index.find(key);
  if (found == state_->index.end()) throw std::string("File \"" + key + "\" not found.");
  const cEntry& entry = found->second;
  if (!entry.container.empty() && entry.container != kUserContainer) {
    const std::wstring pack = (entry.inRoot ? state_->root : state_->dataFolder) + toWide(entry.container);
    const auto position = state_->positions.find(key);
    return new cPackStream(pack, key,
                           position != state_->positions.end() ? position->second : cPackPosition());
  }
  const std::wstring& folder = entry.container.empty() ? state_->root : state_->dataFolder;
  return new cFileStream(folder + toWide(entry.diskName), GENERIC_READ, OPEN_EXISTING);
}

bool cFileSystem::exists(const std::string& path) const {
  return state_->index.count(lowerAscii(path)) != 0;
}

bool cFileSystem::isUserCopy(const std::string& path) const {
  const auto found = state_->index.find(path);
  return found != state_->index.end() && found->second.container == kUserContainer;
}

void cFileSystem::listKeys(const std::string& prefix, std::vector<std::string>& out, bool all) const {
  const std::string start = lowerAscii(prefix);
  for (auto it = state_->index.lower_bound(start);
       it != state_->index.end() && it->first.compare(0, start.size(), start) == 0; ++it) {
    if (all || it->first.size() == start.size()) out.push_back(it->first);
  }
}

void cFileSystem::listDataFolder(const std::string& folder, std::vector<std::string>& out) const {
  std::vector<std::string> names;
  scanFolder(toNarrow(state_->dataFolder) + folder, "", false, names);
  for (const std::string& name : names) {
    if (!state_->isPack(name)) out.push_back(name);
  }
}

size_t cFileSystem::readAll(const std::string& path, std::vector<uint8_t>& bytes) const {
  std::unique_ptr<cStream> stream(open(path));
  const long size = stream->size();
  bytes.assign(size > 0 ? size_t(size) : 0, 0);
  size_t done = 0;
  while (done < bytes.size()) {
    const size_t left = bytes.size() - done;
    const unsigned chunk = left > (1u << 30) ? (1u << 30) : unsigned(left);
    const int got = stream->read(bytes.data() + done, chunk);
    if (got <= 0) break;
    done += size_t(got);
  }
  return done;
}

cFileSystem* getFileSystem() { return cFileSystem::getInstance(); }

} // namespace Engine
