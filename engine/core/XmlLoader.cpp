// Data-document loading: the load buffers, the expat tree builder with element
// matching, the bounds-checked binary reader and the path-based entry.
#include "engine/core/XmlLoader.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

#include <boost/make_shared.hpp>
#include <expat.h>

#include "engine/core/FileSystem.h"
#include "engine/core/Stream.h"
#include "engine/core/String.h"
#include "engine/core/TextUtils.h"
#include "engine/core/XmlElement.h"
#include "engine/core/XmlHashedElement.h"
#include "engine/platform/LastError.h"
#include "host/Utf.h"

namespace Engine {

namespace {

constexpr size_t kInitialLoadBuffer = 1048576;  // 1 MiB, grown to the largest file loaded

const char* const kEmptyFile = "The file is empty.";

// ---- keys -------------------------------------------------------------------

inline std::wstring keyOf(cXmlNameKeys, std::wstring wide) { return wide; }
inline uint32_t keyOf(cXmlHashKeys, const std::wstring& wide) { return hashString(wide); }

template <class Element>
typename Element::Key elementKey(const char* utf8) {
  return keyOf(typename Element::KeyTraits(), host::utf8ToWide(utf8, std::strlen(utf8)));
}

// ---- sibling records -----------------------------------------------------------
// Which existing child a starting element is matched with. Each record also keeps
// the slot of the node the previous element of the same name went to, so the next
// one is found in one step instead of a walk over all children of that name: the
// results are those of counting from the first child, in linear time.

template <class Element, class Keys = typename Element::KeyTraits>
struct Siblings;

// Name-keyed: an element continues a run when its name equals the previous
// child element's name; ordinal = its position in the run.
template <class Element>
struct Siblings<Element, cXmlNameKeys> {
  using Slot = typename Element::ChildSlot;
  std::wstring lastName;
  uint32_t run = 0;
  Slot last{};
  bool hasLast = false;

  Slot match(Element& parent, const std::wstring& name) {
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
};

// ---- XML ------------------------------------------------------------------------

struct ParserFree {
  void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};

// Build state of one parse. Callbacks never let an exception into expat's C code:
// they stop the parser and the exception is raised again after XML_Parse returns.
template <class Element>
class XmlBuilder {
public:
  explicit XmlBuilder(Element& document) : document_(document) {}

  bool parse(const char* bytes, size_t size, std::string& error) {
    if (size > static_cast<size_t>(INT_MAX)) {
      error = "The file is too large.";
      return false;
    }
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

  void start(const char* name, const char** attributes) {
    if (elements_.size() >= kMaxDocumentDepth) {
      stop("Elements nest deeper than 256 levels");
      return;
    }
    Element* node = &document_;  // the root element is the document itself
    if (!elements_.empty()) {
      Element* parent = elements_.back();
      if (parent == nullptr) {  // inside a skipped element
        elements_.push_back(nullptr);
        siblings_.emplace_back();
        return;
      }
      const Key key = elementKey<Element>(name);
      auto& record = siblings_.back();
      auto slot = record.match(*parent, key);
      if (slot == parent->childEnd()) slot = parent->addChild(key, boost::make_shared<Element>());
      record.remember(slot);
      // Every child made by this build is of the kind being built.
      node = static_cast<Element*>(slot->second.get());
    }
    for (const char** a = attributes; a[0] != nullptr; a += 2)
      node->setAttribute(elementKey<Element>(a[0]), host::utf8ToWide(a[1], std::strlen(a[1])));
    elements_.push_back(node);
    siblings_.emplace_back();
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
    Element* node = elements_.empty() ? &document_ : elements_.back();
    if (node == nullptr) return;
    node->text() += host::utf8ToWide(units + skip, static_cast<size_t>(length - skip));
  }

  Element& document_;
  XML_Parser parser_ = nullptr;
  std::vector<Element*> elements_;  // null: a skipped element
  std::vector<Siblings<Element>> siblings_;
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
  BinaryReader(const char* bytes, size_t size) : bytes_(reinterpret_cast<const unsigned char*>(bytes)), size_(size) {}

  bool read(Element& document, std::string& error) {
    pos_ = 1;  // the form byte
    if (node(document, 1)) return true;
    error = error_;
    return false;
  }

private:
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

  // An empty text leaves out as it is (every target is empty at that point).
  bool text(std::wstring& out) {
    uint32_t units = 0;
    if (!u32(units)) return false;
    if (units > remaining() / 2) return damaged();
    if (units > 0) out = host::utf16leToWide(bytes_ + pos_, units);
    pos_ += size_t(units) * 2;
    return true;
  }

  bool name(std::wstring& out) { return text(out); }
  bool name(uint32_t& out) { return u32(out); }

  bool node(Element& target, unsigned depth) {
    if (depth > kMaxDocumentDepth) {
      error_ = "Binary document nests deeper than 256 levels at byte " + std::to_string(pos_) + ".";
      return false;
    }
    uint32_t attributes = 0;
    if (!u32(attributes)) return false;
    if (attributes > remaining() / kMinAttribute) return damaged();
    for (uint32_t i = 0; i < attributes; ++i) {
      typename Element::Key key{};
      std::wstring value;
      if (!name(key) || !text(value)) return false;
      target.addAttribute(key, std::move(value));  // a repeated name keeps its first value
    }
    uint32_t children = 0;
    if (!u32(children)) return false;
    if (children > remaining() / kMinChild) return damaged();
    for (uint32_t i = 0; i < children; ++i) {
      typename Element::Key key{};
      if (!name(key)) return false;
      auto child = boost::make_shared<Element>();
      if (!node(*child, depth + 1)) return false;
      target.addChild(key, std::move(child));
    }
    return text(target.text());
  }

  const unsigned char* bytes_;
  size_t size_;
  size_t pos_ = 0;
  std::string error_;
};

template <class Element>
bool build(Element& document, const char* bytes, size_t size, std::string& error) {
  if (size == 0) {
    error = kEmptyFile;
    return false;
  }
  if (bytes[0] == '>') return BinaryReader<Element>(bytes, size).read(document, error);
  return XmlBuilder<Element>(document).parse(bytes, size, error);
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
bool load(Element& document, cStream& stream, std::string& error) {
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
  return build(document, lease.data(), size, error);
}

[[noreturn]] void throwDocumentError(const std::string& path) {
  std::string& text = lastErrorMessage();
  text += " filename: " + path;
  throw cString<std::string>(text);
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
    throwDocumentError(path);
  }
  bool userCopy = files->isUserCopy(path);
  std::unique_ptr<cStream> stream(files->open(path));
  while (!load(document, *stream, lastErrorMessage())) {
    stream.reset();
    if (!userCopy) throwDocumentError(path);
    // A damaged user copy gives way to the shipped file, once; nothing of the
    // failed attempt stays in the document.
    userCopy = false;
    document.clearContent();
    files->deleteUserCopy(path);
    stream.reset(files->open(path));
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
