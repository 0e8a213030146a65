// Data-document loading: the load buffers, the expat tree builder with element
// matching, the bounds-checked binary reader and the path-based entry.
#include "engine/core/XmlLoader.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <type_traits>
#include <unordered_map>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <boost/make_shared.hpp>
#include <expat.h>

#include "engine/core/FileSystem.h"
#include "engine/core/LogManager.h"
#include "engine/core/Stream.h"
#include "engine/core/String.h"
#include "engine/core/TextUtils.h"
#include "engine/core/XmlElement.h"
#include "engine/core/XmlHashedElement.h"
#include "engine/platform/DataFileRefusal.h"
#include "engine/platform/LastError.h"
#include "engine/platform/ResourceManager.h"
#include "host/Utf.h"

namespace Engine {

namespace {

constexpr size_t kInitialLoadBuffer = 1048576;  // 1 MiB, grown to the largest file loaded

const char* const kEmptyFile = "The file is empty.";

// ---- keys and texts ---------------------------------------------------------------

// UTF-8 as wide characters into out (room for size of them), as host::utf8ToWide
// converts it (replacement characters included); returns how many were written.
size_t decodeUtf8(const char* bytes, size_t size, wchar_t* out) {
  constexpr wchar_t kReplacement = 0xFFFD;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes);
  size_t n = 0;
  size_t i = 0;
  while (i < size) {
    const unsigned char b = p[i];
    if (b < 0x80) {
      out[n++] = static_cast<wchar_t>(b);
      ++i;
      continue;
    }
    size_t len;
    uint32_t cp;
    uint32_t minimum;
    if ((b & 0xE0) == 0xC0) { len = 2; cp = b & 0x1F; minimum = 0x80; }
    else if ((b & 0xF0) == 0xE0) { len = 3; cp = b & 0x0F; minimum = 0x800; }
    else if ((b & 0xF8) == 0xF0) { len = 4; cp = b & 0x07; minimum = 0x10000; }
    else { out[n++] = kReplacement; ++i; continue; }
    bool ok = i + len <= size;
    for (size_t k = 1; ok && k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) ok = false;
      else cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    if (!ok || cp < minimum || cp > 0x10FFFF) {
      out[n++] = kReplacement;
      ++i;
      continue;
    }
    out[n++] = static_cast<wchar_t>(cp);
    i += len;
  }
  return n;
}

// UTF-16LE units as wide characters into out (room for count of them), pairs of
// surrogates joined, lone ones kept, as host::utf16leToWide gives them.
size_t decodeUtf16le(const unsigned char* p, size_t count, wchar_t* out) {
  // Most texts have no surrogates: one straight pass widening eight units at a
  // time, redone unit by unit only when a surrogate turns up.
  uint32_t surrogates = 0;
  size_t i = 0;
#if defined(__SSE2__)
  static_assert(sizeof(wchar_t) == 4, "wide characters are four bytes here");
  const __m128i zero = _mm_setzero_si128();
  const __m128i mask = _mm_set1_epi16(static_cast<short>(0xF800));
  const __m128i surrogate = _mm_set1_epi16(static_cast<short>(0xD800));
  for (; i + 8 <= count; i += 8) {
    // x86 is little-endian: the units load as they are stored.
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2 * i));
    surrogates |= static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(units, mask), surrogate)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi16(units, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 4), _mm_unpackhi_epi16(units, zero));
  }
#endif
  for (; i < count; ++i) {
    const uint32_t u = uint32_t(p[2 * i]) | uint32_t(p[2 * i + 1]) << 8;
    out[i] = static_cast<wchar_t>(u);
    surrogates |= static_cast<uint32_t>(u - 0xD800u < 0x800u);
  }
  if (surrogates == 0) return count;
  size_t n = 0;
  for (size_t i = 0; i < count; ++i) {
    const uint32_t u = uint32_t(p[2 * i]) | uint32_t(p[2 * i + 1]) << 8;
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < count) {
      const uint32_t next = uint32_t(p[2 * i + 2]) | uint32_t(p[2 * i + 3]) << 8;
      if (next >= 0xDC00 && next <= 0xDFFF) {
        out[n++] = static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (next - 0xDC00));
        ++i;
        continue;
      }
    }
    out[n++] = static_cast<wchar_t>(u);
  }
  return n;
}

std::wstring_view storeUtf8(cXmlTextArea& area, const char* bytes, size_t size) {
  if (size == 0) return std::wstring_view();
  return area.commit(decodeUtf8(bytes, size, area.reserve(size)));
}

