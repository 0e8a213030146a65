#pragma once
// Shared by the document fuzz targets: runs every query of the node interface over
// a built tree, so a tree that loads but answers badly is caught too.

#include <string>

#include "engine/core/XmlNode.h"

namespace fuzz {

inline void walkDocument(const Engine::cXmlNode& node) {
  static const wchar_t* const names[] = {L"a", L"item", L"x", L"Button", L"copy", L""};
  volatile size_t sink = node.asString().size() + node.asWString().size();
  sink = sink + static_cast<size_t>(node.asInt()) + node.asULong() + static_cast<size_t>(node.asInt64());
  // Parsed numbers may be negative, huge or NaN: they are kept as doubles, never
  // converted to an integer type.
  volatile double numbers = node.asFloat() + node.asDouble() + node.asColor().a + node.asVector2().x;
  (void)numbers;
  sink = sink + static_cast<size_t>(node.asBool()) + static_cast<size_t>(node.asIntPair().first);
  for (const wchar_t* name : names) {
    Engine::XmlNodeList found;
    sink = sink + node.findAll(name, found) + node.countChildren(name) + node.getAttribute(name).size();
    Engine::XmlNodePtr child;
    double d = 0;
    sink = sink + node.getChild(name, child) + node.getDouble(name, d);
  }
  for (uint32_t i = 0; i < node.getChildCount(); ++i) {
    Engine::XmlNodePtr child;
    std::wstring name;
    if (node.getChildAt(i, child, &name)) walkDocument(*child);
  }
  (void)sink;
}

} // namespace fuzz
