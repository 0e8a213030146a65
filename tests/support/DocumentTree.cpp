// Writers for the three file forms of a test document, and the whole-interface dump.
#include "support/DocumentTree.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "engine/core/TextUtils.h"
#include "engine/core/XmlElement.h"
#include "engine/core/XmlHashedElement.h"
#include "host/Utf.h"

namespace test {

namespace {

// Each character is looked at once, so the ampersand of an entity just written is not escaped
// again. The double quote is replaced because toXml also uses this for attribute values, which it
// puts between double quotes.
std::wstring escape(const std::wstring& text) {
  std::wstring out;
  for (wchar_t ch : text) {
    switch (ch) {
      case L'&': out += L"&amp;"; break;
      case L'<': out += L"&lt;"; break;
      case L'>': out += L"&gt;"; break;
      case L'"': out += L"&quot;"; break;
      default: out += ch;
    }
  }
  return out;
}

// A record holds the attribute count, the name and value pairs, the child count, each child's name
// followed by its record, and the text last. The node's own name is written by its parent, so the
// root's name does not appear in the binary form. A node with no attributes, children or text
// takes 12 zero bytes: two counts and a text length.
void putNode(std::string& out, const DocNode& node, bool hashed) {
  auto putName = [&](const std::wstring& name) {
    if (hashed)
      putU32(out, Engine::hashString(name));
    else
      putText(out, name);
  };
  putU32(out, static_cast<uint32_t>(node.attributes.size()));
  for (const auto& a : node.attributes) {
    putName(a.first);
    putText(out, a.second);
  }
  putU32(out, static_cast<uint32_t>(node.children.size()));
  for (const auto& child : node.children) {
    putName(child.name);
    putNode(out, child, hashed);
  }
  putText(out, node.text);
}

// The set drops repeated names and sorts them, so dumpInto asks for each name once per node and in
// a fixed order.
void collectNames(const DocNode& node, std::set<std::wstring>& names) {
  names.insert(node.name);
  for (const auto& a : node.attributes) names.insert(a.first);
  for (const auto& c : node.children) collectNames(c, names);
}

std::string narrow(const std::wstring& text) { return host::wideToUtf8(text); }

// Nine significant digits tell any two floats apart; doubles that differ only beyond the ninth
// digit print alike.
std::string number(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.9g", value);
  return buffer;
}

std::string colour(const Engine::cColor& c) {
  return number(c.r) + "," + number(c.g) + "," + number(c.b) + "," + number(c.a);
}

// Only the values reach the dump; the keys are merely compared between position access and the
// iterator.
template <class Element>
void dumpAttributes(const Element& node, std::string& out) {
  // Position access, the begin iterator and the map must agree.
  auto begin = node.attributesBegin();
  for (uint32_t i = 0; i < node.getAttributeCount(); ++i, ++begin) {
    const auto* at = node.getAttributeAt(i);
    const auto key = (*at)->first;
    const std::wstring value((*at)->second);
    if (begin->first != key || begin->second != value) out += "!iterator-mismatch";
    out += " @" + std::to_string(i) + "=" + narrow(value);
  }
  if (node.getAttributeAt(node.getAttributeCount()) != nullptr) out += "!at-past-end";
  if (node.getAttributes().size() != node.getAttributeCount()) out += "!map-size";
}

// Where two ways of asking the same thing disagree, a mark starting with "!" goes into the text
// instead of a failed assertion, so the caller finds it in the dump.
void dumpInto(const Engine::cXmlNode& node, const std::vector<std::wstring>& names, std::string& out, int depth) {
  const std::string indent(static_cast<size_t>(depth) * 2, ' ');
  out += indent + "node children=" + std::to_string(node.getChildCount()) + "/" + std::to_string(node.size()) + "/" +
         std::to_string(node.childCount()) + " attributes=" + std::to_string(node.getAttributeCount()) + "\n";
  out += indent + " text=" + node.asString() + "|" + narrow(node.asWString()) + " f=" + number(node.asFloat()) +
         " d=" + number(node.asDouble()) + " i=" + std::to_string(node.asInt()) + " u=" + std::to_string(node.asUInt()) +
         " l=" + std::to_string(node.asLong()) + " ul=" + std::to_string(node.asULong()) +
         " ll=" + std::to_string(node.asInt64()) + " v=" + number(node.asVector2().x) + "," +
         number(node.asVector2().y) + " c=" + colour(node.asColor()) + " b=" + std::to_string(node.asBool()) +
         " p=" + std::to_string(node.asIntPair().first) + "," + std::to_string(node.asIntPair().second) + "\n";

  out += indent + " attrs";
  if (auto* named = dynamic_cast<const Engine::cXmlElement*>(&node)) dumpAttributes(*named, out);
  if (auto* hashed = dynamic_cast<const Engine::cXmlHashedElement*>(&node)) dumpAttributes(*hashed, out);
  out += "\n";

  for (const std::wstring& name : names) {
    const wchar_t* n = name.c_str();
    std::string line;
    const std::wstring& a1 = node.getAttribute(n);
    const std::wstring& a2 = node.getAttribute(name);
    // Compares addresses, not contents: both overloads must return a reference to the same string,
    // even for a name the node lacks.
    if (&a1 != &a2) line += " !attribute-forms-differ";
    if (!a1.empty()) line += " attr=" + narrow(a1);
    Engine::XmlNodeList list(1);  // one element already there: appending must keep it
    const uint32_t got = node.getChildren(n, list);
    if (got != node.countChildren(n) || list.size() != got + 1) line += " !getChildren-count";
    Engine::XmlNodePtr first;
    const bool has = node.getChild(n, first);
    // Slot 0 of list holds the empty handle put there above, so the first match is list[1].
    // getChild must give that very node, or leave first empty when nothing matches.
    if (has != (got > 0) || (has && first != list[1]) || (!has && first)) line += " !getChild";
    if (got > 0) {
      line += " children=" + std::to_string(got);
      // Numbers start at 7 and strings at "x", so a getter that answers true without writing shows
      // up in the typed= part.
      bool b = true;
      Engine::cColor c;
      std::pair<int, int> p(7, 7);
      Engine::cVector2 v(7, 7);
      long long ll = 7;
      double d = 7;
      float f = 7;
      unsigned long ul = 7;
      long l = 7;
      int i = 7;
      std::wstring ws = L"x";
      std::string s = "x";
      // The chain stops at the first getter that answers false, and the later ones never run: if
      // getFloat fails, ul, l and i still print as 7.
      const bool all = node.getBool(n, b) && node.getColor(n, c) && node.getIntPair(n, p) && node.getVector2(n, v) &&
                       node.getInt64(n, ll) && node.getDouble(n, d) && node.getFloat(n, f) && node.getULong(n, ul) &&
                       node.getLong(n, l) && node.getInt(n, i) && node.getWString(n, ws) && node.getString(n, s);
      if (!all) line += " !typed-getter-false";
      line += " typed=" + std::to_string(b) + ";" + colour(c) + ";" + std::to_string(p.first) + "," +
              std::to_string(p.second) + ";" + number(v.x) + "," + number(v.y) + ";" + std::to_string(ll) + ";" +
              number(d) + ";" + number(f) + ";" + std::to_string(ul) + ";" + std::to_string(l) + ";" +
              std::to_string(i) + ";" + narrow(ws) + ";" + s;
      if (ws != first->asWString()) line += " !getWString";
    } else {
      // Without a matching child the getter must answer false and leave the caller's value alone.
      int untouched = 7;
      if (node.getInt(n, untouched) || untouched != 7) line += " !typed-getter-without-child";
    }
    // Unlike getChildren, findAll is expected to return the size of the whole list, including what
    // was there before. With three matches total is 5 and the dump says findAll=3, whereas
    // getChildren would return 3 for a list of 4.
    Engine::XmlNodeList found(2);
    const uint32_t total = node.findAll(n, found);
    if (total != found.size()) line += " !findAll-result";
    if (total > 2) line += " findAll=" + std::to_string(total - 2);
    if (!line.empty()) out += indent + " [" + narrow(name) + "]" + line + "\n";
  }

  Engine::XmlNodeList all;
  if (node.getChildren(all) != node.getChildCount() || all.size() != node.getChildCount()) out += "!getChildren-all\n";
  for (uint32_t i = 0; i < node.getChildCount(); ++i) {
    Engine::XmlNodePtr child;
    // The name is printed as getChildAt leaves it, so a child whose name is not supplied shows
    // "<untouched>" in the dump.
    std::wstring name = L"<untouched>";
    if (!node.getChildAt(i, child, &name) || child != all[i]) out += "!getChildAt\n";
    out += indent + " child " + std::to_string(i) + " " + narrow(name) + "\n";
    dumpInto(*child, names, out, depth + 1);
  }
  // Starts as a real child when there is one, so the check shows that a position past the end
  // clears the handle, while the name must stay as it was.
  Engine::XmlNodePtr past(all.empty() ? Engine::XmlNodePtr() : all.front());
  std::wstring untouched = L"<untouched>";
  if (node.getChildAt(node.getChildCount(), past, &untouched) || past || untouched != L"<untouched>")
    out += "!getChildAt-past-end\n";
}

} // namespace

// Shifting gives the same bytes on a host of either byte order: 0x01020304 is written as 04 03 02
// 01.
void putU32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The count is in UTF-16 units, not bytes or characters, and no terminator follows: "hi" gives 2
// and then four bytes, and a character outside the basic plane counts as 2.
void putText(std::string& out, const std::wstring& text) {
  const std::string units = host::wideToUtf16le(text);
  putU32(out, static_cast<uint32_t>(units.size() / 2));
  out += units;
}

// Element and attribute names go out unescaped, so they must already be valid XML names.
std::wstring toXml(const DocNode& node) {
  std::wstring out = L"<" + node.name;
  for (const auto& a : node.attributes) out += L" " + a.first + L"=\"" + escape(a.second) + L"\"";
  if (node.text.empty() && node.children.empty()) return out + L"/>";
  out += L">" + escape(node.text);
  for (const auto& child : node.children) out += toXml(child);
  return out + L"</" + node.name + L">";
}

std::string toBinary(const DocNode& root, bool hashed) {
  std::string out(">");
  putNode(out, root, hashed);
  return out;
}

std::string dumpNode(const Engine::cXmlNode& node, const std::vector<std::wstring>& names) {
  std::string out;
  dumpInto(node, names, out, 0);
  return out;
}

// "absent" is added so that dumps also cover a name without matches; this holds as long as the
// tree does not use that name itself.
std::vector<std::wstring> namesOf(const DocNode& root) {
  std::set<std::wstring> names;
  collectNames(root, names);
  names.insert(L"absent");
  return std::vector<std::wstring>(names.begin(), names.end());
}

} // namespace test