// Nodes of one build live in its area, tables included, and are never destroyed
// one by one: the area frees them all at once. A copy keeps the area it came from.
template <class Element>
Element* newNode(cXmlTextArea& area) {
  return new (area.allocate(sizeof(Element), alignof(Element))) Element(area);
}

// The entry a parent keeps for a node of its own area: it holds no count.
inline XmlNodePtr areaEntry(cXmlNode* node) { return XmlNodePtr(XmlNodePtr(), node); }

// The children of node are taken by another parent as well: those of area must be
// copied before a change from now on.
template <class Element>
void markChildrenShared(const Element& node, const cXmlTextArea* area) {
  auto entry = node.childrenBegin();
  for (uint32_t i = 0, n = node.getChildCount(); i < n; ++i, ++entry)
    if (auto* child = dynamic_cast<Element*>(entry->second.get())) child->markSharedIn(area);
}

template <class Element>
Element* copyNode(cXmlTextArea& area, const Element& from) {
  markChildrenShared(from, &area);
  return new (area.allocate(sizeof(Element), alignof(Element))) Element(area, from);
}

inline std::wstring_view keyOf(cXmlNameKeys, std::wstring_view stored) { return stored; }
inline uint32_t keyOf(cXmlHashKeys, std::wstring_view wide) { return hashString(std::wstring(wide)); }

// The keys of the names one build meets, each name converted (and hashed) once;
// name-keyed keys live in the build's text area. A small table keyed by length
// and end bytes answers the usual repeats without hashing whole names.
template <class Element>
class KeyCache {
public:
  using Key = typename Element::Key;
  explicit KeyCache(cXmlTextArea& area) : area_(area) {}
  const Key& operator()(const char* bytes, size_t size) {
    Recent& recent = recent_[size == 0 ? 0 : (size * 7 + static_cast<unsigned char>(bytes[0]) * 3 +
                                              static_cast<unsigned char>(bytes[size - 1])) % kRecent];
    if (recent.key != nullptr && recent.name->size() == size && std::memcmp(recent.name->data(), bytes, size) == 0)
      return *recent.key;
    scratch_.assign(bytes, size);
    auto found = keys_.find(scratch_);
    if (found == keys_.end())
      found = keys_.emplace(scratch_, keyOf(typename Element::KeyTraits(), storeUtf8(area_, bytes, size))).first;
    // Entries of an unordered_map stay where they are.
    recent = Recent{&found->first, &found->second};
    return found->second;
  }
  const Key& operator()(const char* utf8) { return (*this)(utf8, std::strlen(utf8)); }

private:
  struct Recent {
    const std::string* name = nullptr;
    const Key* key = nullptr;
  };
  static constexpr size_t kRecent = 64;
  cXmlTextArea& area_;
  std::string scratch_;
  std::unordered_map<std::string, Key> keys_;
  Recent recent_[kRecent];
};

// ---- sibling records -----------------------------------------------------------
// Which existing child a starting element is matched with. Each record also keeps
// the slot of the node the previous element of the same name went to, so the next
// one is found in one step instead of a walk over all children of that name: the
// results are those of counting from the first child, in linear time. A kept slot
// belongs to the parent node as it was; when the builder replaces that parent by a
// copy or removes children, it makes the record forget its slots.

template <class Element, class Keys = typename Element::KeyTraits>
struct Siblings;

// Name-keyed: an element continues a run when its name equals the previous
// child element's name; ordinal = its position in the run.
template <class Element>
struct Siblings<Element, cXmlNameKeys> {
  using Slot = typename Element::ChildSlot;
  std::wstring_view lastName;
  uint32_t run = 0;
  Slot last{};
  bool hasLast = false;

  Slot match(Element& parent, std::wstring_view name) {
    if (run > 0 && name == lastName) {
      ++run;
    } else {
      lastName = name;
      run = 1;
      hasLast = false;
    }
    if (run == 1) return parent.firstChildSlot(name);
    if (hasLast) return parent.nextSameName(last);
    return parent.childSlotAt(name, run - 1);
  }
  void remember(Slot slot) {
    last = slot;
    hasLast = true;
  }
  // A removed element does not count in the run.
  void unmatch(std::wstring_view) {
    --run;
    hasLast = false;
  }
  void forgetSlots() { hasLast = false; }
};

// Hash-keyed: ordinal = how many elements of that name hash started before in
// this parent, whatever came between them.
template <class Element>
struct Siblings<Element, cXmlHashKeys> {
  using Slot = typename Element::ChildSlot;
  struct Entry {
    uint32_t count = 0;
    Slot last{};
    bool hasLast = false;
  };
  uint32_t lastHash = 0;
  std::unordered_map<uint32_t, Entry> names;
  Entry* current = nullptr;

