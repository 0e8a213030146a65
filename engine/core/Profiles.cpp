// The player-profile store (profiles.xml, property files, ids, deletion) and the typed
// property registry: per type one values table and one names set in function-local
// statics (no construction-order dependence), and the property elements' text form.
#include "engine/core/Profiles.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <locale>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "engine/core/Color.h"
#include "engine/core/Constants.h"
#include "engine/core/ErrorReport.h"
#include "engine/core/FileSystem.h"
#include "engine/core/FromString.h"
#include "engine/core/String.h"
#include "engine/core/TextUtils.h"
#include "engine/core/XmlNode.h"
#include "engine/platform/LastError.h"
#include "engine/platform/ResourceManager.h"

namespace Engine {
namespace {

template <class T>
struct Table {
  std::map<uint32_t, T> values;
  // Every name set (not merely read) since the last clearing, in wide-string order.
  std::set<std::wstring> names;
};

template <class... Ts>
struct TypeList {};

// The property file lists the types in this order.
using PropTypes = TypeList<float, double, int, unsigned int, long, unsigned long, long long,
                           cColor, bool, unsigned short, cVector2, std::string, std::wstring>;

template <class... Ts>
std::tuple<Table<Ts>...> makeTables(TypeList<Ts...>);
using Tables = decltype(makeTables(PropTypes{}));

Tables& tables() {
  static Tables all;
  return all;
}

template <class T>
Table<T>& table() {
  return std::get<Table<T>>(tables());
}

// 0, false, (0, 0), an all-zero colour or the empty text.
template <class T>
T zeroValue() {
  return T{};
}

// Wide stream in the classic locale, default float format (6 significant digits).
std::wostringstream classicStream() {
  std::wostringstream os;
  os.imbue(std::locale::classic());
  return os;
}

// The type names stored in the property file.
template <class T> constexpr const wchar_t* kTypeName = nullptr;
template <> constexpr const wchar_t* kTypeName<float> = L"Float";
template <> constexpr const wchar_t* kTypeName<double> = L"Double";
template <> constexpr const wchar_t* kTypeName<int> = L"Int";
template <> constexpr const wchar_t* kTypeName<unsigned int> = L"UInt";
template <> constexpr const wchar_t* kTypeName<long> = L"Long";
template <> constexpr const wchar_t* kTypeName<unsigned long> = L"ULong";
template <> constexpr const wchar_t* kTypeName<long long> = L"LongLong";
template <> constexpr const wchar_t* kTypeName<cColor> = L"DXColor";
template <> constexpr const wchar_t* kTypeName<bool> = L"Bool";
template <> constexpr const wchar_t* kTypeName<unsigned short> = L"UInt16";
template <> constexpr const wchar_t* kTypeName<cVector2> = L"Vector2";
template <> constexpr const wchar_t* kTypeName<std::string> = L"String";
template <> constexpr const wchar_t* kTypeName<std::wstring> = L"WString";

// The value text written: integers and doubles in decimal (doubles in the default
// 6-significant-digit format), the other types below.
template <class T>
std::wstring valueText(const T& value) {
  std::wostringstream os = classicStream();
  os << value;
  return os.str();
}

std::wstring valueText(float value) { return valueText(static_cast<double>(value)); }

std::wstring valueText(bool value) { return value ? L"1" : L"0"; }

// "0x" and the packed 0xAARRGGBB in lower-case hex without leading zeros; 8 bits
// per channel survive. The reader takes up to 6 characters as RRGGBB with alpha
// left at zero, which is exactly what a shortened text with alpha 0 means.
std::wstring valueText(const cColor& c) {
  const uint32_t packed = packColor(c);
  std::wostringstream os = classicStream();
  os << L"0x" << std::hex << packed;
  return os.str();
}

std::wstring valueText(const cVector2& v) {
  std::wostringstream os = classicStream();
  os << static_cast<double>(v.x) << L' ' << static_cast<double>(v.y);
  return os.str();
}

std::wstring valueText(const std::string& value) { return toWide(value); }

std::wstring valueText(const std::wstring& value) { return value; }

// The value read back, starting from the zero value, so that an empty or
// unreadable text gives zero. Long and ULong are 32-bit in files made by the
// Windows build: their parsers refuse a number beyond that range.
template <class T>
T readValue(const std::wstring& text) {
  T value = zeroValue<T>();
  fromString(value, text);
  return value;
}

// The whole text, not only its first word: a String property keeps its blanks.
template <>
std::string readValue<std::string>(const std::wstring& text) {
  return toNarrow(text);
}

template <class T>
bool setFromTextIfType(const std::wstring& typeName, const std::wstring& name,
                       const std::wstring& text) {
  if (typeName != cProfiles::propTypeName<T>()) return false;
  cProfiles::setProp<T>(name, readValue<T>(text));
  return true;
}

template <class... Ts>
void setFromText(TypeList<Ts...>, const std::wstring& typeName, const std::wstring& name,
                 const std::wstring& text) {
  // Stops at the first type whose name matches.
  (void)(setFromTextIfType<Ts>(typeName, name, text) || ...);
}

template <class... Ts>
void clearAll(TypeList<Ts...>) {
  ((table<Ts>().values.clear(), table<Ts>().names.clear()), ...);
}

template <class... Ts>
void appendAll(TypeList<Ts...>, std::wstring& out) {
  (cProfiles::appendPropElements<Ts>(out), ...);
}

} // namespace

uint32_t cProfiles::getPropKey(const wchar_t* name) { return hashString(name); }

template <class T>
T cProfiles::getProp(const wchar_t* name) {
  auto& values = table<T>().values;
  auto found = values.try_emplace(getPropKey(name), zeroValue<T>()).first;
  return found->second;
}

template <class T>
T& cProfiles::setProp(const std::wstring& name, const T& value) {
  Table<T>& t = table<T>();
  t.names.insert(name);
  T& stored = t.values[getPropKey(name.c_str())];
  stored = value;
  return stored;
}

template <class T>
bool cProfiles::findProp(uint32_t key, T& out) {
  const auto& values = table<T>().values;
  auto found = values.find(key);
  if (found == values.end()) return false;
  out = found->second;
  return true;
}

void cProfiles::setPropFromText(const std::wstring& typeName, const std::wstring& name,
                                const std::wstring& text) {
  setFromText(PropTypes{}, typeName, name, text);
}

void cProfiles::clearProps() { clearAll(PropTypes{}); }

template <class T>
const std::wstring& cProfiles::propTypeName() {
  static const std::wstring typeName(kTypeName<T>);
  return typeName;
}

template <class T>
void cProfiles::appendPropElements(std::wstring& out) {
  const Table<T>& t = table<T>();
  for (const std::wstring& name : t.names) {
    // Every recorded name has a value; two names with one hash share it.
    auto found = t.values.find(getPropKey(name.c_str()));
    const T value = found != t.values.end() ? found->second : zeroValue<T>();
    out += L"<prop Name=\"";
    out += escapeXml(name);
    out += L"\" Val=\"";
    out += escapeXml(valueText(value));
    out += L"\" Type=\"";
    out += propTypeName<T>();
    out += L"\" />";
  }
}

void cProfiles::appendAllPropElements(std::wstring& out) { appendAll(PropTypes{}, out); }

#define QM_PROP_TYPE(T)                                                         \
  template T cProfiles::getProp<T>(const wchar_t*);                             \
  template T& cProfiles::setProp<T>(const std::wstring&, const T&);             \
  template bool cProfiles::findProp<T>(uint32_t, T&);                           \
  template const std::wstring& cProfiles::propTypeName<T>();                    \
  template void cProfiles::appendPropElements<T>(std::wstring&);

QM_PROP_TYPE(float)
QM_PROP_TYPE(double)
QM_PROP_TYPE(int)
QM_PROP_TYPE(unsigned int)
QM_PROP_TYPE(long)
QM_PROP_TYPE(unsigned long)
QM_PROP_TYPE(long long)
QM_PROP_TYPE(cColor)
QM_PROP_TYPE(bool)
QM_PROP_TYPE(unsigned short)
QM_PROP_TYPE(cVector2)
QM_PROP_TYPE(std::string)
QM_PROP_TYPE(std::wstring)

#undef QM_PROP_TYPE

} // namespace Engine

