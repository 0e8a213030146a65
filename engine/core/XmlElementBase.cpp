// Queries and building operations of both data-document node kinds.
#include "engine/core/XmlElementBase.h"

#include <algorithm>
#include <iterator>
#include <locale>
#include <sstream>

#include "engine/core/FromString.h"
#include "engine/core/String.h"

namespace Engine {

namespace {

// Sort key of one wide character in UTF-16 unit order: U+E000..U+FFFF move above
// the supplementary planes, whose first unit (a high surrogate) is below U+E000.
inline uint32_t utf16Rank(wchar_t ch) {
  const uint32_t c = static_cast<uint32_t>(ch);
  return (c >= 0xE000 && c <= 0xFFFF) ? c + 0x110000 : c;
}

// The own-text number getters start from zero and keep it when the text does not parse.
template <class T>
T textValue(std::wstring_view text) {
  T value{};
  fromString(value, std::wstring(text));
  return value;
}

} // namespace

bool Utf16Less::operator()(std::wstring_view a, std::wstring_view b) const {
  if (a.data() == b.data() && a.size() == b.size()) return false;  // one interned name
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return utf16Rank(a[i]) < utf16Rank(b[i]);
  }
  return a.size() < b.size();
}

template <class Keys>
cXmlElementBase<Keys>::cXmlElementBase(const cXmlElementBase& other)
    : cXmlNode(),
      cResource(),
      area_(other.area_),
      attributes_(other.attributes_),
      children_(other.children_),
      text_(other.text_) {}

template <class Keys>
cXmlElementBase<Keys>::cXmlElementBase(const std::shared_ptr<cXmlTextArea>& area)
    : area_(area),
      attributes_(typename AttributeMap::allocator_type(area.get())),
      children_(typename Keys::Less(), typename ChildMap::allocator_type(area.get())) {}

template <class Keys>
typename cXmlElementBase<Keys>::ChildIterator cXmlElementBase<Keys>::firstChild(Lookup key) const {
  // lower_bound, not find: find may answer any child of the name, not the first.
  auto it = children_.lower_bound(key);
  if (it == children_.end() || children_.key_comp()(key, it->first)) return children_.end();
  return it;
}

template <class Keys>
template <class T>
bool cXmlElementBase<Keys>::childValue(const wchar_t* name, T& out, T (cXmlNode::*get)() const) const {
  const auto it = firstChild(Keys::lookup(name));
  if (it == children_.end()) return false;
  out = ((*it->second).*get)();
  return true;
}

template <class Keys>
uint32_t cXmlElementBase<Keys>::getChildren(XmlNodeList& out) const {
  out.reserve(out.size() + children_.size());
  for (const auto& child : children_) out.push_back(child.second);
  return static_cast<uint32_t>(children_.size());
}

template <class Keys>
uint32_t cXmlElementBase<Keys>::getChildren(const wchar_t* name, XmlNodeList& out) const {
  const auto range = children_.equal_range(Keys::lookup(name));
  uint32_t count = 0;
  for (auto it = range.first; it != range.second; ++it, ++count) out.push_back(it->second);
  return count;
}

template <class Keys>
bool cXmlElementBase<Keys>::getChild(const wchar_t* name, XmlNodePtr& out) const {
  const auto it = firstChild(Keys::lookup(name));
  if (it == children_.end()) {
    out.reset();
    return false;
  }
  out = it->second;
  return true;
}

template <class Keys>
bool cXmlElementBase<Keys>::getChildAt(uint32_t index, XmlNodePtr& out, std::wstring* nameOut) const {
  if (index >= children_.size()) {
    out.reset();
    return false;
  }
  ChildIterator it = (atCacheValid_ && index >= atCacheIndex_) ? std::next(atCache_, index - atCacheIndex_)
                                                                : std::next(children_.begin(), index);
  atCache_ = it;
  atCacheIndex_ = index;
  atCacheValid_ = true;
  out = it->second;
  Keys::writeName(it->first, nameOut);
  return true;
}