  Slot match(Element& parent, uint32_t hash) {
    lastHash = hash;
    current = &names[hash];
    const uint32_t ordinal = current->count++;
    if (ordinal == 0) return parent.firstChildSlot(hash);
    if (current->hasLast) return parent.nextSameName(current->last);
    return parent.childSlotAt(hash, ordinal);
  }
  void remember(Slot slot) {
    current->last = slot;
    current->hasLast = true;
  }
  void unmatch(uint32_t hash) {
    Entry& entry = names[hash];
    --entry.count;
    entry.hasLast = false;
  }
  void forgetSlots() {
    for (auto& entry : names) entry.second.hasLast = false;
  }
};

// ---- templating helpers --------------------------------------------------------------

// Lower-cased paths of the document files whose build is running, outermost first.
// A "copy" from one of them would load it again inside its own build, forever.
std::vector<std::string>& filesBeingBuilt() {
  static std::vector<std::string> paths;
  return paths;
}

class BuildingFile {
public:
  explicit BuildingFile(std::string key) { filesBeingBuilt().push_back(std::move(key)); }
  ~BuildingFile() { filesBeingBuilt().pop_back(); }
  BuildingFile(const BuildingFile&) = delete;
  BuildingFile& operator=(const BuildingFile&) = delete;
};

// The file key a document path is built under: lower-cased, without the ">xml_atlas"
// suffix the atlas loader adds.
std::string documentFileKey(std::string path) {
  const size_t atlas = path.rfind(">xml_atlas");
  if (atlas != std::string::npos) path.erase(atlas);
  toLowerCase(path);
  return path;
}

// The names of a copy reference's path part: split at every "/" and "\", a run of
// separators counting as one; a separator at either end gives an empty name there.
// An empty path gives no names (the walk stays at the root).
std::vector<std::wstring> copyPathNames(const std::wstring& path) {
  std::vector<std::wstring> names;
  if (path.empty()) return names;
  auto separator = [](wchar_t c) { return c == L'/' || c == L'\\'; };
  size_t i = 0;
  while (true) {
    size_t end = i;
    while (end < path.size() && !separator(path[end])) ++end;
    names.push_back(path.substr(i, end - i));
    if (end == path.size()) break;
    while (end < path.size() && separator(path[end])) ++end;
    i = end;
    if (i == path.size()) {
      names.emplace_back();
      break;
    }
  }
  return names;
}

void logError(const std::string& line) {
  try {
    cLogManager::getInstance()->getLog(L"error", false)->printf("%s", line.c_str());
  } catch (...) {
    // A log that cannot be opened must not fail the document.
  }
}

// ---- XML ------------------------------------------------------------------------

struct ParserFree {
  void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};

// Build state of one parse, with the templating attributes "copy" and "remove".
// Nodes taken by "copy" are shared with their source and copied (shallowly) only
// when something in them changes, so a source document, cached or not, never
// changes: a node held by more than its one parent is never changed in place.
// Callbacks never let an exception into expat's C code: they stop the parser and
// the exception is raised again after XML_Parse returns.
template <class Element>
class XmlBuilder {
public:
  // file: the path of the document being built, for messages ("" for bytes).
  XmlBuilder(Element& document, const std::string& file)
      : document_(document), file_(file), area_(boost::make_shared<cXmlTextArea>()), keys_(*area_) {}

  bool parse(const char* bytes, size_t size, std::string& error) {
    if (size > static_cast<size_t>(INT_MAX)) {
      error = "The file is too large.";
      return false;
    }
    document_.useTextArea(area_);
    std::unique_ptr<XML_ParserStruct, ParserFree> parser(XML_ParserCreate(nullptr));
    if (!parser) throw std::bad_alloc();
    parser_ = parser.get();
    XML_SetUserData(parser_, this);
    XML_SetElementHandler(parser_, &XmlBuilder::onStart, &XmlBuilder::onEnd);
    XML_SetCharacterDataHandler(parser_, &XmlBuilder::onText);

    const XML_Status status = XML_Parse(parser_, bytes, static_cast<int>(size), XML_TRUE);
    if (failure_) std::rethrow_exception(failure_);
    if (status == XML_STATUS_OK) return true;

    const std::string reason = stopReason_.empty() ? XML_ErrorString(XML_GetErrorCode(parser_)) : stopReason_;
    // Expat counts lines from 1 and columns from 0.
    error = reason + " line " + std::to_string(XML_GetCurrentLineNumber(parser_)) + " char " +
            std::to_string(XML_GetCurrentColumnNumber(parser_));
    return false;
  }

private:
  using Key = typename Element::Key;
  using Slot = typename Element::ChildSlot;

