#pragma once
// Engine::cXmlNode: the read-only interface of one node of a data document (an XML
// element with its attributes, child elements and text). Nothing here throws: a
// missing child or attribute answers false, an empty pointer or an empty text.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"

namespace Engine {

class cXmlNode;
using XmlNodePtr = boost::shared_ptr<cXmlNode>;
using XmlNodeList = std::vector<XmlNodePtr>;

// Children are ordered by name (ordinal UTF-16 order; by name hash in hash-keyed
// documents); children of one name keep document order. A node does not know its
// own name. Names are zero-terminated wide texts.
class cXmlNode {
public:
  virtual bool isXml() const = 0;
  virtual ~cXmlNode() = default;

  // Appends every child, in children order; returns how many there are.
  virtual uint32_t getChildren(XmlNodeList& out) const = 0;
  // Appends the children of that name in document order; out is not cleared.
  virtual uint32_t getChildren(const wchar_t* name, XmlNodeList& out) const = 0;
  // First child of that name; false and an empty out when there is none.
  virtual bool getChild(const wchar_t* name, XmlNodePtr& out) const = 0;
  // Child at a position in children order; nameOut (when given and the node
  // keeps names) receives its name. False, empty out and nameOut untouched past the end.
  virtual bool getChildAt(uint32_t index, XmlNodePtr& out, std::wstring* nameOut = nullptr) const = 0;

  // Typed child getters: false with out unchanged when there is no child of that
  // name, otherwise out = the first such child's own-text value and true (also
  // when that text is empty).
  virtual bool getBool(const wchar_t* name, bool& out) const = 0;
  virtual bool getColor(const wchar_t* name, cColor& out) const = 0;
  virtual bool getIntPair(const wchar_t* name, std::pair<int, int>& out) const = 0;
  virtual bool getVector2(const wchar_t* name, cVector2& out) const = 0;
  virtual bool getInt64(const wchar_t* name, long long& out) const = 0;
  virtual bool getDouble(const wchar_t* name, double& out) const = 0;
  virtual bool getFloat(const wchar_t* name, float& out) const = 0;
  virtual bool getULong(const wchar_t* name, unsigned long& out) const = 0;
  virtual bool getLong(const wchar_t* name, long& out) const = 0;
  virtual bool getInt(const wchar_t* name, int& out) const = 0;
  virtual bool getWString(const wchar_t* name, std::wstring& out) const = 0;
  virtual bool getString(const wchar_t* name, std::string& out) const = 0;

  // Appends the direct children of that name, then runs the same search in every
  // child in children order; returns out's size afterwards (earlier content counted).
  virtual uint32_t findAll(const wchar_t* name, XmlNodeList& out) const = 0;

  // Own-text getters: the node's text read as a value; a text that does not
  // begin with a value gives 0 (false, (0, 0)).
  virtual std::string asString() const = 0;   // UTF-8
  virtual std::wstring asWString() const = 0;
  virtual float asFloat() const = 0;
  virtual double asDouble() const = 0;
  virtual int asInt() const = 0;
  virtual unsigned int asUInt() const = 0;
  virtual long asLong() const = 0;
  virtual unsigned long asULong() const = 0;  // "0x" selects hexadecimal
  virtual long long asInt64() const = 0;
  virtual cVector2 asVector2() const = 0;
  // The text as one hexadecimal 0xAARRGGBB number whatever its length, so six
  // digits give alpha 0; no number gives all channels 0.
  virtual cColor asColor() const = 0;
  virtual bool asBool() const = 0;

  // The attribute's value; one shared empty text when there is none. The
  // reference stays valid while the node lives.
  virtual const std::wstring& getAttribute(const wchar_t* name) const = 0;
  virtual const std::wstring& getAttribute(const std::wstring& name) const = 0;

  virtual uint32_t getChildCount() const = 0;
  virtual uint32_t countChildren(const wchar_t* name) const = 0;
  virtual uint32_t getAttributeCount() const = 0;
  virtual uint32_t size() const = 0;  // number of children, as getChildCount

  // Kept in the interface so getIntPair reaches it through either node kind.
  virtual std::pair<int, int> asIntPair() const = 0;

  // The name other parts of the program use for getChildCount.
  uint32_t childCount() const { return getChildCount(); }
};

// Every child of node, in children order; none for an empty node.
inline XmlNodeList childrenOf(const XmlNodePtr& node) {
  XmlNodeList children;
  if (node) node->getChildren(children);
  return children;
}

} // namespace Engine
