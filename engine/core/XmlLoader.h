#pragma once
// Building data documents from file bytes. A file whose first byte is '>' (0x3E)
// holds the binary form of a finished tree; anything else is XML read by expat,
// UTF-8 or UTF-16 as the parser detects, without external entities or DTDs.
// Failures name the reason; the path-based entry adds the file name and throws.
//
// Templating (XML only): an element with the attribute "copy" = "<file>|<path>" (or
// "<path>" alone for the same document) takes the node reached by walking <path>'s
// names ("/" or "\" separated) from that document's root; "remove" drops the
// inherited children of the element's name. Sources come from the resource manager
// (read directly while there is none) as the kind being built, and never change:
// taken nodes are shared and copied only when something in them changes. A copy
// of the element's own ancestor is ignored with a line in the "error" log; a copy
// of a file whose build is still running throws (see buildDocument).

#include <cstddef>
#include <string>

namespace Engine {

class cStream;
class cXmlElement;
class cXmlHashedElement;

// Most elements a document may nest, the root included; deeper files fail to load
// (the tree is walked recursively, so it must stay shallow).
constexpr unsigned kMaxDocumentDepth = 256;

// Fills an empty document from size bytes. Returns false with the reason in error
// (without the file name) when the bytes are empty, not well-formed XML, or a
// binary form that is cut short, damaged or nested too deeply; the document is
// then partly built and should be dropped or cleared. A "copy" source that cannot
// be loaded lets its loader's exception out, and a copy of a file whose build is
// still running (a chain of copies that returns to it) throws an
// Engine::cDataFileRefusal naming both files, stored as the last-error text first.
bool buildDocument(cXmlElement& document, const char* bytes, size_t size, std::string& error);
bool buildDocument(cXmlHashedElement& document, const char* bytes, size_t size, std::string& error);

// Reads the whole stream into the document kind's load buffer and builds from it.
bool loadDocument(cXmlElement& document, cStream& stream, std::string& error);
bool loadDocument(cXmlHashedElement& document, cStream& stream, std::string& error);

// The path constructors' work: cuts a trailing ">xml_atlas" part off path, loads
// the file through the file system; a user copy that fails is deleted and the
// shipped file loaded instead, once. A failure stores "<reason> filename: <path>"
// as the last-error text and throws it as an Engine::cDataFileRefusal (a narrow
// Engine::cString; without a file system, the plain one). A file that is not
// there is refused with the file system's text; its other exceptions (cannot
// open) pass through.
void loadDocumentFile(cXmlElement& document, const std::string& path);
void loadDocumentFile(cXmlHashedElement& document, const std::string& path);

// The shared load buffer of one document kind (eResourceXml or eResourceHashedXml):
// its size in bytes and whether a load holds it right now.
struct cDocumentLoadBuffer {
  size_t size;
  bool inUse;
};
cDocumentLoadBuffer documentLoadBuffer(int resourceType);

} // namespace Engine