  // One open element. Depth 0 is the root element, whose node is the document;
  // below it, slot is the node's entry in the parent's children and key its name.
  // node is null for a skipped element and everything inside it.
  struct Open {
    Element* node = nullptr;
    Slot slot{};
    Key key{};
  };

  static void XMLCALL onStart(void* self, const XML_Char* name, const XML_Char** attributes) {
    static_cast<XmlBuilder*>(self)->guard([&](XmlBuilder& b) { b.start(name, attributes); });
  }
  static void XMLCALL onEnd(void* self, const XML_Char*) {
    static_cast<XmlBuilder*>(self)->guard([](XmlBuilder& b) { b.end(); });
  }
  static void XMLCALL onText(void* self, const XML_Char* units, int length) {
    static_cast<XmlBuilder*>(self)->guard([&](XmlBuilder& b) { b.text(units, length); });
  }

  template <class F>
  void guard(F&& step) {
    if (failure_ || !stopReason_.empty()) return;
    try {
      step(*this);
    } catch (...) {
      failure_ = std::current_exception();
      XML_StopParser(parser_, XML_FALSE);
    }
  }

  void stop(const char* reason) {
    stopReason_ = reason;
    XML_StopParser(parser_, XML_FALSE);
  }

  static Element* elementOf(const XmlNodePtr& node) {
    // Every node of a tree of this kind is of this kind (sources of the other kind
    // are never used, see sourceDocument).
    return static_cast<Element*>(node.get());
  }

  void push(const Open& open) {
    elements_.push_back(open);
    siblings_.emplace_back();
  }
  void pushSkipped() { push(Open()); }

  // Makes the nodes of depths 1 to last private: from the first one that is
  // shared (held by more than its one parent) down to last, each is replaced in its
  // parent by a shallow copy of itself, which the stack then holds. below, when
  // given, is the entry of a child of depth last not on the stack yet; its slot
  // moves into the copy too. Returns true when the node at depth last was replaced.
  bool makePrivate(size_t last, Open* below = nullptr) {
    size_t first = 1;
    while (first <= last && elements_[first].node->ownedBy(area_.get())) ++first;
    if (first > last) return false;
    for (size_t depth = first; depth <= last; ++depth) {
      Open& open = elements_[depth];
      Open* child = depth < last ? &elements_[depth + 1] : below;
      uint32_t childOrdinal = 0;
      if (child != nullptr) {
        for (Slot s = open.node->firstChildSlot(child->key); s != child->slot; s = open.node->nextSameName(s))
          ++childOrdinal;
      }
      Element* copy = copyNode(*area_, *open.node);
      elements_[depth - 1].node->replaceChild(open.slot, areaEntry(copy));
      open.node = copy;
      if (child != nullptr) child->slot = open.node->childSlotAt(child->key, childOrdinal);
      // Slots the record kept point into the node as it was.
      siblings_[depth].forgetSlots();
    }
    return true;
  }

  bool isOpen(const cXmlNode* node) const {
    for (const Open& open : elements_)
      if (open.node == node) return true;
    return false;
  }

  // The document of a copy's file part, of the kind being built: from the resource
  // manager when there is one (a cached document of the other kind is not used),
  // otherwise loaded directly and not kept.
  XmlNodePtr sourceDocument(const std::string& file) {
    const std::string key = documentFileKey(file);
    for (const std::string& building : filesBeingBuilt()) {
      if (building != key) continue;
      std::string& text = lastErrorMessage();
      text = "A \"copy\" of \"" + file + "\" returns to a document that is still being built.";
      if (!file_.empty()) text += " filename: " + file_;
      throw cDataFileRefusal(text);
    }
    XmlNodePtr document;
    if (cResourceManager* manager = getResourceManager())
      document = manager->getDocument(file, std::is_same<Element, cXmlHashedElement>::value);
    if (!document || dynamic_cast<Element*>(document.get()) == nullptr)
      document = boost::make_shared<Element>(file);
    // Held to the end of the build, so what this document takes from it stays
    // shared (and is copied before a change) however the source was obtained.
    sources_.push_back(document);
    return document;
  }

