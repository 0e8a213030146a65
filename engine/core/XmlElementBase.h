#pragma once
// Engine::cXmlElementBase<Keys>: storage and queries shared by the two node kinds,
// keyed by name (cXmlNameKeys) or by 32-bit name hash (cXmlHashKeys). A node holds
// attributes, children and text; a finished document is never changed, only the
// document loaders use the building operations below. Names and texts are views
// into text areas the node shares (see XmlTextArea.h). A loaded tree's nodes live
// in its area and hold their children without counts; every pointer handed out
// shares the count of the area, which keeps the whole tree.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Resource.h"
#include "engine/core/TextUtils.h"
#include "engine/core/XmlNode.h"
#include "engine/core/XmlTextArea.h"

namespace Engine {

// Orders wide names as Windows orders their UTF-16 code units (characters beyond
// U+FFFF sort between U+D7FF and U+E000), so child order matches on both systems.
struct Utf16Less {
  using is_transparent = void;
  // Inline: every build sorts and looks up names with it.
  bool operator()(std::wstring_view a, std::wstring_view b) const {
    if (a.data() == b.data() && a.size() == b.size()) return false;  // one interned name
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
      if (a[i] != b[i]) return rank(a[i]) < rank(b[i]);
    }
    return a.size() < b.size();
  }
  // Sort key of one wide character in UTF-16 unit order: U+E000..U+FFFF move above
  // the supplementary planes, whose first unit (a high surrogate) is below U+E000.
  static uint32_t rank(wchar_t ch) {
    const uint32_t c = static_cast<uint32_t>(ch);
    return (c >= 0xE000 && c <= 0xFFFF) ? c + 0x110000 : c;
  }
};

// Name-keyed nodes: names are kept (as views into the node's text area) and
// compared ordinally.
struct cXmlNameKeys {
  using Key = std::wstring_view;
  using Less = Utf16Less;
  using Lookup = std::wstring_view;
  static Lookup lookup(const wchar_t* name) { return name ? Lookup(name) : Lookup(); }
  static Lookup lookup(const std::wstring& name) { return name; }
  static void writeName(const Key& key, std::wstring* out) {
    if (out) out->assign(key);
  }
  static Key stored(const Key& key, cXmlTextArea& area) { return area.store(key); }
};

// Hash-keyed nodes: only the name hash of the UTF-16 units is kept; names that
// hash alike are one name.
struct cXmlHashKeys {
  using Key = uint32_t;
  using Less = std::less<uint32_t>;
  using Lookup = uint32_t;
  static Lookup lookup(const wchar_t* name) { return hashString(name ? name : L""); }
  static Lookup lookup(const std::wstring& name) { return lookup(name.c_str()); }
  static void writeName(const Key&, std::wstring*) {}
  static Key stored(const Key& key, cXmlTextArea&) { return key; }
};

// One attribute: first is its key, second its value.
template <class Key>
struct cXmlAttribute {
  Key first;
  std::wstring_view second;
};

template <class Keys>
class cXmlElementBase : public cXmlNode, public cResource {
public:
  using KeyTraits = Keys;
  using Key = typename Keys::Key;
  using Lookup = typename Keys::Lookup;
  // Attributes sorted by key: a node holds a handful, so one small array is both
  // smaller and quicker to build and search than a tree.
  using AttributeMap = std::vector<cXmlAttribute<Key>, cXmlAreaAllocator<cXmlAttribute<Key>>>;
  using ChildMap = std::multimap<Key, XmlNodePtr, typename Keys::Less,
                                 cXmlAreaAllocator<std::pair<const Key, XmlNodePtr>>>;
  using AttributeIterator = typename AttributeMap::const_iterator;
  using ChildIterator = typename ChildMap::const_iterator;
  using ChildSlot = typename ChildMap::iterator;

  bool isXml() const override { return true; }

