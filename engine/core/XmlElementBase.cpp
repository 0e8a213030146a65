// Queries and building operations of both data-document node kinds.
#include "engine/core/XmlElementBase.h"

#include <algorithm>
#include <iterator>
#include <locale>
#include <sstream>

#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

#include "engine/core/FromString.h"
#include "engine/core/String.h"

namespace Engine {

namespace {

// The own-text number getters start from zero and keep it when the text does not parse.
template <class T>
T textValue(std::wstring_view text) {
  T value{};
  fromString(value, std::wstring(text));
  return value;
}

} // namespace

// A shallow copy: attributes and text are views into the other node's area, so the copy shares
// ownership of that area to keep them valid. The cached attribute strings in values_ are not taken
// over, since each node outside an area deletes its own array.
template <class Keys>
cXmlElementBase<Keys>::cXmlElementBase(const cXmlElementBase& other)
    : cXmlNode(),
      cResource(),
      area_(other.homeOwner()),
      home_(area_.get()),
      attributes_(other.attributes_),
      children_(other.children_),
      text_(other.text_) {}

// A node inside an area holds only the raw home_ pointer and leaves area_ empty. Owning the area
// that contains it would form a cycle, and the area would never be freed.
template <class Keys>
cXmlElementBase<Keys>::cXmlElementBase(cXmlTextArea& area)
    : home_(&area),
      inArea_(true),
      attributes_(typename AttributeMap::allocator_type(&area)),
      children_(typename Keys::Less(), typename ChildMap::allocator_type(&area)) {}

template <class Keys>
cXmlElementBase<Keys>::cXmlElementBase(cXmlTextArea& area, const cXmlElementBase& other)
    : cXmlNode(),
      cResource(),
      home_(&area),
      inArea_(true),
      attributes_(other.attributes_.begin(), other.attributes_.end(), typename AttributeMap::allocator_type(&area)),
      children_(typename Keys::Less(), typename ChildMap::allocator_type(&area)),
      text_(other.text_) {
  // The copied keys, values and text still point into the other node's area, so the new area has
  // to keep that one alive.
  if (other.home_ != nullptr && other.home_ != &area) area.keep(other.homeOwner());
  // The source is already in key order, so the end is the right hint for each entry and equal keys
  // keep their order.
  for (const auto& entry : other.children_) children_.emplace_hint(children_.end(), entry.first, entryFor(entry.second));
}

// The cached strings of a node in an area come from makeTexts() and belong to the area; only an
// array made with new is deleted here.
template <class Keys>
cXmlElementBase<Keys>::~cXmlElementBase() {
  if (!inArea_) delete[] values_;
}

// Finds an owning pointer to the area behind home_: none without a home, area_ when this node owns
// it, and otherwise, for a node living in the area, one obtained from the area itself. The last
// case needs the area to be managed by a shared_ptr already.
template <class Keys>
boost::shared_ptr<cXmlTextArea> cXmlElementBase<Keys>::homeOwner() const {
  if (home_ == nullptr) return boost::shared_ptr<cXmlTextArea>();
  if (area_.get() == home_) return area_;
  return home_->shared_from_this();
}

// Undoes what entryFor() does for storage. An entry without a count points at its node but owns
// nothing, so the caller gets a pointer to the same node that shares ownership of the whole area
// and stays valid after the document is let go.
template <class Keys>
XmlNodePtr cXmlElementBase<Keys>::handOut(const XmlNodePtr& entry) const {
  if (!entry || entry.use_count() != 0) return entry;
  // A count-free entry lives in (or is kept by) this node's area.
  return XmlNodePtr(homeOwner(), entry.get());
}

// Prepares a child for storage. A node in an area stores it without a count, because a counted
// pointer to a node of the same area would make the area own itself. A node outside an area stores
// the pointer as it came.
template <class Keys>
XmlNodePtr cXmlElementBase<Keys>::entryFor(XmlNodePtr child) const {
  if (!inArea_ || !child || child.use_count() == 0) return child;
  const boost::weak_ptr<cXmlTextArea> home = home_->weak_from_this();
  // Two pointers share an owner when neither orders before the other. A child with a different
  // owner is handed to the area to keep, as the entry stored below will not hold it alive.
  if (child.owner_before(home) || home.owner_before(child)) home_->keepNode(child);
  return XmlNodePtr(XmlNodePtr(), child.get());
}

// Needed with each change to attributes_: values_ is matched to it by index, so an insertion or a
// new order would pair names with the wrong cached text. On a node outside an area this ends the
// life of references returned by getAttribute().
template <class Keys>
void cXmlElementBase<Keys>::attributesChanged() {
  if (!inArea_) delete[] values_;
  values_ = nullptr;
}

template <class Keys>
typename cXmlElementBase<Keys>::ChildIterator cXmlElementBase<Keys>::firstChild(Lookup key) const {
  // lower_bound, not find: find may answer any child of the name, not the first.
  auto it = children_.lower_bound(key);
  // lower_bound() stops at the first key not less than the wanted one; if the wanted key is less
  // than that, no child has the name.
  if (it == children_.end() || children_.key_comp()(key, it->first)) return children_.end();
  return it;
}

// Shared body of the named getters: converts the first child of that name through the given member
// function. A missing child leaves out untouched, so callers can preset a default; a child whose
// text does not parse still counts as found and gives the conversion's zero value.
template <class Keys>
template <class T>
bool cXmlElementBase<Keys>::childValue(const wchar_t* name, T& out, T (cXmlNode::*get)() const) const {
  const auto it = firstChild(Keys::lookup(name));
  if (it == children_.end()) return false;
  out = ((*it->second).*get)();
  return true;
}

// Appends to out without clearing it and returns how many were added. The owner is fetched once,
// before the loop, rather than through handOut() for each entry.
template <class Keys>
uint32_t cXmlElementBase<Keys>::getChildren(XmlNodeList& out) const {
  out.reserve(out.size() + children_.size());
  const boost::shared_ptr<cXmlTextArea> owner = homeOwner();
  for (const auto& child : children_)
    out.push_back(child.second.use_count() != 0 ? child.second : XmlNodePtr(owner, child.second.get()));
  return static_cast<uint32_t>(children_.size());
}

template <class Keys>
uint32_t cXmlElementBase<Keys>::getChildren(const wchar_t* name, XmlNodeList& out) const {
  const auto range = children_.equal_range(Keys::lookup(name));
  uint32_t count = 0;
  for (auto it = range.first; it != range.second; ++it, ++count) out.push_back(handOut(it->second));
  return count;
}

// Unlike the value getters, a miss changes out: it is reset to null.
template <class Keys>
bool cXmlElementBase<Keys>::getChild(const wchar_t* name, XmlNodePtr& out) const {
  const auto it = firstChild(Keys::lookup(name));
  if (it == children_.end()) {
    out.reset();
    return false;
  }
  out = handOut(it->second);
  return true;
}

// The index counts in key order, with children of one name in document order. A multimap can only
// be walked step by step, so the last position is remembered: after index 4, index 5 is one step
// on, while index 3 walks from the beginning again. This const call therefore writes to the node.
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
  out = handOut(it->second);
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

// Adds the direct matches first, then those below each child in turn. The result is the length of
// the whole list, including what out held before the call.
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
// text_ is a view, so this getter and the similar ones below copy it into a string for
// fromString() on each call; a caller that needs the number often should keep it.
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

// "80FF0000" gives red 1, green and blue 0 and alpha 128/255, about 0.5. Six digits leave the top
// byte at zero, so "FF0000" is a fully transparent red.
template <class Keys>
cColor cXmlElementBase<Keys>::asColor() const {
  // Always 0xAARRGGBB, unlike the attribute colour rule that reads six digits as RRGGBB.
  std::wistringstream in{std::wstring(text_)};
  in.imbue(std::locale::classic());
  unsigned int packed = 0;
  // A number too large for the type fails but leaves the largest value in packed, so the reset
  // makes all failures read as zero.
  if (!(in >> std::hex >> packed)) packed = 0;
  const double scale = 1.0f / 255.0f;  // the single-precision constant, applied in double
  cColor color;
  color.r = static_cast<float>(((packed >> 16) & 0xFF) * scale);
  color.g = static_cast<float>(((packed >> 8) & 0xFF) * scale);
  color.b = static_cast<float>((packed & 0xFF) * scale);
  color.a = static_cast<float>(((packed >> 24) & 0xFF) * scale);
  return color;
}

// Turns the stored view into a std::wstring on first request and returns a reference to the cached
// string. A missing attribute and one with an empty value both read as the empty text.
template <class Keys>
const std::wstring& cXmlElementBase<Keys>::attributeValue(Lookup key) const {
  // One shared empty text per node kind, never changed.
  static const std::wstring empty;
  const auto it = attributeSlot(key);
  if (!isAttribute(it, key)) return empty;
  // Sized for all attributes at once, so the array never grows and references already returned
  // stay put until the attributes change.
  if (!values_) values_ = inArea_ ? home_->makeTexts(attributes_.size()) : new std::wstring[attributes_.size()];
  std::wstring& value = values_[static_cast<size_t>(it - attributes_.begin())];
  if (value.empty() && !it->second.empty()) value.assign(it->second);
  return value;
}

// Binary search, so attributes_ must be sorted by key. The result is the attribute itself or the
// place where it would be inserted; isAttribute() tells which.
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
  // The slot's key is already known not to be less than the wanted key, so one comparison the
  // other way settles equality.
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

// Returns null past the end, which lets a caller count up until it stops. The iterator is shared
// by all nodes of the same key kind and overwritten by the next call.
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
  // An insertion before the remembered child would shift its index, so the cache is dropped.
  atCacheValid_ = false;
  // A multimap inserts after the elements of an equal key, keeping document order.
  return children_.insert(typename ChildMap::value_type(key, entryFor(std::move(child))));
}