  // The node a copy reference names, or null when its path leads nowhere. self is
  // set when it names the document being built itself.
  XmlNodePtr copySource(const std::wstring& reference, bool& self) {
    self = false;
    const size_t bar = reference.find(L'|');
    const std::wstring file = bar == std::wstring::npos ? std::wstring() : reference.substr(0, bar);
    const std::wstring path = bar == std::wstring::npos ? reference : reference.substr(bar + 1);
    XmlNodePtr node;
    const cXmlNode* at = &document_;
    if (!file.empty()) {
      node = sourceDocument(cString<std::string>::toNarrow(file));
      at = node.get();
    }
    for (const std::wstring& name : copyPathNames(path)) {
      XmlNodePtr next;
      if (!at->getChild(name.c_str(), next)) return XmlNodePtr();
      node = std::move(next);
      at = node.get();
    }
    self = at == &document_;
    return node;
  }

  void start(const char* name, const char** attributes) {
    if (elements_.size() >= kMaxDocumentDepth) {
      stop("Elements nest deeper than 256 levels");
      return;
    }
    if (!elements_.empty() && elements_.back().node == nullptr) {  // inside a skipped element
      pushSkipped();
      return;
    }
    const char* copy = nullptr;
    bool remove = false;
    for (const char** a = attributes; a[0] != nullptr; a += 2) {
      if (std::strcmp(a[0], "copy") == 0) copy = a[1];
      else if (std::strcmp(a[0], "remove") == 0) remove = true;
    }

    const bool root = elements_.empty();
    const size_t parentDepth = root ? 0 : elements_.size() - 1;
    Open open;
    if (root) {
      open.node = &document_;
    } else {
      open.key = keys_(name);
      Element& parent = *elements_.back().node;
      auto& record = siblings_.back();
      open.slot = record.match(parent, open.key);
      if (open.slot != parent.childEnd()) {
        record.remember(open.slot);
        open.node = elementOf(open.slot->second);
      }
      if (remove) {
        if (open.node != nullptr) {
          makePrivate(parentDepth);
          elements_.back().node->removeChildren(open.key);
          siblings_.back().forgetSlots();
        }
        siblings_.back().unmatch(open.key);
        pushSkipped();
        return;
      }
    }

    bool copied = false;
    if (copy != nullptr) {
      const std::wstring reference = host::utf8ToWide(copy, std::strlen(copy));
      bool self = false;
      XmlNodePtr source = copySource(reference, self);
      const cXmlNode* sourceNode = self ? static_cast<const cXmlNode*>(&document_) : source.get();
      if (sourceNode != nullptr && sourceNode != open.node && isOpen(sourceNode)) {
        // Taking an ancestor in below itself would make the tree a cycle.
        logError("A \"copy\" of \"" + std::string(copy) +
                 "\" names an ancestor of its own element and is ignored." +
                 (file_.empty() ? std::string() : " filename: " + file_));
      } else if (sourceNode != nullptr) {
        copied = true;
        if (sourceNode == open.node) {
          // Already there.
        } else if (root) {
          markChildrenShared(*elementOf(source), area_.get());
          document_.assignContent(*elementOf(source));
        } else if (open.node != nullptr) {
          makePrivate(parentDepth, &open);
          elementOf(source)->markSharedIn(area_.get());
          elements_.back().node->replaceChild(open.slot, source);
          open.node = elementOf(source);
          siblings_.back().remember(open.slot);
        } else {
          makePrivate(parentDepth);
          elementOf(source)->markSharedIn(area_.get());
          open.slot = elements_.back().node->addStoredChild(open.key, source);
          open.node = elementOf(source);
          siblings_.back().remember(open.slot);
        }
      } else {
        copied = true;  // a copy that found nothing: no new node is made for it
      }
    }
    if (!copied && open.node == nullptr) {
      makePrivate(parentDepth);
      open.slot = elements_.back().node->addStoredChild(open.key, areaEntry(newNode<Element>(*area_)));
      open.node = elementOf(open.slot->second);
      siblings_.back().remember(open.slot);
    }
    if (open.node == nullptr) {  // a copy that found nothing, and no match
      pushSkipped();
      return;
    }

    push(open);
    const Key& copyKey = copyKey_;
    const Key& removeKey = removeKey_;
    bool madePrivate = root;  // the document itself is changed in place
    if (open.node->getAttributeCount() == 0 && attributes[0] != nullptr) {
      size_t count = 0;
      for (const char** a = attributes; a[0] != nullptr; a += 2) ++count;
      open.node->reserveAttributes(count);
    }
    for (const char** a = attributes; a[0] != nullptr; a += 2) {
      const Key& key = keys_(a[0]);
      if (key == copyKey || key == removeKey) continue;
      if (!madePrivate) {
        makePrivate(elements_.size() - 1);
        madePrivate = true;
      }
      elements_.back().node->setStoredAttribute(key, storeUtf8(*area_, a[1], std::strlen(a[1])));
    }
  }

