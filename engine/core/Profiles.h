#pragma once
// Engine::cProfiles: the player-profile store (profiles.xml and one property file per
// player in the data folder's profiles folder; a damaged file reads as missing) and the
// static typed property registry: named values of 13 types keyed by the name hash.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Singleton.h"
#include "engine/core/Vector2.h"

namespace Engine {

class cXmlNode;

class cProfiles : public cSingleton<cProfiles> {
public:
  // ---- Player-profile store ----------------------------------------------------
  // Files, all in the profiles folder (getProfilesFolder) of the data folder, UTF-16LE
  // with a byte-order mark, each replaced in one step when written:
  //   profiles.xml   <Profiles NextID=".." CurrentUser=".." NowPlaying="1|0" >
  //                  one <Profile Name=".." ID=".." /> per player, in name order
  //   <id>.xml       <Props> with the registry's property elements </Props>
  //   <id>*          every other file whose name begins with the id text is the
  //                  player's too (the level save <id>.save) and goes with it.
  // A store is made for one current user and replaced (delete, then new) whenever
  // the player creates, selects or deletes a profile; the old one saves first.

  // Registers the store (throws "Object already exist." while another store
  // exists) and, unless user is empty, loads: reads profiles.xml, makes user the
  // current profile (creating it when the name is new), adds the user's property
  // file to the registry, and writes profiles.xml with NowPlaying 1. An empty user
  // reads and writes nothing. A profiles.xml or property file that cannot be loaded
  // counts as missing (one line in the "error" log): the game goes on with no
  // profiles, or with the player's default properties. Throws the file system's
  // exceptions when profiles.xml cannot be written.
  explicit cProfiles(const std::wstring& user);
  // Saves both files with NowPlaying 0 (not after deleteProfile, not for the empty
  // user), then empties the registry. Never throws: a failed save is logged to
  // "error" and left in the last-error text.
  virtual ~cProfiles();

  // Writes profiles.xml and the current user's property file; nothing for the empty
  // user or after deleteProfile. Throws the file system's exceptions (the old files
  // stay when a write fails).
  void saveAll();
  // Removes the profile name from the list (no change when it is not there), makes
  // the smallest remaining name the current user (empty when none is left), writes
  // profiles.xml (deletes it when the list is empty) and deletes every data-folder
  // file of the profiles folder that belongs to the profile. The store is spent
  // afterwards: it saves nothing at destruction, and the caller replaces it.
  void deleteProfile(const std::wstring& name);
  // Appends every profile name, in case-sensitive wide-string order, to out (which
  // is not cleared first).
  void getNames(std::vector<std::wstring>& out) const;
  // formatProfileId of the current user's id. Throws the plain text (const char*)
  // "ProfileID error." when the current user is not in the list.
  std::string getCurrentId() const;
  // The name of the profile in use; empty when there is none.
  const std::wstring& getCurrentUser() const;

  // True when the file system knows profiles.xml in the profiles folder.
  static bool hasProfilesFile();
  // The CurrentUser attribute of profiles.xml; empty when the file is missing, has
  // no such attribute, or cannot be loaded (then also one "error" log line).
  static std::wstring readCurrentUser();
  // The constants value "game"/"profiles" with "/" appended when it is not empty and
  // does not end in one; empty (the top of the data folder) without a constants store.
  static std::string getProfilesFolder();
  // The id in decimal, at least 8 digits, padded with "0" on the left (1 gives
  // "00000001"); longer ids are written in full.
  static std::string formatProfileId(uint32_t id);

  // ---- Typed property registry ------------------------------------------------
  // The 13 value types, in the order the property file lists them, with the type
  // names stored in the file:
  //   float "Float", double "Double", int "Int", unsigned int "UInt",
  //   long "Long", unsigned long "ULong", long long "LongLong", cColor "DXColor",
  //   bool "Bool", unsigned short "UInt16", cVector2 "Vector2",
  //   std::string "String" (UTF-8), std::wstring "WString".
  // Long and ULong keep their own C++ types (distinct from Int/UInt and from
  // LongLong); the values read from a file must fit 32 bits, as in the files
  // written by the Windows build. Note that int64_t is `long` here: a 64-bit
  // property is `long long`. Any other T fails to link.
  //
  // Each type has its own table, so the same name in two types gives two
  // independent values; within a type the key alone selects the value, so two
  // names with the same hash share one value.

  // The name hash of the name's UTF-16 units.
  static uint32_t getPropKey(const wchar_t* name);

  // The value stored under the name's key. A missing key is first inserted with
  // the zero value of T; the name is not recorded, so a property that is only
  // read is never written to the property file.
  template <class T>
  static T getProp(const wchar_t* name);

  // Stores the value under the name's key and records the name for saving.
  // The reference stays valid until the next clearProps().
  template <class T>
  static T& setProp(const std::wstring& name, const T& value);

  // out := the value under key and true when the key is present; otherwise out
  // is left unchanged and nothing is inserted.
  template <class T>
  static bool findProp(uint32_t key, T& out);

  // findProp by name: callers keep their own default (e.g. -1) for a property
  // that was never written, and the registry gains no entry for it.
  template <class T>
  static bool tryGetProp(const wchar_t* name, T& out) {
    return findProp(getPropKey(name), out);
  }

  // Parses text as the type named typeName (exact, case-sensitive) and sets the
  // property, starting from the zero value: an empty or unreadable text, and a
  // Long or ULong that does not fit 32 bits, give the zero value. A type name
  // that matches none of the 13 is ignored.
  static void setPropFromText(const std::wstring& typeName, const std::wstring& name,
                              const std::wstring& text);

  // Empties the values and the recorded names of all 13 types.
  static void clearProps();

  // The type name stored in the property file for T ("Float", ..., "WString").
  template <class T>
  static const std::wstring& propTypeName();

  // Appends one element per recorded name of type T, in ascending name order:
  //   <prop Name="NAME" Val="VALUE" Type="TYPE" />
  // with NAME and VALUE escaped for XML and no line breaks between elements.
  template <class T>
  static void appendPropElements(std::wstring& out);

  // Appends the elements of all 13 types in type order: the content of the
  // property file's <Props> root.
  static void appendAllPropElements(std::wstring& out);

private:
  void load();
  void readProfileList(const cXmlNode& root);
  void readProps(const cXmlNode& root);
  void createProfile();
  // The id a new profile gets: NextID, raised above every id of the list and of
  // every file in the profiles folder whose name begins with an id, so a profile
  // never takes over the files of another (one lost from a damaged list included).
  uint32_t freeProfileId() const;
  void writeProfileList();
  void writeProps();

  bool nowPlaying_ = false;  // NowPlaying of profiles.xml: true from load to orderly destruction
  std::wstring fileUser_;    // CurrentUser as profiles.xml had it; notices a change of user
  std::wstring currentUser_;
  uint32_t nextId_ = 1;
  // Case-sensitive wide-string order, as names are listed and written.
  std::map<std::wstring, uint32_t> profiles_;
  bool dirty_ = false;         // profiles.xml must be written
  bool saveDisabled_ = false;  // set by deleteProfile: the registry holds the old player's values
};

// The profile store, or null while none exists.
cProfiles* getProfiles();

} // namespace Engine
