#pragma once
// Test-side description of a data document and its three file forms: XML text
// (encoded by the caller), and the binary form written byte by byte in the
// name-keyed or the hash-keyed variant. Also a dump of every query of the node
// interface, so two documents can be compared whole.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/XmlNode.h"

namespace test {

struct DocNode {
  std::wstring name;
  std::vector<std::pair<std::wstring, std::wstring>> attributes;
  std::wstring text;
  std::vector<DocNode> children;
};

// "<name a="v">text<child/>...</name>", escaped; the text comes before the children.
std::wstring toXml(const DocNode& node);

// ">" and the node record; names as counted UTF-16 texts, or as name hashes.
std::string toBinary(const DocNode& root, bool hashed);

// Little-endian helpers for hand-made binary files.
void putU32(std::string& out, uint32_t value);
void putText(std::string& out, const std::wstring& text);

// Every query of the interface on node and, recursively, its children: counts,
// attributes by position and by each name in names, children by position and by
// name, typed child getters, findAll and every own-text getter.
std::string dumpNode(const Engine::cXmlNode& node, const std::vector<std::wstring>& names);

// Every element and attribute name used in the tree.
std::vector<std::wstring> namesOf(const DocNode& root);

} // namespace test