template <class Keys>
bool cXmlElementBase<Keys>::getBool(const wchar_t* name, bool& out) const {
  return childValue(name, out, &cXmlNode::asBool);
}
template <class Keys>
bool cXmlElementBase<Keys>::getColor(const wchar_t* name, cColor& out) const {
  return childValue(name, out, &cXmlNode::asColor);
}
template <class Keys>
bool cXmlElementBase<Keys>::getIntPair(const wchar_t* name, std::pair<int, int>& out) const {
  return childValue(name, out, &cXmlNode::asIntPair);
}
template <class Keys>
bool cXmlElementBase<Keys>::getVector2(const wchar_t* name, cVector2& out) const {
  return childValue(name, out, &cXmlNode::asVector2);
}
template <class Keys>
bool cXmlElementBase<Keys>::getInt64(const wchar_t* name, long long& out) const {
  return childValue(name, out, &cXmlNode::asInt64);
}
template <class Keys>
bool cXmlElementBase<Keys>::getDouble(const wchar_t* name, double& out) const {
  return childValue(name, out, &cXmlNode::asDouble);
}
template <class Keys>
bool cXmlElementBase<Keys>::getFloat(const wchar_t* name, float& out) const {
  return childValue(name, out, &cXmlNode::asFloat);
}
template <class Keys>
bool cXmlElementBase<Keys>::getULong(const wchar_t* name, unsigned long& out) const {
  return childValue(name, out, &cXmlNode::asULong);
}
template <class Keys>
bool cXmlElementBase<Keys>::getLong(const wchar_t* name, long& out) const {
  return childValue(name, out, &cXmlNode::asLong);
}
template <class Keys>
bool cXmlElementBase<Keys>::getInt(const wchar_t* name, int& out) const {
  return childValue(name, out, &cXmlNode::asInt);
}
template <class Keys>
bool cXmlElementBase<Keys>::getWString(const wchar_t* name, std::wstring& out) const {
  return childValue(name, out, &cXmlNode::asWString);
}
template <class Keys>
bool cXmlElementBase<Keys>::getString(const wchar_t* name, std::string& out) const {
  return childValue(name, out, &cXmlNode::asString);
}

template <class Keys>
uint32_t cXmlElementBase<Keys>::findAll(const wchar_t* name, XmlNodeList& out) const {
  getChildren(name, out);
  for (const auto& child : children_) child.second->findAll(name, out);
  return static_cast<uint32_t>(out.size());
}

template <class Keys>
std::string cXmlElementBase<Keys>::asString() const {
  return toNarrow(std::wstring(text_));
}
template <class Keys>
float cXmlElementBase<Keys>::asFloat() const {
  return textValue<float>(text_);
}
template <class Keys>
double cXmlElementBase<Keys>::asDouble() const {
  return textValue<double>(text_);
}
template <class Keys>
int cXmlElementBase<Keys>::asInt() const {
  return textValue<int>(text_);
}
template <class Keys>
unsigned int cXmlElementBase<Keys>::asUInt() const {
  return textValue<unsigned int>(text_);
}
template <class Keys>
long cXmlElementBase<Keys>::asLong() const {
  return textValue<long>(text_);
}
template <class Keys>
unsigned long cXmlElementBase<Keys>::asULong() const {
  return textValue<unsigned long>(text_);
}
template <class Keys>
long long cXmlElementBase<Keys>::asInt64() const {
  return textValue<long long>(text_);
}
template <class Keys>
cVector2 cXmlElementBase<Keys>::asVector2() const {
  cVector2 value(0.0f, 0.0f);
  fromString(value, std::wstring(text_));
  return value;
}
template <class Keys>
std::pair<int, int> cXmlElementBase<Keys>::asIntPair() const {
  std::pair<int, int> value(0, 0);
  fromString(value, std::wstring(text_));
  return value;
}
template <class Keys>
bool cXmlElementBase<Keys>::asBool() const {
  return textValue<bool>(text_);
}

template <class Keys>
cColor cXmlElementBase<Keys>::asColor() const {
  // Always 0xAARRGGBB, unlike the attribute colour rule that reads six digits as RRGGBB.
  std::wistringstream in{std::wstring(text_)};
  in.imbue(std::locale::classic());
  unsigned int packed = 0;
  if (!(in >> std::hex >> packed)) packed = 0;
  const double scale = 1.0f / 255.0f;  // the single-precision constant, applied in double
  cColor color;
  color.r = static_cast<float>(((packed >> 16) & 0xFF) * scale);
  color.g = static_cast<float>(((packed >> 8) & 0xFF) * scale);
  color.b = static_cast<float>((packed & 0xFF) * scale);
  color.a = static_cast<float>(((packed >> 24) & 0xFF) * scale);
  return color;
}

template <class Keys>
const std::wstring& cXmlElementBase<Keys>::attributeValue(Lookup key) const {
  // One shared empty text per node kind, never changed.
  static const std::wstring empty;
  const auto it = attributeSlot(key);
  if (!isAttribute(it, key)) return empty;
  if (!values_) values_.reset(new std::wstring[attributes_.size()]);
  std::wstring& value = values_[static_cast<size_t>(it - attributes_.begin())];
  if (value.empty() && !it->second.empty()) value.assign(it->second);
  return value;
}

template <class Keys>
typename cXmlElementBase<Keys>::AttributeMap::iterator cXmlElementBase<Keys>::attributeSlot(Lookup key) {
  return std::lower_bound(attributes_.begin(), attributes_.end(), key,
                          [](const typename AttributeMap::value_type& entry, const Lookup& k) {
                            return typename Keys::Less()(entry.first, k);
                          });
}

template <class Keys>
typename cXmlElementBase<Keys>::AttributeMap::const_iterator cXmlElementBase<Keys>::attributeSlot(Lookup key) const {
  return const_cast<cXmlElementBase*>(this)->attributeSlot(key);
}

template <class Keys>
bool cXmlElementBase<Keys>::isAttribute(typename AttributeMap::const_iterator slot, Lookup key) const {
  return slot != attributes_.end() && !typename Keys::Less()(key, slot->first);
}