  uint32_t getChildren(XmlNodeList& out) const override;
  uint32_t getChildren(const wchar_t* name, XmlNodeList& out) const override;
  bool getChild(const wchar_t* name, XmlNodePtr& out) const override;
  bool getChildAt(uint32_t index, XmlNodePtr& out, std::wstring* nameOut = nullptr) const override;

  bool getBool(const wchar_t* name, bool& out) const override;
  bool getColor(const wchar_t* name, cColor& out) const override;
  bool getIntPair(const wchar_t* name, std::pair<int, int>& out) const override;
  bool getVector2(const wchar_t* name, cVector2& out) const override;
  bool getInt64(const wchar_t* name, long long& out) const override;
  bool getDouble(const wchar_t* name, double& out) const override;
  bool getFloat(const wchar_t* name, float& out) const override;
  bool getULong(const wchar_t* name, unsigned long& out) const override;
  bool getLong(const wchar_t* name, long& out) const override;
  bool getInt(const wchar_t* name, int& out) const override;
  bool getWString(const wchar_t* name, std::wstring& out) const override;
  bool getString(const wchar_t* name, std::string& out) const override;

  uint32_t findAll(const wchar_t* name, XmlNodeList& out) const override;

  std::string asString() const override;
  std::wstring asWString() const override { return std::wstring(text_); }
  float asFloat() const override;
  double asDouble() const override;
  int asInt() const override;
  unsigned int asUInt() const override;
  long asLong() const override;
  unsigned long asULong() const override;
  long long asInt64() const override;
  cVector2 asVector2() const override;
  cColor asColor() const override;
  bool asBool() const override;

  const std::wstring& getAttribute(const wchar_t* name) const override;
  const std::wstring& getAttribute(const std::wstring& name) const override;

  uint32_t getChildCount() const override { return static_cast<uint32_t>(children_.size()); }
  uint32_t countChildren(const wchar_t* name) const override;
  uint32_t getAttributeCount() const override { return static_cast<uint32_t>(attributes_.size()); }
  uint32_t size() const override { return getChildCount(); }

  // Position of the first child in children order; advance it at most getChildCount()
  // times. A loaded tree's entries hold no count: take children through childAt.
  ChildIterator childrenBegin() const { return children_.begin(); }
  // The child of an entry as a pointer that keeps it alive.
  XmlNodePtr childAt(ChildIterator entry) const { return handOut(entry->second); }
  std::pair<int, int> asIntPair() const override;
  const AttributeMap& getAttributes() const { return attributes_; }
  // Points at one iterator shared by every node of this kind, moved to the
  // attribute at index; read it before the next call. Null past the end.
  const AttributeIterator* getAttributeAt(uint32_t index) const;
  AttributeIterator attributesBegin() const { return attributes_.begin(); }