  void end() {
    elements_.pop_back();
    siblings_.pop_back();
  }

  void text(const char* units, int length) {
    // Leading TABs and LFs go: expat reports each line break as a piece of its own,
    // so tab indentation and line breaks between elements never reach a text.
    int skip = 0;
    while (skip < length && (units[skip] == '\t' || units[skip] == '\n')) ++skip;
    if (skip == length) return;
    if (elements_.empty()) return;  // expat reports no text outside the root element
    if (elements_.back().node == nullptr) return;
    // An inherited node's text is replaced, not continued; a node this build owns
    // already (made here, or copied for an attribute) keeps what it has.
    if (elements_.size() > 1 && makePrivate(elements_.size() - 1))
      elements_.back().node->setStoredText(std::wstring_view());
    appendText(*elements_.back().node, units + skip, static_cast<size_t>(length - skip));
  }

  // Expat may hand one text over in pieces: a piece continues the text in place
  // when nothing was stored since, otherwise the whole text moves to the end.
  void appendText(Element& node, const char* bytes, size_t size) {
    const std::wstring_view old = node.text();
    if (!old.empty() && old.data() + old.size() == lastTextEnd_ && lastTextEnd_ == area_->free() &&
        area_->room() >= size) {
      const std::wstring_view more = storeUtf8(*area_, bytes, size);
      node.setStoredText(std::wstring_view(old.data(), old.size() + more.size()));
    } else {
      wchar_t* at = area_->reserve(old.size() + size);
      if (!old.empty()) std::memcpy(at, old.data(), old.size() * sizeof(wchar_t));
      const size_t added = decodeUtf8(bytes, size, at + old.size());
      node.setStoredText(area_->commit(old.size() + added));
    }
    lastTextEnd_ = area_->free();
  }

  Element& document_;
  const std::string& file_;
  // Every node this build makes or changes keeps its texts here.
  boost::shared_ptr<cXmlTextArea> area_;
  const wchar_t* lastTextEnd_ = nullptr;
  XML_Parser parser_ = nullptr;
  std::vector<Open> elements_;
  std::vector<Siblings<Element>> siblings_;
  std::vector<XmlNodePtr> sources_;  // documents copied from during this build
  KeyCache<Element> keys_;
  const Key copyKey_ = keys_("copy");
  const Key removeKey_ = keys_("remove");
  std::exception_ptr failure_;
  std::string stopReason_;
};

// ---- binary form ------------------------------------------------------------------
// '>' then the root node record: u32 attribute count, (name, value text) pairs,
// u32 child count, (name, child record) pairs, the node text. Names are texts in
// the name-keyed variant and u32 name hashes in the hash-keyed one; a text is a u32
// count of UTF-16 units and the units, little-endian. Every read is checked
// against the bytes given, and every count against the bytes that remain.

template <class Element>
class BinaryReader {
public:
  BinaryReader(const char* bytes, size_t size)
      : bytes_(reinterpret_cast<const unsigned char*>(bytes)), size_(size), area_(boost::make_shared<cXmlTextArea>()) {}

  bool read(Element& document, std::string& error) {
    pos_ = 1;  // the form byte
    document.useTextArea(area_);
    if (node(document, 1)) return true;
    error = error_;
    return false;
  }

private:
  using Key = typename Element::Key;

  // Smallest encodings, for checking counts before looping over them.
  static constexpr size_t kMinAttribute = 8;  // name (empty text or hash) + empty value
  static constexpr size_t kMinChild = 16;     // name + three zero u32s

  size_t remaining() const { return size_ - pos_; }

  bool damaged() {
    error_ = "Binary document is cut short or damaged at byte " + std::to_string(pos_) + ".";
    return false;
  }

  bool u32(uint32_t& value) {
    if (remaining() < 4) return damaged();
    const unsigned char* p = bytes_ + pos_;
    value = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    pos_ += 4;
    return true;
  }

  // The units of one text, checked against the bytes that remain.
  bool units(const unsigned char*& at, uint32_t& count) {
    if (!u32(count)) return false;
    if (count > remaining() / 2) return damaged();
    at = bytes_ + pos_;
    pos_ += size_t(count) * 2;
    return true;
  }

  bool text(std::wstring_view& out) {
    const unsigned char* at = nullptr;
    uint32_t count = 0;
    if (!units(at, count)) return false;
    if (count > 0) out = area_->commit(decodeUtf16le(at, count, area_->reserve(count)));
    return true;
  }

