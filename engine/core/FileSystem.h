#pragma once
// Engine::cFileSystem: the one place where the program finds its files. At start-up
// it indexes every plain file under the data root and every entry of the zip packs
// found there; afterwards a lookup is one search of that index and never touches
// the disk. Keys are paths relative to their root, "/"-separated, no leading "/",
// with A-Z lower-cased; callers may pass any ASCII case, but "\" is not a separator.
// For one key, a pack entry beats a plain file, and of several packs the one whose
// relative name sorts last (byte order) wins.
//
// The data root is never written. The last step of construction reads
// sys/constants.xml for the application directory and indexes the per-user data
// folder <XDG data home>/<app_directory>/ (owner-only access). Everything the game
// writes lands there as a user copy, which beats every shipped source of its key:
//   user copy > pack in the data folder > pack under the root > plain root file.
// Deleting a user copy brings the shipped file back. Files are replaced through a
// temporary file and a rename, so a failed write never leaves half a file.
//
// Linux: names on disk are case-sensitive, so each plain file's real relative name
// is kept beside its key and the file is opened by it; the root is used exactly as
// given. Folder scans are sorted and never descend through symbolic links.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ReplacingFileStream.h"
#include "engine/core/Singleton.h"
#include "engine/core/Stream.h"

namespace Engine {

class cFileSystem : public cSingleton<cFileSystem> {
public:
  // Called with a pack's name relative to its folder (case as on disk); false leaves
  // the pack out.
  using PackFilter = bool (*)(const std::wstring& packName);

  // Indexes root (a folder path, "/" added when missing) and the packs under it whose
  // extension, compared without case, is packExtension (without the dot, e.g. "pack"),
  // then sets up and indexes the data folder named by sys/constants.xml (element
  // "game", attribute "app_directory", else "window_title"; "\" read as "/"), creating
  // it and its parents with mode 0700.
  // Throws "Object already exist." when a file system exists already; passes on the
  // pack finder's exception for a pack that cannot be read and the document's
  // exception when sys/constants.xml is missing or unreadable; throws the std::string
  // "app_directory not defined." when the constants name no directory, and a
  // std::string naming it when the directory holds a ".." part.
  cFileSystem(const std::wstring& root, const std::string& packExtension, PackFilter filter = nullptr);
  virtual ~cFileSystem();

  // The data root for an executable in executableFolder: the environment variable
  // QUILLMOOR_DATA_ROOT when set and not empty, else executableFolder + "/" +
  // dataFolder; either way ending in "/".
  static std::wstring dataRootFor(const std::string& executableFolder, const std::string& dataFolder);

  virtual const std::wstring& getRoot() const;
  // The per-user data folder, ending in "/".
  virtual const std::wstring& getDataFolder() const;

  // A stream that replaces the disk file path ("\" read as "/", relative to the
  // working folder or absolute; its folders are created) when it is closed after
  // complete writes; truncate false starts from the file's current bytes, which
  // must exist. The path is folded in A-Z like every other: a relative path whole;
  // below the data folder or the root the part under that folder, which then names
  // the file its key names whatever its case on disk. Other absolute paths are
  // taken as written. The index is not touched. Throws as
  // cReplacingFileStream's constructor does (narrow or wide text as the path).
  virtual cReplacingFileStream* openForWrite(const std::string& path, bool truncate);
  virtual cReplacingFileStream* openForWrite(const std::wstring& path, bool truncate);

  // True when path (taken as written: relative to the working folder, or absolute)
  // opens for reading as a file; folders do not count.
  virtual bool existsOnDisk(const std::wstring& path) const;
  virtual bool existsOnDisk(const std::string& path) const;

  // Appends folder + "/" + name for every file in the disk folder (folders too when
  // recursive), in sorted order; names starting with "." are skipped, files and
  // folders alike. No "/" is doubled when folder already ends in one.
  virtual void listFolder(const std::wstring& folder, std::vector<std::wstring>& out,
                          bool recursive) const;

  // Moves the disk file source (taken as written) into the data folder as the user
  // copy of destination (a user-file key as createUserFile takes it). A rename
  // when both lie on one file system (the source is gone afterwards); otherwise a
  // copy in chunks of 128 KiB that leaves the source in place. The destination is
  // replaced in one step and entered in the index; the resource manager, when
  // there is one, drops what it cached under the key.
  // Throws the refused-key text, the file stream's "Can't open file" for a source
  // or destination that cannot be opened, and "File \"<source>\" can't be moved into
  // \"<destination>\".\n" + the system's reason when the copy falls short (narrow
  // form: std::string; wide form: std::wstring).
  virtual void moveFile(const std::wstring& source, const std::wstring& destination);
  virtual void moveFile(const std::string& source, const std::string& destination);

  // A new stream over the file the index names for path; the caller deletes it.
  // Throws the std::string "File \"<key>\" not found." when the key is not indexed,
  // and the file stream's "Can't open file" (std::wstring) or the pack stream's
  // exception when the indexed file cannot be opened any more.
  virtual cStream* open(const std::string& path) const;
  // The same as open, under the name other parts of the program use.
  cStream* openRead(const std::string& path) const { return open(path); }

  // A stream for the user copy of path (key: lower-cased, "\" read as "/") in the
  // data folder; the caller deletes it. Its folders are created (mode 0700).
  // Nothing changes on disk or in the index until the stream ends: closed (or
  // deleted) after writes that all went through in full, the file takes its place
  // in one step, the key becomes a user copy that overrides any shipped file, and
  // the resource manager, when there is one, drops what it cached under the key.
  // After a short write the old file stays as it was (commit() tells which).
  // truncate false starts from the user copy's current bytes.
  // Throws a std::string (also the last-error text) for a key that is absolute or
  // holds a ".." part, and the std::wstring "Can't open file \"<full path>\"." when
  // the file cannot be made (a folder of that name, a read-only folder, truncate
  // false without a user copy on disk); the index is unchanged then.
  virtual cReplacingFileStream* createUserFile(const std::string& path, bool truncate);
  // Deletes the user copy of path (the same key as createUserFile; the file on
  // disk that the index names for it, else data folder + key). False when there is
  // no such file or the system refuses; nothing changes then. Otherwise the
  // shipped source of the key becomes visible again (or the key goes), the
  // resource manager drops what it cached under the key, and the result is true
  // (also when the key was not a user copy; the index then stays as it was).
  // Throws as createUserFile does for a refused key.
  virtual bool deleteUserCopy(const std::string& path);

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
  void move(const std::string& source, const std::string& destination, bool wide);

  struct cState;
  // Shared so that a user-file stream that outlives the file system can tell.
  std::shared_ptr<cState> state_;
};

// The file system, or null while none exists.
cFileSystem* getFileSystem();

// Writes text as the user file path: UTF-16 little-endian with the byte-order mark
// FF FE, no terminator, through createUserFile (so it replaces the file in one
// step and overrides any shipped file). Returns the bytes written (2 + 2 x UTF-16
// units). Throws the std::string of the last-error text when a write falls short
// or the file cannot take its place (the old file is kept), the exceptions of
// createUserFile, and a std::string when there is no file system.
size_t writeTextFile(const std::string& path, const std::wstring& text);

// The same without the byte-order mark when withBom is false (the resource log and
// the strings dump have none).
size_t writeUtf16File(const std::string& path, const std::wstring& text, bool withBom);

} // namespace Engine