// The end is only a hint: a key that belongs earlier is still placed in order, just more slowly,
// and an equal key goes after the existing ones.
template <class Keys>
typename cXmlElementBase<Keys>::ChildSlot cXmlElementBase<Keys>::appendStoredChild(const Key& key, XmlNodePtr child) {
  atCacheValid_ = false;
  return children_.emplace_hint(children_.end(), key, entryFor(std::move(child)));
}

// Brings a list filled in any order into the form attributeSlot() relies on: sorted, one entry per
// key. The sort is stable and the first of equal keys stays, so b=1, a=2, b=3 becomes a=2, b=1.
template <class Keys>
void cXmlElementBase<Keys>::finishAttributes() {
  attributesChanged();
  const typename Keys::Less less;
  const auto byKey = [&less](const cXmlAttribute<Key>& a, const cXmlAttribute<Key>& b) { return less(a.first, b.first); };
  if (attributes_.size() <= 16) {
    // A node holds a handful: an insertion sort beats a general one and is stable.
    for (size_t i = 1; i < attributes_.size(); ++i) {
      const cXmlAttribute<Key> item = attributes_[i];
      size_t j = i;
      // The strict comparison stops at an equal key, which keeps duplicates in their original
      // order.
      for (; j > 0 && byKey(item, attributes_[j - 1]); --j) attributes_[j] = attributes_[j - 1];
      attributes_[j] = item;
    }
  } else {
    std::stable_sort(attributes_.begin(), attributes_.end(), byKey);
  }
  const auto sameKey = [&less](const cXmlAttribute<Key>& a, const cXmlAttribute<Key>& b) {
    return !less(a.first, b.first) && !less(b.first, a.first);
  };
  attributes_.erase(std::unique(attributes_.begin(), attributes_.end(), sameKey), attributes_.end());
}