template <class Keys>
const std::wstring& cXmlElementBase<Keys>::getAttribute(const wchar_t* name) const {
  return attributeValue(Keys::lookup(name));
}

template <class Keys>
const std::wstring& cXmlElementBase<Keys>::getAttribute(const std::wstring& name) const {
  return attributeValue(Keys::lookup(name));
}

template <class Keys>
uint32_t cXmlElementBase<Keys>::countChildren(const wchar_t* name) const {
  return static_cast<uint32_t>(children_.count(Keys::lookup(name)));
}

template <class Keys>
const typename cXmlElementBase<Keys>::AttributeIterator* cXmlElementBase<Keys>::getAttributeAt(uint32_t index) const {
  static AttributeIterator shared;
  if (index >= attributes_.size()) return nullptr;
  shared = attributes_.begin() + index;
  return &shared;
}

template <class Keys>
typename cXmlElementBase<Keys>::ChildSlot cXmlElementBase<Keys>::addChild(const Key& key, XmlNodePtr child) {
  return addStoredChild(Keys::stored(key, textArea()), std::move(child));
}

template <class Keys>
typename cXmlElementBase<Keys>::ChildSlot cXmlElementBase<Keys>::addStoredChild(const Key& key, XmlNodePtr child) {
  atCacheValid_ = false;
  // A multimap inserts after the elements of an equal key, keeping document order.
  return children_.insert(typename ChildMap::value_type(key, std::move(child)));
}

template <class Keys>
typename cXmlElementBase<Keys>::ChildSlot cXmlElementBase<Keys>::firstChildSlot(Lookup key) {
  auto it = children_.lower_bound(key);
  if (it == children_.end() || children_.key_comp()(key, it->first)) return children_.end();
  return it;
}

template <class Keys>
typename cXmlElementBase<Keys>::ChildSlot cXmlElementBase<Keys>::childSlotAt(Lookup key, uint32_t ordinal) {
  auto range = children_.equal_range(key);
  for (auto it = range.first; it != range.second; ++it, --ordinal)
    if (ordinal == 0) return it;
  return children_.end();
}

template <class Keys>
typename cXmlElementBase<Keys>::ChildSlot cXmlElementBase<Keys>::nextSameName(ChildSlot slot) {
  if (slot == children_.end()) return slot;
  auto next = std::next(slot);
  if (next == children_.end() || children_.key_comp()(slot->first, next->first)) return children_.end();
  return next;
}

template <class Keys>
void cXmlElementBase<Keys>::setAttribute(const Key& key, std::wstring_view value) {
  cXmlTextArea& area = textArea();
  const std::wstring_view stored = area.store(value);
  setStoredAttribute(Keys::stored(key, area), stored);
}

template <class Keys>
void cXmlElementBase<Keys>::setStoredAttribute(const Key& key, std::wstring_view value) {
  attributesChanged();
  const auto slot = attributeSlot(key);
  if (isAttribute(slot, key)) slot->second = value;
  else attributes_.insert(slot, cXmlAttribute<Key>{key, value});
}

template <class Keys>
bool cXmlElementBase<Keys>::addStoredAttribute(const Key& key, std::wstring_view value) {
  // Attributes usually come in key order: then the place is the end.
  if (!attributes_.empty() && typename Keys::Less()(attributes_.back().first, key)) {
    attributes_.push_back(cXmlAttribute<Key>{key, value});
    attributesChanged();
    return true;
  }
  const auto slot = attributeSlot(key);
  if (isAttribute(slot, key)) return false;
  attributesChanged();
  attributes_.insert(slot, cXmlAttribute<Key>{key, value});
  return true;
}

template <class Keys>
cXmlTextArea& cXmlElementBase<Keys>::textArea() {
  if (!area_) area_ = std::make_shared<cXmlTextArea>();
  return *area_;
}

template <class Keys>
void cXmlElementBase<Keys>::useTextArea(const std::shared_ptr<cXmlTextArea>& area) {
  if (area_ == area) return;
  if (area_) area->keep(area_);
  area_ = area;
}

template <class Keys>
void cXmlElementBase<Keys>::clearContent() {
  atCacheValid_ = false;
  attributesChanged();
  attributes_.clear();
  children_.clear();
  text_ = std::wstring_view();
}

template <class Keys>
void cXmlElementBase<Keys>::removeChildren(Lookup key) {
  atCacheValid_ = false;
  auto range = children_.equal_range(key);
  children_.erase(range.first, range.second);
}

template <class Keys>
void cXmlElementBase<Keys>::assignContent(const cXmlElementBase& other) {
  if (&other == this) return;
  atCacheValid_ = false;
  attributesChanged();
  if (!area_) area_ = other.area_;
  else if (other.area_) area_->keep(other.area_);
  attributes_ = other.attributes_;
  children_ = other.children_;
  text_ = other.text_;
}

template class cXmlElementBase<cXmlNameKeys>;
template class cXmlElementBase<cXmlHashKeys>;

} // namespace Engine
