// The file index over the data root, its packs and the per-user data folder; the
// lookups that use it and the user-file operations that change it.
#include "engine/core/FileSystem.h"

#include <algorithm>  // std::replace
#include <cstdlib>    // getenv
#include <map>
#include <mutex>
#include <set>

#include "engine/core/FileStream.h"
#include "engine/core/LeftoverTemporaries.h"
#include "engine/core/PackArchive.h"
#include "engine/core/PackFinder.h"
#include "engine/core/PackPosition.h"
#include "engine/core/PackStream.h"
#include "engine/core/String.h"
#include "engine/core/TextUtils.h"
#include "engine/core/XmlElement.h"
#include "engine/platform/LastError.h"
#include "engine/platform/ProcessHelpers.h"
#include "engine/platform/ResourceManager.h"
#include "host/Directory.h"
#include "host/File.h"
#include "host/Sys.h"
#include "host/Utf.h"

namespace Engine {
namespace {

// Container of a plain file in the per-user data folder (a user copy).
const char kUserContainer[] = "#common#";

const char kConstantsFile[] = "sys/constants.xml";

// Folders the file system creates: the data folder holds the player's files, so
// nobody else may read them or plant files there.
constexpr mode_t kFolderMode = 0700;

// Bytes per step of a move that has to copy.
constexpr size_t kMoveChunk = 131072;

// Where the bytes of one key live.
struct cEntry {
  // "": a plain file under the root; kUserContainer: a plain file in the data folder;
  // anything else: the pack's name relative to its folder, case as on disk.
  std::string container;
  // 1: container lies under the root; 0: in the data folder.
  uint32_t inRoot = 1;
  // Plain files: the name relative to their folder as it is on disk.
  std::string diskName;
  // Pack entries: where the entry lies in its pack.
  cPackPosition position;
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

// True when one of the "/"-separated parts of path is "..".
bool climbsUp(const std::string& path) {
  for (size_t start = 0; start <= path.size();) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (path.compare(start, end - start, "..") == 0 && end - start == 2) return true;
    start = end + 1;
  }
  return false;
}

// The index key of a user file: lower-cased, "\" read as "/". A key must name a
// place inside the data folder, so absolute keys and ".." parts are refused.
std::string userKey(const std::string& path) {
  std::string key = lowerAscii(path);
  std::replace(key.begin(), key.end(), '\\', '/');
  if ((!key.empty() && key[0] == '/') || climbsUp(key)) {
    lastErrorMessage() = "User file \"" + path +
                         "\" is refused: its name must be relative to the data folder and hold no \"..\" part.";
    throw lastErrorMessage();
  }
  return key;
}

// Creates the folders of a file path: everything before its last "/".
void createFoldersOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash != std::string::npos && slash > 0) host::makeDirs(path.substr(0, slash), kFolderMode);
  // A failure shows when the file itself cannot be made.
}

