// The typed property registry: one values table and one names set per type, in
// function-local static storage (built on first use, so no static of another
// file depends on its construction order), and the property elements' text form.
#include "engine/core/Profiles.h"

#include <cstdint>
#include <locale>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "engine/core/FromString.h"
#include "engine/core/String.h"
#include "engine/core/TextUtils.h"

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

// 0 to 255: 255 from 1 up, 0 from 0 down (and for NaN), otherwise rounded.
uint32_t packChannel(float c) {
  if (c >= 1.0f) return 255;
  if (!(c > 0.0f)) return 0;
  return static_cast<uint32_t>(c * 255.0f + 0.5f);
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
  const uint32_t packed = packChannel(c.a) << 24 | packChannel(c.r) << 16 |
                          packChannel(c.g) << 8 | packChannel(c.b);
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