// Key and position stay the same, so the position cache remains valid. The slot must refer to a
// child, not to the end.
template <class Keys>
void cXmlElementBase<Keys>::replaceChild(ChildSlot slot, XmlNodePtr child) {
  slot->second = entryFor(std::move(child));
}

template <class Keys>
typename cXmlElementBase<Keys>::ChildSlot cXmlElementBase<Keys>::firstChildSlot(Lookup key) {
  auto it = children_.lower_bound(key);
  if (it == children_.end() || children_.key_comp()(key, it->first)) return children_.end();
  return it;
}

// The ordinal counts from 0 among the children of one name: 2 is the third of them. Too large an
// ordinal gives the end slot.
template <class Keys>
typename cXmlElementBase<Keys>::ChildSlot cXmlElementBase<Keys>::childSlotAt(Lookup key, uint32_t ordinal) {
  auto range = children_.equal_range(key);
  for (auto it = range.first; it != range.second; ++it, --ordinal)
    if (ordinal == 0) return it;
  return children_.end();
}

// Equal keys are neighbours, so a following entry with a greater key ends the run. An end slot is
// accepted and returned.
template <class Keys>
typename cXmlElementBase<Keys>::ChildSlot cXmlElementBase<Keys>::nextSameName(ChildSlot slot) {
  if (slot == children_.end()) return slot;
  auto next = std::next(slot);
  if (next == children_.end() || children_.key_comp()(slot->first, next->first)) return children_.end();
  return next;
}

