#pragma once
// Building data documents from file bytes. A file whose first byte is '>' (0x3E)
// holds the binary form of a finished tree; anything else is XML read by expat,
// UTF-8 or UTF-16 as the parser detects, without external entities or DTDs.
// Failures name the reason; the path-based entry adds the file name and throws.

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
// then partly built and should be dropped or cleared.
bool buildDocument(cXmlElement& document, const char* bytes, size_t size, std::string& error);
bool buildDocument(cXmlHashedElement& document, const char* bytes, size_t size, std::string& error);

// Reads the whole stream into the document kind's load buffer and builds from it.
bool loadDocument(cXmlElement& document, cStream& stream, std::string& error);
bool loadDocument(cXmlHashedElement& document, cStream& stream, std::string& error);

// The path constructors' work: cuts a trailing ">xml_atlas" part off path, loads
// the file through the file system; a user copy that fails is deleted and the
// shipped file loaded instead, once. A failure stores "<reason> filename: <path>"
// as the last-error text and throws it as the narrow Engine::cString; the file
// system's own exceptions (file not found, cannot open) pass through.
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
