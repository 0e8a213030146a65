#pragma once
// Engine::cFileSystem: the one place where the program finds its files. At start-up
// it indexes every plain file under the data root and every entry of the zip packs
// found there; afterwards a lookup is one search of that index and never touches
// the disk. Keys are paths relative to their root, "/"-separated, no leading "/",
// with A-Z lower-cased; callers may pass any ASCII case, but "\" is not a separator.
// For one key, a pack entry beats a plain file, and of several packs the one whose
// relative name sorts last (byte order) wins. The per-user data folder, indexed at the
// end of construction, overrides all of these (see the data-folder set-up).
//
// Linux: names on disk are case-sensitive, so each plain file's real relative name
// is kept beside its key and the file is opened by it; the root is used exactly as
// given. Folder scans are sorted and never descend through symbolic links.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Singleton.h"
#include "engine/core/Stream.h"

namespace Engine {

class cFileSystem : public cSingleton<cFileSystem> {
public:
  // Called with a pack's name relative to its folder (case as on disk); false leaves
  // the pack out.
  using PackFilter = bool (*)(const std::wstring& packName);

  // Indexes root (a folder path, "/" added when missing) and the packs under it whose
  // extension, compared without case, is packExtension (without the dot, e.g. "pack").
  // Throws "Object already exist." when a file system exists already, and passes on
  // the pack finder's exception for a pack that cannot be read.
  cFileSystem(const std::wstring& root, const std::string& packExtension, PackFilter filter = nullptr);
  virtual ~cFileSystem();

  // The data root for an executable in executableFolder: the environment variable
  // QUILLMOOR_DATA_ROOT when set and not empty, else executableFolder + "/" +
  // dataFolder; either way ending in "/".
  static std::wstring dataRootFor(const std::string& executableFolder, const std::string& dataFolder);

  virtual const std::wstring& getRoot() const;
  // The per-user data folder, ending in "/"; empty until the data-folder set-up has run.
  virtual const std::wstring& getDataFolder() const;

  // True when path (taken as written: relative to the working folder, or absolute)
  // opens for reading as a file; folders do not count.
  virtual bool existsOnDisk(const std::wstring& path) const;
  virtual bool existsOnDisk(const std::string& path) const;

  // Appends folder + "/" + name for every file in the disk folder (folders too when
  // recursive), in sorted order; names starting with "." are skipped, files and
  // folders alike. No "/" is doubled when folder already ends in one.
  virtual void listFolder(const std::wstring& folder, std::vector<std::wstring>& out,
                          bool recursive) const;

  // A new stream over the file the index names for path; the caller deletes it.
  // Throws the std::string "File \"<key>\" not found." when the key is not indexed,
  // and the file stream's "Can't open file" (std::wstring) or the pack stream's
  // exception when the indexed file cannot be opened any more.
  virtual cStream* open(const std::string& path) const;
  // The same as open, under the name other parts of the program use.
  cStream* openRead(const std::string& path) const { return open(path); }

  // True when path, lower-cased, is in the index.
  virtual bool exists(const std::string& path) const;
  // True when path, exactly as written (callers pass keys), is a user copy in the
  // data folder.
  virtual bool isUserCopy(const std::string& path) const;

  // Appends every key that begins with prefix (lower-cased); without all, only a key
  // equal to the prefix.
  virtual void listKeys(const std::string& prefix, std::vector<std::string>& out, bool all) const;

  // Appends the names of the files directly in data folder + folder (folder ends in
  // "/"), relative to that folder, leaving out pack files.
  virtual void listDataFolder(const std::string& folder, std::vector<std::string>& out) const;

  // Reads the whole file into bytes, sized to the file's length (unread bytes stay
  // zero); returns the number of bytes read. Throws as open does.
  virtual size_t readAll(const std::string& path, std::vector<uint8_t>& bytes) const;

private:
  struct cState;
  std::unique_ptr<cState> state_;
};

// The file system, or null while none exists.
cFileSystem* getFileSystem();

} // namespace Engine
