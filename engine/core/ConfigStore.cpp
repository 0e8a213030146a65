// Configuration store: reading the groups of a document and the typed getters.
#include "engine/core/ConfigStore.h"

#include <cstdint>
#include <ios>
#include <locale>
#include <sstream>

#include <boost/make_shared.hpp>

#include "engine/core/String.h"
#include "engine/core/XmlElement.h"
#include "engine/platform/ResourceManager.h"

namespace Engine {

namespace {

// One decimal number extracted as a wide stream does, into a temporary so that a
// failed read leaves the caller's value alone.
template <class T>
bool readDecimal(const std::wstring& text, T& out) {
  // Reading stops at the first character that cannot continue the number, so "12abc" gives 12, and
  // true is still returned.
  std::wistringstream stream(text);
  // The classic locale has no digit grouping, so a global locale set elsewhere cannot change the
  // result: "1,000" gives 1.
  stream.imbue(std::locale::classic());
  T value{};
  // A failed extraction may store 0 or the type's limit in value, which is why out is written only
  // after this test. With std::dec, "010" gives 10, not 8.
  if (!(stream >> std::dec >> value)) return false;
  out = value;
  return true;
}

} // namespace

// A null fileName is kept as an empty name. Groups are read here once; after that the getters work
// on the in-memory copy alone.
cConfigStore::cConfigStore(const char* fileName) : fileName_(fileName ? fileName : "") {
  boost::shared_ptr<cXmlNode> document;
  if (cResourceManager* manager = getResourceManager()) document = manager->getDocument(fileName_, false);
  else document = boost::make_shared<cXmlElement>(fileName_);
  // The manager builds name-keyed documents as cXmlElement.
  if (const auto* root = dynamic_cast<const cXmlElement*>(document.get())) readGroups(*root, groups_);
}

void cConfigStore::readGroups(const cXmlElement& root, Groups& out) {
  // child shares ownership of the node, so element stays valid while its attributes are copied.
  XmlNodePtr child;
  std::wstring name;
  for (uint32_t i = 0; root.getChildAt(i, child, &name); ++i) {
    const auto* element = dynamic_cast<const cXmlElement*>(child.get());
    // Skipped nodes still use up an index, so i counts children, not groups.
    if (element == nullptr) continue;
    // Elements of the same name share one Keys map, and an element without attributes still
    // creates its group. Two Sound elements, the first with volume="1" and the second with
    // volume="2" mute="0", leave volume "2" and mute "0".
    Keys& keys = out[name];
    for (const auto& attribute : element->getAttributes()) keys[std::wstring(attribute.first)] = attribute.second;
  }
}

// All getters look their text up here. The pointer leads into the map itself and stays valid while
// other keys are added, as map nodes do not move.
const std::wstring* cConfigStore::find(const std::wstring& group, const std::wstring& key) {
  // operator[] creates a missing group, so even a failed lookup changes the store.
  Keys& keys = groups_[group];
  auto found = keys.find(key);
  if (found != keys.end()) return &found->second;
  // Asked-for keys stay in the store, so a saved settings file lists them.
  keys.emplace(key, std::wstring());
  // Null is returned only the first time a key is missed; the next call finds the empty text added
  // above and its getter returns true.
  return nullptr;
}

bool cConfigStore::getColor(const std::wstring& group, const std::wstring& key, cColor& out) {
  const std::wstring* text = find(group, key);
  if (text) fromString(out, *text);
  // The result tells whether the key was present, not whether its text converted.
  return text != nullptr;
}

bool cConfigStore::getWString(const std::wstring& group, const std::wstring& key, std::wstring& out) {
  const std::wstring* text = find(group, key);
  if (text) out = *text;
  return text != nullptr;
}

bool cConfigStore::getString(const std::wstring& group, const std::wstring& key, std::string& out) {
  const std::wstring* text = find(group, key);
  if (text) out = cString<std::string>::toNarrow(*text);
  return text != nullptr;
}

bool cConfigStore::getVector3(const std::wstring& group, const std::wstring& key, FloatTriple& out) {
  const std::wstring* text = find(group, key);
  if (text) fromString(out, *text);
  return text != nullptr;
}

bool cConfigStore::getFloat(const std::wstring& group, const std::wstring& key, float& out) {
  const std::wstring* text = find(group, key);
  if (text) fromString(out, *text);
  return text != nullptr;
}

bool cConfigStore::getULong(const std::wstring& group, const std::wstring& key, unsigned long& out) {
  const std::wstring* text = find(group, key);
  // Where unsigned long has 64 bits, reading straight into out would accept 4294967296; here it is
  // out of range and out keeps its value.
  uint32_t value = 0;  // 32-bit, as the type is where the files come from
  if (text && readDecimal(*text, value)) out = value;
  return text != nullptr;
}

bool cConfigStore::getLong(const std::wstring& group, const std::wstring& key, long& out) {
  const std::wstring* text = find(group, key);
  // The same 32-bit limit, signed: 2147483648 is refused and out stays as it was.
  int32_t value = 0;
  if (text && readDecimal(*text, value)) out = value;
  return text != nullptr;
}

bool cConfigStore::getUInt(const std::wstring& group, const std::wstring& key, unsigned int& out) {
  const std::wstring* text = find(group, key);
  // No temporary is needed here, as readDecimal writes out only after a successful read.
  if (text) readDecimal(*text, out);
  return text != nullptr;
}

bool cConfigStore::getInt(const std::wstring& group, const std::wstring& key, int& out) {
  const std::wstring* text = find(group, key);
  if (text) readDecimal(*text, out);
  return text != nullptr;
}

bool cConfigStore::getBool(const std::wstring& group, const std::wstring& key, bool& out) {
  const std::wstring* text = find(group, key);
  if (text) fromString(out, *text);
  return text != nullptr;
}

} // namespace Engine