// ---- Player-profile store ------------------------------------------------------

namespace Engine {
namespace {

const char kProfileList[] = "profiles.xml";
// The declaration every file of the store begins with.
const wchar_t kDeclaration[] = L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>";

cFileSystem& files() {
  cFileSystem* files = getFileSystem();
  if (files == nullptr) throw std::string("cProfiles: no file system.");
  return *files;
}

// Keys of the file system and of the resource manager's cache are lower-case.
std::string keyOf(std::string path) {
  toLowerCase(path);
  return path;
}

// The document of a player file, or null when it cannot be loaded: the loader has
// then dropped a damaged user copy, and the file counts as missing. Rather a fresh
// profile or default properties than a game that cannot start.
XmlNodePtr loadPlayerFile(const std::string& path, bool hashed) {
  try {
    cResourceManager* resources = getResourceManager();
    if (resources == nullptr) throw std::string("no resource manager.");
    XmlNodePtr root = resources->getDocument(path, hashed);
    if (root) return root;
    throw std::string("no document.");
  } catch (...) {
    logError("cProfiles: \"" + path + "\" cannot be loaded and is read as missing: " + currentExceptionText());
    return XmlNodePtr();
  }
}

std::wstring decimal(unsigned long value) { return std::to_wstring(value); }

void reportSaveFailure(const char* what) {
  const std::string text = std::string("cProfiles::~cProfiles(): ") + what + " not saved: " + currentExceptionText();
  lastErrorMessage() = text;
  logError(text);
}

} // namespace

cProfiles* getProfiles() { return cProfiles::getInstance(); }

cProfiles::cProfiles(const std::wstring& user) : currentUser_(user) { load(); }

cProfiles::~cProfiles() {
  if (!saveDisabled_ && !currentUser_.empty()) {
    nowPlaying_ = false;
    dirty_ = true;
    // Each file on its own: a failed list must not cost the player's progress.
    try {
      writeProfileList();
    } catch (...) {
      reportSaveFailure("profiles.xml");
    }
    try {
      writeProps();
    } catch (...) {
      reportSaveFailure("property file");
    }
  }
  clearProps();
}

std::string cProfiles::getProfilesFolder() {
  std::string folder;
  if (cConstants* constants = cConstants::getInstance()) constants->getString(L"game", L"profiles", folder);
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

std::string cProfiles::formatProfileId(uint32_t id) {
  char text[16];
  std::snprintf(text, sizeof text, "%08lu", static_cast<unsigned long>(id));
  return text;
}

bool cProfiles::hasProfilesFile() {
  cFileSystem* files = getFileSystem();
  return files != nullptr && files->exists(getProfilesFolder() + kProfileList);
}

std::wstring cProfiles::readCurrentUser() {
  if (!hasProfilesFile()) return std::wstring();
  XmlNodePtr root = loadPlayerFile(getProfilesFolder() + kProfileList, true);
  return root ? root->getAttribute(L"CurrentUser") : std::wstring();
}

void cProfiles::load() {
  if (currentUser_.empty()) return;

  const std::string folder = getProfilesFolder();
  XmlNodePtr list;
  if (files().exists(folder + kProfileList)) list = loadPlayerFile(folder + kProfileList, false);

  if (list) {
    readProfileList(*list);
    if (currentUser_ != fileUser_) {
      fileUser_ = currentUser_;
      dirty_ = true;
    }
    if (profiles_.count(currentUser_) == 0) createProfile();
    const std::string propsPath = folder + getCurrentId() + ".xml";
    if (files().exists(propsPath)) {
      if (XmlNodePtr props = loadPlayerFile(propsPath, true)) readProps(*props);
    }
  } else {
    createProfile();
  }

  nowPlaying_ = true;
  dirty_ = true;
  writeProfileList();
}

void cProfiles::readProfileList(const cXmlNode& root) {
  unsigned long nextId = nextId_;
  fromString(nextId, root.getAttribute(L"NextID"));
  nextId_ = static_cast<uint32_t>(nextId);
  fileUser_ = root.getAttribute(L"CurrentUser");
  fromString(nowPlaying_, root.getAttribute(L"NowPlaying"));

  const uint32_t count = root.getChildCount();
  for (uint32_t i = 0; i < count; ++i) {
    XmlNodePtr profile;
    if (!root.getChildAt(i, profile)) break;
    unsigned long id = 0;
    fromString(id, profile->getAttribute(L"ID"));
    // The first entry of a name stays.
    profiles_.emplace(profile->getAttribute(L"Name"), static_cast<uint32_t>(id));
  }
  dirty_ = false;
}

void cProfiles::readProps(const cXmlNode& root) {
  // Added to what the registry holds; it is not emptied first.
  const uint32_t count = root.getChildCount();
  for (uint32_t i = 0; i < count; ++i) {
    XmlNodePtr prop;
    if (!root.getChildAt(i, prop)) break;
    setPropFromText(prop->getAttribute(L"Type"), prop->getAttribute(L"Name"), prop->getAttribute(L"Val"));
  }
}

uint32_t cProfiles::freeProfileId() const {
  uint64_t id = nextId_;
  for (const auto& profile : profiles_) id = std::max<uint64_t>(id, uint64_t(profile.second) + 1);

  // Every file whose name begins with at least 8 digits carries the id of the
  // profile it belongs to (ids beyond 8 digits are written in full).
  const std::string folder = keyOf(getProfilesFolder());
  std::vector<std::string> keys;
  files().listKeys(folder, keys, true);
  for (const std::string& key : keys) {
    const std::string name = key.substr(folder.size());
    size_t digits = 0;
    while (digits < name.size() && std::isdigit(static_cast<unsigned char>(name[digits]))) ++digits;
    if (digits < 8 || digits > 10 || name.find('/') != std::string::npos) continue;
    const uint64_t taken = std::stoull(name.substr(0, digits));
    if (taken <= UINT32_MAX) id = std::max<uint64_t>(id, taken + 1);
  }
  if (id > UINT32_MAX) throw std::string("cProfiles::createProfile(): no profile id left.");
  return static_cast<uint32_t>(id);
}

void cProfiles::createProfile() {
  const uint32_t id = freeProfileId();
  nextId_ = id + 1;
  profiles_.emplace(currentUser_, id);
  clearProps();
  dirty_ = true;
}

void cProfiles::writeProfileList() {
  if (!dirty_) return;
  dirty_ = false;

  // Writing and deleting through the file system also drops the resource manager's
  // cached copy, so the next read sees the file as it is now.
  const std::string path = keyOf(getProfilesFolder() + kProfileList);
  if (profiles_.empty()) {
    files().deleteUserCopy(path);
    return;
  }

  std::wstring text = kDeclaration;
  text += L"\n<Profiles NextID=\"" + decimal(nextId_) + L"\" CurrentUser=\"" + escapeXml(currentUser_) +
          L"\" NowPlaying=\"" + (nowPlaying_ ? L"1" : L"0") + L"\" >\n";
  for (const auto& profile : profiles_)
    text += L"<Profile Name=\"" + escapeXml(profile.first) + L"\" ID=\"" + decimal(profile.second) + L"\" />\n";
  text += L"</Profiles>";
  writeTextFile(path, text);
}

void cProfiles::writeProps() {
  if (currentUser_.empty()) return;
  std::wstring text = kDeclaration;
  text += L"<Props>";
  appendAllPropElements(text);
  text += L"</Props>";
  writeTextFile(keyOf(getProfilesFolder() + getCurrentId() + ".xml"), text);
}

void cProfiles::saveAll() {
  // The empty user's store never writes (its empty list would delete the file of
  // every player), and a spent store holds the deleted player's values.
  if (currentUser_.empty() || saveDisabled_) return;
  dirty_ = true;
  writeProfileList();
  writeProps();
}

void cProfiles::deleteProfile(const std::wstring& name) {
  auto found = profiles_.find(name);
  if (found == profiles_.end()) return;
  const std::string idText = formatProfileId(found->second);
  profiles_.erase(found);
  fileUser_ = profiles_.empty() ? std::wstring() : profiles_.begin()->first;
  currentUser_ = fileUser_;
  // Before anything can fail: the registry still holds the deleted player's
  // values, which must never be saved under the new current user.
  saveDisabled_ = true;

  dirty_ = true;
  writeProfileList();

  const std::string folder = keyOf(getProfilesFolder());
  std::vector<std::string> names;
  files().listDataFolder(folder, names);
  for (const std::string& file : names) {
    // The id text, then anything but another digit: "10000000.xml" belongs to
    // profile 10000000, "100000000.xml" to another one.
    if (file.compare(0, idText.size(), idText) != 0) continue;
    if (file.size() > idText.size() && std::isdigit(static_cast<unsigned char>(file[idText.size()]))) continue;
    files().deleteUserCopy(folder + file);
  }
}

void cProfiles::getNames(std::vector<std::wstring>& out) const {
  for (const auto& profile : profiles_) out.push_back(profile.first);
}

std::string cProfiles::getCurrentId() const {
  auto found = profiles_.find(currentUser_);
  if (found == profiles_.end()) throw "ProfileID error.";
  return formatProfileId(found->second);
}

const std::wstring& cProfiles::getCurrentUser() const { return currentUser_; }

} // namespace Engine