  // Names repeat: each distinct one is converted once. A small table keyed by
  // length and end units answers the usual repeats without hashing whole names.
  bool name(std::wstring_view& out) {
    const unsigned char* at = nullptr;
    uint32_t count = 0;
    if (!units(at, count)) return false;
    const size_t bytes = size_t(count) * 2;
    RecentName& recent = recent_[count == 0 ? 0 : (count * 7 + at[0] * 3 + at[bytes - 2]) % kRecentNames];
    if (recent.bytes != nullptr && recent.size == bytes && std::memcmp(recent.bytes, at, bytes) == 0) {
      out = recent.name;
      return true;
    }
    const std::string_view raw(reinterpret_cast<const char*>(at), bytes);
    auto found = names_.find(raw);
    if (found == names_.end()) {
      std::wstring_view stored;
      if (count > 0) stored = area_->commit(decodeUtf16le(at, count, area_->reserve(count)));
      found = names_.emplace(raw, stored).first;
    }
    recent = RecentName{at, bytes, found->second};
    out = found->second;
    return true;
  }
  bool name(uint32_t& out) { return u32(out); }

  bool node(Element& target, unsigned depth) {
    if (depth > kMaxDocumentDepth) {
      error_ = "Binary document nests deeper than 256 levels at byte " + std::to_string(pos_) + ".";
      return false;
    }
    uint32_t attributes = 0;
    if (!u32(attributes)) return false;
    if (attributes > remaining() / kMinAttribute) return damaged();
    target.reserveAttributes(attributes < 64 ? attributes : 64);  // the count is outside input
    for (uint32_t i = 0; i < attributes; ++i) {
      Key key{};
      std::wstring_view value;
      if (!name(key) || !text(value)) return false;
      target.appendStoredAttribute(key, value);
    }
    target.finishAttributes();  // a repeated name keeps its first value
    uint32_t children = 0;
    if (!u32(children)) return false;
    if (children > remaining() / kMinChild) return damaged();
    // The node's children wait at the end of pending_ (its descendants' come and
    // go above them) and go into the node in name order, each without a search.
    const size_t first = pending_.size();
    for (uint32_t i = 0; i < children; ++i) {
      Key key{};
      if (!name(key)) return false;
      Element* child = newNode<Element>(*area_);
      if (!node(*child, depth + 1)) return false;
      pending_.push_back(Pending{key, child});
    }
    const auto begin = pending_.begin() + static_cast<std::ptrdiff_t>(first);
    sortByName(begin, pending_.end());
    for (auto it = begin; it != pending_.end(); ++it) target.appendStoredChild(it->key, areaEntry(it->node));
    pending_.erase(begin, pending_.end());
    std::wstring_view own;
    if (!text(own)) return false;
    target.setStoredText(own);
    return true;
  }

  struct Pending {
    Key key;
    Element* node;
  };
  // Stable: children of one name keep file order.
  static void sortByName(typename std::vector<Pending>::iterator begin, typename std::vector<Pending>::iterator end) {
    const typename Element::KeyTraits::Less less;
    const auto byName = [&less](const Pending& a, const Pending& b) { return less(a.key, b.key); };
    if (end - begin > 64) {
      std::stable_sort(begin, end, byName);
      return;
    }
    for (auto it = begin; it != end; ++it) {
      const Pending item = *it;
      auto at = it;
      for (; at != begin && byName(item, *(at - 1)); --at) *at = *(at - 1);
      *at = item;
    }
  }

  const unsigned char* bytes_;
  size_t size_;
  size_t pos_ = 0;
  std::vector<Pending> pending_;
  boost::shared_ptr<cXmlTextArea> area_;
  struct RecentName {
    const unsigned char* bytes = nullptr;
    size_t size = 0;
    std::wstring_view name;
  };
  static constexpr size_t kRecentNames = 64;
  RecentName recent_[kRecentNames];
  std::unordered_map<std::string_view, std::wstring_view> names_;
  std::string error_;
};

// file: the document's path, named in messages ("" when the bytes come from elsewhere).
template <class Element>
bool build(Element& document, const char* bytes, size_t size, std::string& error,
           const std::string& file = std::string()) {
  if (size == 0) {
    error = kEmptyFile;
    return false;
  }
  if (bytes[0] == '>') return BinaryReader<Element>(bytes, size).read(document, error);
  return XmlBuilder<Element>(document, file).parse(bytes, size, error);
}

// ---- load buffers -------------------------------------------------------------------

struct LoadBuffer {
  std::vector<char> bytes;
  bool inUse = false;
};

// One per document kind, so a name-keyed and a hash-keyed load never compete.
template <class Element>
LoadBuffer& loadBuffer() {
  static LoadBuffer buffer;
  return buffer;
}