// Lets the resource manager forget what it cached under key, when there is one.
// The file system exists before the manager (and reads sys/constants.xml then).
void releaseCached(const std::string& key) {
  if (cResourceManager* resources = getResourceManager()) resources->releaseByName(key);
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
  // Packs opened for reading, by "0"/"1" (inRoot) + container: each keeps one handle
  // that its streams share.
  std::map<std::string, std::shared_ptr<cPackArchive>> archives;
  std::mutex archivesMutex;

  std::shared_ptr<cPackArchive> archive(const cEntry& entry) {
    std::string key(1, entry.inRoot ? '1' : '0');
    key += entry.container;
    std::lock_guard<std::mutex> lock(archivesMutex);
    std::shared_ptr<cPackArchive>& pack = archives[key];
    if (!pack)
      pack = std::make_shared<cPackArchive>((entry.inRoot ? root : dataFolder) + toWide(entry.container));
    return pack;
  }

  // The on-disk name (relative to the data folder) of the user copy of key: the
  // name the index keeps for it, else the key itself.
  std::string userDiskName(const std::string& key) const {
    const auto found = index.find(key);
    if (found != index.end() && found->second.container == kUserContainer) return found->second.diskName;
    return key;
  }

  // The file data folder + diskName has become the user copy of key.
  void enterUserCopy(const std::string& key, const std::string& diskName) {
    cEntry& entry = index[key];
    entry.container = kUserContainer;
    entry.inRoot = 0;
    entry.diskName = diskName;
    releaseCached(key);
  }

  // The disk path openForWrite writes for path ("\\" already read as "/"): inside
  // the data folder or the root the part below it is folded like an index key and
  // lands on the file that key names (whatever its case on disk); the two folders
  // keep their case. A relative path is folded whole; any other absolute path is
  // kept, as folding it could name folders that do not exist.
  std::string writePath(const std::string& path) const {
    const std::string data = toNarrow(dataFolder);
    if (!data.empty() && path.compare(0, data.size(), data) == 0) {
      return data + userDiskName(lowerAscii(path.substr(data.size())));
    }
    const std::string top = toNarrow(root);
    if (!top.empty() && path.compare(0, top.size(), top) == 0) {
      const std::string key = lowerAscii(path.substr(top.size()));
      const auto found = shipped.find(key);
      const bool plain = found != shipped.end() && found->second.container.empty();
      return top + (plain ? found->second.diskName : key);
    }
    return !path.empty() && path[0] == '/' ? path : lowerAscii(path);
  }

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
      std::string key;
      for (bool more = findFirstEntry(finder.get(), key); more; more = findNextEntry(finder.get(), key)) {
        toLowerCase(key);
        if (key.empty() || key.back() == '/') continue;  // a folder entry
        cEntry& entry = target[key];
        entry.container = name;
        entry.inRoot = inRoot;
        entry.diskName.clear();
        entry.position = getEntryPosition(finder.get());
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
  state.indexPacks(narrowRoot, 1, state.index);

  // The data folder: read the shipped constants through the index built so far.
  std::wstring appDirectory;
  {
    const cXmlElement constants(kConstantsFile);
    XmlNodePtr game;
    if (constants.getChild(L"game", game)) {
      appDirectory = game->getAttribute(L"app_directory");
      std::replace(appDirectory.begin(), appDirectory.end(), L'\\', L'/');
      if (appDirectory.empty()) appDirectory = game->getAttribute(L"window_title");
    }
  }
  if (appDirectory.empty()) {
    lastErrorMessage() = "app_directory not defined.";
    throw lastErrorMessage();
  }
  if (climbsUp(toNarrow(appDirectory))) {
    lastErrorMessage() = "app_directory \"" + toNarrow(appDirectory) + "\" of " + kConstantsFile +
                         " must name a folder inside the user data folder.";
    throw lastErrorMessage();
  }
  std::wstring dataFolder = getCommonAppDataFolder();
  std::replace(dataFolder.begin(), dataFolder.end(), L'\\', L'/');
  if (dataFolder.empty() || dataFolder.back() != L'/') dataFolder += L'/';
  dataFolder += appDirectory;
  if (dataFolder.back() != L'/') dataFolder += L'/';
  state.dataFolder = dataFolder;
  const std::string narrowData = toNarrow(dataFolder);
  // A failure shows when the first user file cannot be made.
  host::makeDirs(narrowData, kFolderMode);
  // Writes cut short by a killed process leave hidden temporaries that nothing
  // else ever removes.
  cLeftoverTemporaries::remove(narrowData);

  // What the root provides becomes the shipped index; the data folder's packs
  // join it above the root's sources, its plain files go into the live index as
  // user copies, and every shipped key they do not cover follows them.
  state.packs.clear();
  state.shipped = std::move(state.index);
  state.index.clear();
  names.clear();
  scanFolder(narrowData, "", true, names);
  state.registerNames(names, kUserContainer, state.index);
  state.indexPacks(narrowData, 0, state.shipped);
  state.packs.clear();
  // Both maps are sorted alike, so each insert starts from the right place.
  for (const auto& shipped : state.shipped) state.index.insert(state.index.end(), shipped);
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

cReplacingFileStream* cFileSystem::openForWrite(const std::string& path, bool truncate) {
  std::string target = path;
  std::replace(target.begin(), target.end(), '\\', '/');
  target = state_->writePath(target);
  createFoldersOf(target);
  return new cReplacingFileStream(target, !truncate);
}

cReplacingFileStream* cFileSystem::openForWrite(const std::wstring& path, bool truncate) {
  std::string target = toNarrow(path);
  std::replace(target.begin(), target.end(), '\\', '/');
  target = state_->writePath(target);
  createFoldersOf(target);
  return new cReplacingFileStream(toWide(target), !truncate);
}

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

void cFileSystem::moveFile(const std::wstring& source, const std::wstring& destination) {
  move(toNarrow(source), toNarrow(destination), true);
}

void cFileSystem::moveFile(const std::string& source, const std::string& destination) {
  move(source, destination, false);
}

void cFileSystem::move(const std::string& source, const std::string& destination, bool wide) {
  const std::string key = userKey(destination);
  const std::string diskName = state_->userDiskName(key);
  const std::string target = toNarrow(state_->dataFolder) + diskName;
  createFoldersOf(target);
  // A folder is no file to move; the copy below refuses it with the open error.
  if (!host::isFolder(source) && host::renameFile(source, target)) {
    state_->enterUserCopy(key, diskName);
    return;
  }
  // Across file systems: copy into a temporary file that replaces the target in
  // one step, leaving the source where it is.
  std::unique_ptr<cFileStream> input(wide ? new cFileStream(toWide(source), GENERIC_READ, OPEN_EXISTING)
                                          : new cFileStream(source, GENERIC_READ, OPEN_EXISTING));
  std::unique_ptr<cReplacingFileStream> output(wide ? new cReplacingFileStream(toWide(target), false)
                                                    : new cReplacingFileStream(target, false));
  const std::weak_ptr<cState> weak = state_;
  output->setReplacedHook([weak, key, diskName] {
    if (const auto live = weak.lock()) live->enterUserCopy(key, diskName);
  });
  long remaining = input->size();
  std::vector<char> chunk;
  while (remaining > 0) {
    const size_t step = size_t(remaining) < kMoveChunk ? size_t(remaining) : kMoveChunk;
    chunk.resize(step);
    const int got = input->read(chunk.data(), unsigned(step));
    const int put = got > 0 ? output->write(chunk.data(), unsigned(got)) : 0;
    if (put < 0 || size_t(put) < step) break;
    remaining -= long(step);
  }
  if (remaining > 0 || !output->commit()) {
    const std::string reason = getLastSystemErrorText();
    output->discard();
    const std::string text = "File \"" + source + "\" can't be moved into \"" + destination + "\".\n" + reason;
    lastErrorMessage() = text;
    if (wide) throw toWide(text);
    throw text;
  }
}

cStream* cFileSystem::open(const std::string& path) const {
  const std::string key = lowerAscii(path);
  const auto found = state_->index.find(key);
  if (found == state_->index.end()) throw std::string("File \"" + key + "\" not found.");
  const cEntry& entry = found->second;
  if (!entry.container.empty() && entry.container != kUserContainer) {
    return new cPackStream(state_->archive(entry), key, entry.position);
  }
  const std::wstring& folder = entry.container.empty() ? state_->root : state_->dataFolder;
  return new cFileStream(folder + toWide(entry.diskName), GENERIC_READ, OPEN_EXISTING);
}

cReplacingFileStream* cFileSystem::createUserFile(const std::string& path, bool truncate) {
  const std::string key = userKey(path);
  const std::string diskName = state_->userDiskName(key);
  const std::wstring full = state_->dataFolder + toWide(diskName);
  createFoldersOf(toNarrow(full));
  std::unique_ptr<cReplacingFileStream> stream(new cReplacingFileStream(full, !truncate));
  // The index follows the disk: the key turns into a user copy only once the new
  // file is in place, so a write that fails leaves the index as it was.
  const std::weak_ptr<cState> weak = state_;
  stream->setReplacedHook([weak, key, diskName] {
    if (const auto live = weak.lock()) live->enterUserCopy(key, diskName);
  });
  return stream.release();
}

bool cFileSystem::deleteUserCopy(const std::string& path) {
  const std::string key = userKey(path);
  if (!host::removeFile(toNarrow(state_->dataFolder) + state_->userDiskName(key))) return false;
  Index& index = state_->index;
  const auto found = index.find(key);
  if (found != index.end() && found->second.container == kUserContainer) {
    const auto shipped = state_->shipped.find(key);
    if (shipped != state_->shipped.end()) found->second = shipped->second;
    else index.erase(found);
  }
  releaseCached(key);
  return true;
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

size_t writeUtf16File(const std::string& path, const std::wstring& text, bool withBom) {
  cFileSystem* files = getFileSystem();
  if (files == nullptr) {
    lastErrorMessage() = "There is no file system to write \"" + path + "\" with.";
    throw lastErrorMessage();
  }
  const std::string bytes = host::wideToUtf16le(text, withBom);
  std::unique_ptr<cReplacingFileStream> stream(files->createUserFile(path, true));
  size_t written = 0;
  while (written < bytes.size()) {
    const size_t left = bytes.size() - written;
    const unsigned step = left > (1u << 30) ? (1u << 30) : unsigned(left);
    const int put = stream->write(bytes.data() + written, step);
    if (put <= 0) break;
    written += size_t(put);
    if (unsigned(put) < step) break;
  }
  // commit() refuses a stream that had a short write and stores why; either way a
  // failure keeps the old file.
  if (written != bytes.size()) {
    stream->commit();
    throw lastErrorMessage();
  }
  if (!stream->commit()) throw lastErrorMessage();
  return written;
}

size_t writeTextFile(const std::string& path, const std::wstring& text) {
  return writeUtf16File(path, text, true);
}

} // namespace Engine