// The node keeps only views, so the value is first copied into its area; the caller's buffer may
// go away afterwards.
template <class Keys>
void cXmlElementBase<Keys>::setAttribute(const Key& key, std::wstring_view value) {
  cXmlTextArea& area = textArea();
  const std::wstring_view stored = area.store(value);
  setStoredAttribute(Keys::stored(key, area), stored);
}

// Replaces the value of an existing key, whereas addStoredAttribute() keeps the old one and
// returns false. The view is stored as given, so its characters must outlive the node's use of
// them.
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

// The area is created on first need, so a node that stores no text of its own does without one.
template <class Keys>
cXmlTextArea& cXmlElementBase<Keys>::textArea() {
  if (home_ == nullptr) {
    area_ = boost::make_shared<cXmlTextArea>();
    home_ = area_.get();
  }
  return *home_;
}

template <class Keys>
void cXmlElementBase<Keys>::useTextArea(const boost::shared_ptr<cXmlTextArea>& area) {
  if (home_ == area.get() || inArea_) return;
  // Must come before area_ is replaced: existing keys and text still point into the old area, and
  // this node may be its last owner.
  if (home_ != nullptr) area->keep(homeOwner());
  area_ = area;
  home_ = area.get();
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
  // Erasing could leave the remembered iterator pointing at a removed child.
  atCacheValid_ = false;
  auto range = children_.equal_range(key);
  children_.erase(range.first, range.second);
}

template <class Keys>
void cXmlElementBase<Keys>::assignContent(const cXmlElementBase& other) {
  // Copying a node onto itself would clear the children before they are read.
  if (&other == this) return;
  atCacheValid_ = false;
  attributesChanged();
  // A node without an area adopts the other's; one that has its own keeps it and makes it hold the
  // other area alive, because the views copied below point there.
  if (home_ == nullptr) {
    area_ = other.homeOwner();
    home_ = area_.get();
  } else if (other.home_ != nullptr && other.home_ != home_) {
    home_->keep(other.homeOwner());
  }
  attributes_.assign(other.attributes_.begin(), other.attributes_.end());
  children_.clear();
  for (const auto& entry : other.children_) children_.emplace_hint(children_.end(), entry.first, entryFor(entry.second));
  text_ = other.text_;
}

// The member definitions are in this source file, so other files can link only against the key
// kinds instantiated here.
template class cXmlElementBase<cXmlNameKeys>;
template class cXmlElementBase<cXmlHashKeys>;

} // namespace Engine