// Holds the kind's buffer for one load, or, when a load nested inside another
// build already holds it, a buffer of its own of exactly the file's size. The
// destructor gives it back whatever way the load ends.
class BufferLease {
public:
  BufferLease(LoadBuffer& shared, size_t size) {
    if (!shared.inUse) {
      if (shared.bytes.size() < size || shared.bytes.size() < kInitialLoadBuffer)
        shared.bytes.resize(size > kInitialLoadBuffer ? size : kInitialLoadBuffer);
      shared.inUse = true;
      shared_ = &shared;
      data_ = shared.bytes.data();
    } else {
      own_.reset(new char[size]);
      data_ = own_.get();
    }
  }
  ~BufferLease() {
    if (shared_) shared_->inUse = false;
  }
  BufferLease(const BufferLease&) = delete;
  BufferLease& operator=(const BufferLease&) = delete;

  char* data() const { return data_; }

private:
  LoadBuffer* shared_ = nullptr;
  std::unique_ptr<char[]> own_;
  char* data_ = nullptr;
};

template <class Element>
bool load(Element& document, cStream& stream, std::string& error, const std::string& file = std::string()) {
  const long length = stream.size();
  if (length <= 0) {
    error = kEmptyFile;
    return false;
  }
  const size_t size = static_cast<size_t>(length);
  BufferLease lease(loadBuffer<Element>(), size);
  size_t got = 0;
  while (got < size) {
    const size_t chunk = size - got > UINT_MAX ? UINT_MAX : size - got;
    const int read = stream.read(lease.data() + got, static_cast<unsigned>(chunk));
    if (read <= 0) break;
    got += static_cast<size_t>(read);
  }
  if (got != size) {
    error = "Only " + std::to_string(got) + " of " + std::to_string(size) + " bytes could be read.";
    return false;
  }
  return build(document, lease.data(), size, error, file);
}

std::string& withFileName(const std::string& path) {
  std::string& text = lastErrorMessage();
  text += " filename: " + path;
  return text;
}

// The game's data is damaged: a restart would meet the same file.
[[noreturn]] void refuseDocument(const std::string& path) { throw cDataFileRefusal(withFileName(path)); }

// A document the game asks for and does not find is missing from its data;
// the file system's other failures pass as they are.
cStream* openDocument(const cFileSystem& files, const std::string& path) {
  try {
    return files.open(path);
  } catch (const std::string& text) {
    if (files.exists(path)) throw;
    throw cDataFileRefusal(text);
  }
}

template <class Element>
void loadFile(Element& document, const std::string& requested) {
  std::string path = requested;
  // The atlas loader asks for its descriptions as "<path>>xml_atlas".
  const size_t atlas = path.rfind(">xml_atlas");
  if (atlas != std::string::npos) path.erase(atlas);
  cFileSystem* files = getFileSystem();
  if (files == nullptr) {
    lastErrorMessage() = "There is no file system to read data documents from.";
    throw cString<std::string>(withFileName(path));
  }
  BuildingFile building(documentFileKey(path));
  bool userCopy = files->isUserCopy(path);
  std::unique_ptr<cStream> stream(openDocument(*files, path));
  while (!load(document, *stream, lastErrorMessage(), path)) {
    stream.reset();
    if (!userCopy) refuseDocument(path);
    // A damaged user copy gives way to the shipped file, once; nothing of the
    // failed attempt stays in the document.
    userCopy = false;
    document.clearContent();
    files->deleteUserCopy(path);
    stream.reset(openDocument(*files, path));
  }
}

} // namespace

bool buildDocument(cXmlElement& document, const char* bytes, size_t size, std::string& error) {
  return build(document, bytes, size, error);
}
bool buildDocument(cXmlHashedElement& document, const char* bytes, size_t size, std::string& error) {
  return build(document, bytes, size, error);
}

bool loadDocument(cXmlElement& document, cStream& stream, std::string& error) {
  return load(document, stream, error);
}
bool loadDocument(cXmlHashedElement& document, cStream& stream, std::string& error) {
  return load(document, stream, error);
}

void loadDocumentFile(cXmlElement& document, const std::string& path) { loadFile(document, path); }
void loadDocumentFile(cXmlHashedElement& document, const std::string& path) { loadFile(document, path); }

cDocumentLoadBuffer documentLoadBuffer(int resourceType) {
  const LoadBuffer& buffer =
      resourceType == eResourceHashedXml ? loadBuffer<cXmlHashedElement>() : loadBuffer<cXmlElement>();
  return {buffer.bytes.size(), buffer.inUse};
}

} // namespace Engine