  // Building, for the document loaders only. The "stored" operations take names
  // and texts that already live in this node's text area or one it keeps; the
  // others copy them there.
  // Adds child under key after the children of that name already there.
  ChildSlot addChild(const Key& key, XmlNodePtr child);
  ChildSlot addStoredChild(const Key& key, XmlNodePtr child);
  ChildSlot firstChildSlot(Lookup key);
  // The ordinal-th child (from 0) of that name in document order, or childEnd().
  ChildSlot childSlotAt(Lookup key, uint32_t ordinal);
  // The child after slot when it has the same name, else childEnd().
  ChildSlot nextSameName(ChildSlot slot);
  ChildSlot childEnd() { return children_.end(); }
  // Adds child after every child there when key is not below the last child's
  // key; otherwise as addStoredChild. Children added in key order cost no search.
  ChildSlot appendStoredChild(const Key& key, XmlNodePtr child);
  // Puts child in the place of the child at slot.
  void replaceChild(ChildSlot slot, XmlNodePtr child);
  // Replaces a value of the same name.
  void setAttribute(const Key& key, std::wstring_view value);
  void setStoredAttribute(const Key& key, std::wstring_view value);
  // Keeps a value already there; false when it did.
  bool addStoredAttribute(const Key& key, std::wstring_view value);
  // Appends without ordering; finishAttributes then orders what was appended.
  void appendStoredAttribute(const Key& key, std::wstring_view value) {
    attributes_.push_back(cXmlAttribute<Key>{key, value});
  }
  // Orders the attributes by key; of a repeated key the first one stays.
  void finishAttributes();
  // Room for count attributes in all, before they are set.
  void reserveAttributes(size_t count) { attributes_.reserve(count); }
  std::wstring_view text() const { return text_; }
  void setStoredText(std::wstring_view text) { text_ = text; }
  // The area the node's views point into (made on first need).
  cXmlTextArea& textArea();
  // Moves a node that is not in an area to area, which then keeps the node's
  // former area alive.
  void useTextArea(const boost::shared_ptr<cXmlTextArea>& area);
  // True for a node placed in area by the loader and not held by more than its
  // one parent there (a build may change it in place).
  bool ownedBy(const cXmlTextArea* area) const { return inArea_ && home_ == area && !shared_; }
  // A node of area that another parent takes as well: a build copies it before a change.
  void markSharedIn(const cXmlTextArea* area) {
    if (inArea_ && home_ == area) shared_ = true;
  }
  // Back to an empty node (a failed load is not kept before the next attempt).
  void clearContent();
  // Drops every child of that name.
  void removeChildren(Lookup key);
  // Takes other's attributes, children (shared, not copied) and text in place of its own.
  void assignContent(const cXmlElementBase& other);

protected:
  cXmlElementBase() = default;
  // A node placed in area's storage together with its tables; it is never
  // destroyed on its own (the area frees it), so it holds nothing that needs freeing.
  explicit cXmlElementBase(cXmlTextArea& area);
  // Shallow copy of other placed in area, which then keeps other's area alive.
  cXmlElementBase(cXmlTextArea& area, const cXmlElementBase& other);
  // Shallow copy: shares every child, gets a fresh resource base.
  cXmlElementBase(const cXmlElementBase& other);
  cXmlElementBase& operator=(const cXmlElementBase&) = delete;
  ~cXmlElementBase() override;

private:
  ChildIterator firstChild(Lookup key) const;
  // The first attribute whose key is not below key.
  typename AttributeMap::iterator attributeSlot(Lookup key);
  typename AttributeMap::const_iterator attributeSlot(Lookup key) const;
  bool isAttribute(typename AttributeMap::const_iterator slot, Lookup key) const;
  const std::wstring& attributeValue(Lookup key) const;
  void attributesChanged();
  // An entry to keep in children_: in an area no entry holds a count (it would
  // never be released); a child from elsewhere is kept by the area instead.
  XmlNodePtr entryFor(XmlNodePtr child) const;
  XmlNodePtr handOut(const XmlNodePtr& entry) const;
  boost::shared_ptr<cXmlTextArea> homeOwner() const;
  // Typed child getter: the first child of that name answers through its own-text getter.
  template <class T>
  bool childValue(const wchar_t* name, T& out, T (cXmlNode::*get)() const) const;

  // First, so the area outlives the tables in it when the node goes. Held only by
  // nodes outside an area (documents, copies made by callers).
  boost::shared_ptr<cXmlTextArea> area_;
  // The area the node's views and count-free children belong to.
  cXmlTextArea* home_ = nullptr;
  bool inArea_ = false;
  bool shared_ = false;
  AttributeMap attributes_;
  ChildMap children_;
  std::wstring_view text_;
  // getAttribute hands out references to texts: each value becomes one on first
  // request, kept (one slot per attribute) as long as the attributes stay; owned
  // by the area for a node in one, by the node otherwise.
  mutable std::wstring* values_ = nullptr;
  // getChildAt walks the multimap; remembering the last position makes the
  // usual walk over every index linear. Reset by every change of children_.
  mutable ChildIterator atCache_;
  mutable uint32_t atCacheIndex_ = 0;
  mutable bool atCacheValid_ = false;
};

extern template class cXmlElementBase<cXmlNameKeys>;
extern template class cXmlElementBase<cXmlHashKeys>;

} // namespace Engine
