// Building documents from XML (UTF-8, UTF-16) and from the binary form: equal
// trees from every form, element matching, texts, errors and the load buffers.
#include "engine/core/XmlLoader.h"

#include <cstring>
#include <functional>
#include <stdexcept>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "engine/core/FileSystem.h"
#include "engine/core/Stream.h"
#include "engine/core/String.h"
#include "engine/core/XmlElement.h"
#include "engine/core/XmlHashedElement.h"
#include "engine/platform/DataFileRefusal.h"
#include "engine/platform/LastError.h"
#include "engine/platform/ResourceManager.h"
#include "host/Utf.h"
#include "support/DocumentTree.h"
#include "support/ScopedDataHome.h"
#include "support/TempDir.h"
#include "support/ZipWriter.h"

namespace {

using Engine::cXmlElement;
using Engine::cXmlHashedElement;
using Engine::XmlNodeList;
using Engine::XmlNodePtr;

// A stream over bytes in memory; hooks let a test fail or nest inside a read.
class MemoryStream : public Engine::cStream {
public:
  explicit MemoryStream(std::string bytes) : bytes_(std::move(bytes)) {}
  // A test can make the stream claim a size that differs from its bytes. A negative value means
  // the true size is reported.
  long size() override { return static_cast<long>(reportedSize_ >= 0 ? reportedSize_ : (long)bytes_.size()); }
  long seek(long offset, int origin) override {
    // The origin counts as in fseek: 0 from the start, 1 from the current position, 2 from the
    // end.
    pos_ = static_cast<size_t>(origin == 2 ? (long)bytes_.size() + offset : origin == 1 ? (long)pos_ + offset : offset);
    return static_cast<long>(pos_);
  }
  int read(void* buffer, unsigned count) override {
    // Runs before a byte is copied, so a throwing hook leaves the position unchanged, and a nested
    // load takes place while the outer read is still open.
    if (onRead) onRead();
    // The smallest of three limits: the bytes asked for, the chunk limit and the bytes left. With
    // a limit of 3, ten bytes arrive as 3, 3, 3 and 1, and after that the answer is 0.
    const size_t n = std::min<size_t>(count, std::min(maxChunk_, bytes_.size() - pos_));
    std::memcpy(buffer, bytes_.data() + pos_, n);
    pos_ += n;
    return static_cast<int>(n);
  }
  int write(const void*, unsigned) override { return 0; }
  void close() override {}

  std::function<void()> onRead;
  // Negative means not set.
  long reportedSize_ = -1;
  // The largest size_t, so by default reads are not cut into pieces.
  size_t maxChunk_ = static_cast<size_t>(-1);

private:
  std::string bytes_;
  size_t pos_ = 0;
};

std::string loaderUtf8(const std::wstring& text) { return host::wideToUtf8(text); }

std::string utf16be(const std::wstring& text) {
  // The byte-order mark is included and is swapped along with the text, so it comes out in
  // big-endian order too.
  std::string bytes = host::wideToUtf16le(text, true);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
  return bytes;
}

// Tab-indented XML with line breaks between elements, as editors write it.
std::wstring indentedXml(const test::DocNode& node, int depth = 0) {
  // Tabs and line breaks are dropped by the loader where spaces are kept, so this indentation
  // leaves the tree equal to the one from compact XML.
  const std::wstring tabs(static_cast<size_t>(depth), L'\t');
  std::wstring out = tabs + L"<" + node.name;
  for (const auto& a : node.attributes) {
    std::wstring value;
    // Characters are replaced one at a time, so the & of an entity just written is not escaped
    // again. The double quote needs it too, because values are written between double quotes.
    for (wchar_t ch : a.second) value += ch == L'&' ? L"&amp;" : ch == L'<' ? L"&lt;" : ch == L'"' ? L"&quot;" : std::wstring(1, ch);
    out += L" " + a.first + L"=\"" + value + L"\"";
  }
  // A node without text and children is closed in its own tag, so nothing is written between a
  // start and an end tag for it.
  if (node.text.empty() && node.children.empty()) return out + L"/>\r\n";
  out += L">";
  std::wstring text;
  // Quotes may stand as they are in text, so two characters are enough here.
  for (wchar_t ch : node.text) text += ch == L'&' ? L"&amp;" : ch == L'<' ? L"&lt;" : std::wstring(1, ch);
  out += text;
  if (!node.children.empty()) {
    out += L"\r\n";
    // One more tab for each level. The closing tag after the loop goes back to this node's own
    // depth.
    for (const auto& child : node.children) out += indentedXml(child, depth + 1);
    out += tabs;
  }
  return out + L"</" + node.name + L">\r\n";
}

test::DocNode leaf(const std::wstring& name, const std::wstring& text, std::vector<std::pair<std::wstring, std::wstring>> attributes = {}) {
  return test::DocNode{name, std::move(attributes), text, {}};
}

// A layout-like document touching every value kind, non-ASCII names, texts with
// characters beyond U+FFFF, repeated names and nesting. (Expat follows the older
// XML name rules: names beyond U+FFFF or in the private-use area are not well-formed.)
test::DocNode sampleDocument() {
  test::DocNode group{L"Group", {{L"name", L"outer"}}, L"", {}};
  group.children.push_back(leaf(L"Item", L"", {{L"a", L"1"}}));
  // Holds double and trailing spaces in the text, and in the value the three characters that
  // indentedXml escapes.
  group.children.push_back(leaf(L"Item", L"  two  spaces ", {{L"a", L"2"}, {L"b", L"x<y & \"z\""}}));
  // A Group inside a Group, so a search by name has to keep the levels apart.
  test::DocNode inner{L"Group", {{L"name", L"inner"}}, L"", {leaf(L"Item", L"deep", {{L"a", L"3"}})}};
  group.children.push_back(inner);

  test::DocNode root{L"Layout", {{L"version", L"3"}, {L"title", L"Z\u00fcrich \U0001F600 & co"}, {L"empty", L""}}, L"", {}};
  root.children.push_back(leaf(L"Button", L"", {{L"x", L"10"}, {L"y", L"20"}, {L"text", L"OK"}}));
  root.children.push_back(leaf(L"Button", L"", {{L"x", L"90"}, {L"text", L"Cancel"}}));
  root.children.push_back(leaf(L"speed", L"2.5"));
  root.children.push_back(leaf(L"color", L"80FF8000"));
  root.children.push_back(leaf(L"pos", L"3 4"));
  root.children.push_back(leaf(L"flag", L"1"));
  // Too large for a 32-bit integer, whether signed or unsigned.
  root.children.push_back(leaf(L"big", L"-9000000000"));
  root.children.push_back(leaf(L"hex", L"0x1F"));
  root.children.push_back(leaf(L"empty", L""));
  root.children.push_back(leaf(L"\u00dcml\u00e4ut", L"\u0436\u0443\u043a \U0001F600"));
  // The group is copied in, so it has to be complete by now. A later change to the variable would
  // not reach the document.
  root.children.push_back(group);
  return root;
}

// The list of names is passed along because a hash-keyed node cannot tell the names it holds. The
// dump has to ask for each of them.
template <class Element>
std::string dumpOf(const std::string& bytes, const std::vector<std::wstring>& names) {
  auto document = boost::make_shared<Element>();
  std::string error;
  EXPECT_TRUE(Engine::buildDocument(*document, bytes.data(), bytes.size(), error)) << error;
  return test::dumpNode(*document, names);
}

template <class Element>
void expectAllFormsEqual(bool hashed) {
  const test::DocNode root = sampleDocument();
  const auto names = test::namesOf(root);
  const std::wstring xml = test::toXml(root);
  // The declaration has to agree with the bytes that carry it, so the UTF-8 forms do without it or
  // use one of their own.
  const std::wstring declared16 = L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n" + xml;
  const std::string binary = test::toBinary(root, hashed);
  // The binary form serves as the yardstick. Each text form is compared with its dump, so a
  // difference points to the reading of that form.
  const std::string expected = dumpOf<Element>(binary, names);

  const struct {
    const char* name;
    std::string bytes;
  } forms[] = {
      {"UTF-8", loaderUtf8(xml)},
      {"UTF-8 with BOM and declaration", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + loaderUtf8(xml)},
      {"UTF-8 indented with tabs and CRLF", loaderUtf8(indentedXml(root))},
      {"UTF-16LE with BOM", host::wideToUtf16le(xml, true)},
      {"UTF-16LE declared, no BOM", host::wideToUtf16le(declared16)},
      {"UTF-16BE with BOM", utf16be(declared16)},
      {"UTF-16LE indented", host::wideToUtf16le(indentedXml(root), true)},
  };
  for (const auto& form : forms) {
    SCOPED_TRACE(form.name);
    EXPECT_EQ(dumpOf<Element>(form.bytes, names), expected);
  }
  // The dump really covers the content, not just empty nodes.
  EXPECT_NE(expected.find("attr=Z\xC3\xBCrich \xF0\x9F\x98\x80 & co"), std::string::npos) << expected;
  // Shows that typed reads gave values. If they had failed alike for all the forms, the dumps
  // would be equal and prove little.
  EXPECT_NE(expected.find("typed=1;"), std::string::npos);
  EXPECT_NE(expected.find("text=  two  spaces "), std::string::npos);
}

TEST(XmlLoader, EveryFileFormGivesTheSameNameKeyedTree) { expectAllFormsEqual<cXmlElement>(false); }

TEST(XmlLoader, EveryFileFormGivesTheSameHashKeyedTree) { expectAllFormsEqual<cXmlHashedElement>(true); }

// Summary of the children called name: "attributes i, x, y; text" of each.
std::string childrenSummary(const Engine::cXmlNode& node, const wchar_t* name) {
  XmlNodeList list;
  // Asks by name, so it works for both kinds of node and shows the children in the order the node
  // keeps them.
  node.getChildren(name, list);
  std::string out;
  for (const auto& child : list) {
    out += "[";
    // Only attributes with a value are printed, each followed by a space, so an item with i='1'
    // gives "[i=1 ]". A missing attribute and an empty one look alike here.
    for (const wchar_t* a : {L"i", L"x", L"y"})
      if (!child->getAttribute(a).empty()) out += loaderUtf8(a) + "=" + loaderUtf8(child->getAttribute(a)) + " ";
    out += loaderUtf8(child->asWString()) + "]";
  }
  return out;
}

TEST(XmlLoader, ElementsMatchExistingNodesByRunOrByCount) {
  // A name-keyed build counts within a run of equal names and starts over after another element.
  // In the third case the third item therefore meets the first node and turns i=1 into i=3, and
  // the fourth adds x=4 to the second. A hash-keyed build goes on counting through the whole
  // parent, so the same items become the third and fourth node.
  const struct {
    const char* name;
    const char* xml;
    const wchar_t* child;
    // The two kinds need separate expectations, as they agree only where no other element
    // interrupts the run.
    const char* named;
    const char* hashed;
  } cases[] = {
      {"three in a row stay three", "<r><item i='1'/><item i='2'/><item i='3'/></r>", L"item", "[i=1 ][i=2 ][i=3 ]",
       "[i=1 ][i=2 ][i=3 ]"},
      {"a new run matches from the first", "<r><item x='1'/><other/><item y='2'/></r>", L"item", "[x=1 y=2 ]",
       "[x=1 ][y=2 ]"},
      {"second run of two merges pairwise", "<r><item i='1'/><item i='2'/><other/><item i='3'/><item x='4'/></r>",
       L"item", "[i=3 ][i=2 x=4 ]", "[i=1 ][i=2 ][i=3 ][x=4 ]"},
      {"texts of matched elements are appended", "<r><a>foo</a><c/><a>bar</a></r>", L"a", "[foobar]", "[foo][bar]"},
      {"a longer second run adds nodes", "<r><item i='1'/><other/><item x='2'/><item x='3'/></r>", L"item",
       "[i=1 x=2 ][x=3 ]", "[i=1 ][x=2 ][x=3 ]"},
      {"the root element is the document", "<r i='1'><item/></r>", L"item", "[]", "[]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    cXmlElement named;
    ASSERT_TRUE(Engine::buildDocument(named, c.xml, std::strlen(c.xml), error)) << error;
    EXPECT_EQ(childrenSummary(named, c.child), c.named);
    cXmlHashedElement hashed;
    ASSERT_TRUE(Engine::buildDocument(hashed, c.xml, std::strlen(c.xml), error)) << error;
    EXPECT_EQ(childrenSummary(hashed, c.child), c.hashed);
  }
}

TEST(XmlLoader, MatchedElementsMergeTheirChildrenToo) {
  // The c between them ends the run, so the second a meets the first node again. Inside it b is
  // matched as well and gains y, while d is new, which gives a two children.
  const std::string xml = "<r><a><b x='1'/></a><c/><a><b y='2'/><d/></a></r>";
  std::string error;
  cXmlElement doc;
  ASSERT_TRUE(Engine::buildDocument(doc, xml.data(), xml.size(), error)) << error;
  XmlNodePtr a, b;
  ASSERT_EQ(doc.countChildren(L"a"), 1u);
  ASSERT_TRUE(doc.getChild(L"a", a));
  EXPECT_EQ(a->getChildCount(), 2u);
  ASSERT_TRUE(a->getChild(L"b", b));
  EXPECT_EQ(b->getAttribute(L"x"), L"1");
  EXPECT_EQ(b->getAttribute(L"y"), L"2");

  cXmlHashedElement hashed;
  ASSERT_TRUE(Engine::buildDocument(hashed, xml.data(), xml.size(), error)) << error;
  // The hash-keyed build does not start over after c, so the second a stays a node of its own.
  EXPECT_EQ(hashed.countChildren(L"a"), 2u);
}

TEST(XmlLoader, TextsKeepSpacesAndLoseLeadingTabsAndLineBreaks) {
  // In c each line break goes, and so does the tab that leads the second line, but the two spaces
  // before three are kept: onetwo, two spaces, three.
  const std::string xml = "<r>\n\t<a>  x y</a>\n\t<b>\tz</b>\n\t<c>one\n\ttwo\n  three</c><d>&#9;tab&amp;</d></r>";
  std::string error;
  cXmlElement doc;
  ASSERT_TRUE(Engine::buildDocument(doc, xml.data(), xml.size(), error)) << error;
  std::wstring text;
  // The root has nothing but line breaks and tabs between its children, so no text is left.
  EXPECT_EQ(doc.asWString(), L"");
  ASSERT_TRUE(doc.getWString(L"a", text));
  EXPECT_EQ(text, L"  x y");
  ASSERT_TRUE(doc.getWString(L"b", text));
  EXPECT_EQ(text, L"z");
  ASSERT_TRUE(doc.getWString(L"c", text));
  EXPECT_EQ(text, L"onetwo  three");
  // A character reference arrives as a piece of its own, so a TAB made that way goes too.
  ASSERT_TRUE(doc.getWString(L"d", text));
  EXPECT_EQ(text, L"tab&");
}

TEST(XmlLoader, BadXmlFailsWithTheParserReasonAndPosition) {
  // Lines count from 1 and characters from 0. In the first case the second line is two spaces, b
  // in three characters, then the slash of the end tag at 6 and its name at 7, which is the
  // position reported.
  const struct {
    const char* name;
    std::string bytes;
    const char* error;
  } cases[] = {
      {"mismatched tag", "<a>\n  <b></a>", "mismatched tag line 2 char 7"},
      {"cut off inside an element", "<a><b x='1'", "unclosed token line 1 char 3"},
      {"cut off before the end tag", "<a><b/>", "no element found line 1 char 7"},
      {"not XML at all", "hello", "syntax error line 1 char 0"},
      {"two root elements", "<a/><b/>", "junk after document element line 1 char 4"},
      {"byte-order mark only", "\xFF\xFE", "no element found line 1 char 1"},
      {"empty", "", "The file is empty."},
      {"external entity is not loaded", "<!DOCTYPE a [<!ENTITY e SYSTEM 'file:///etc/passwd'>]><a>&e;</a>", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    cXmlElement doc;
    const bool ok = Engine::buildDocument(doc, c.bytes.data(), c.bytes.size(), error);
    // An expectation without text marks the case that has to load. The others must fail with
    // exactly the text given.
    if (*c.error == '\0') {
      // Expat's default: an external entity is reported to nobody and left out.
      EXPECT_TRUE(ok) << error;
      EXPECT_EQ(doc.asWString(), L"");
    } else {
      EXPECT_FALSE(ok);
      EXPECT_EQ(error, c.error);
    }
  }
}

std::string nestedXml(int depth) {
  std::string xml;
  // The root element counts as the first level, so a depth of 256 means 256 opening tags in all.
  for (int i = 0; i < depth; ++i) xml += "<e>";
  for (int i = 0; i < depth; ++i) xml += "</e>";
  return xml;
}

std::string nestedBinary(int depth, bool hashed) {
  test::DocNode root{L"e", {}, L"", {}};
  test::DocNode* node = &root;
  // Starts at 1 because the root is already there. The pointer to the last child stays valid, as
  // the list holding it does not grow again once the loop has gone a level down.
  for (int i = 1; i < depth; ++i) {
    node->children.push_back(test::DocNode{L"e", {}, L"", {}});
    node = &node->children.back();
  }
  return test::toBinary(root, hashed);
}

TEST(XmlLoader, NestingIsCappedAt256Levels) {
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "XML");
    std::string error;
    // 256 is the last depth allowed and 257 the first refused, for both forms, so the limit is
    // tested on either side.
    const std::string ok = binary ? nestedBinary(256, false) : nestedXml(256);
    cXmlElement deep;
    EXPECT_TRUE(Engine::buildDocument(deep, ok.data(), ok.size(), error)) << error;
    const std::string tooDeep = binary ? nestedBinary(257, false) : nestedXml(257);
    cXmlElement deeper;
    EXPECT_FALSE(Engine::buildDocument(deeper, tooDeep.data(), tooDeep.size(), error));
    EXPECT_NE(error.find("deeper than 256 levels"), std::string::npos) << error;
  }
}

TEST(XmlLoader, BinaryFormMatchesItsWrittenExamples) {
  std::string error;
  // Root with the attribute a = 1: 25 bytes name-keyed, 23 with the name hash.
  const std::string named("\x3E\x01\0\0\0\x01\0\0\0\x61\0\x01\0\0\0\x31\0\0\0\0\0\0\0\0\0", 25);
  cXmlElement doc;
  ASSERT_TRUE(Engine::buildDocument(doc, named.data(), named.size(), error)) << error;
  EXPECT_EQ(doc.getAttribute(L"a"), L"1");
  EXPECT_EQ(doc.getAttributeCount(), 1u);
  // Name-keyed, the record takes 1 byte for the mark, 4 for the attribute count, 6 for the name
  // with its length, 6 for the value with its length, 4 for the child count and 4 for the text
  // length: 25. The hash puts 4 bytes in place of the 6 for the name, which gives 23.
  const std::string hashed("\x3E\x01\0\0\0\x1A\x7A\x37\x9E\x01\0\0\0\x31\0\0\0\0\0\0\0\0\0", 23);
  cXmlHashedElement hdoc;
  ASSERT_TRUE(Engine::buildDocument(hdoc, hashed.data(), hashed.size(), error)) << error;
  EXPECT_EQ(hdoc.getAttribute(L"a"), L"1");

  // '>' and three zero counts: an empty document; bytes after the record are not read.
  const std::string empty = std::string(">") + std::string(12, '\0') + "trailing <junk>";
  cXmlElement nothing;
  ASSERT_TRUE(Engine::buildDocument(nothing, empty.data(), empty.size(), error)) << error;
  EXPECT_EQ(nothing.getAttributeCount(), 0u);
  EXPECT_EQ(nothing.getChildCount(), 0u);
  EXPECT_EQ(nothing.asWString(), L"");
}

TEST(XmlLoader, BinaryRepeatedAttributeKeepsTheFirstValueAndChildrenKeepFileOrder) {
  // A record is the mark, the attribute count with name and value pairs, the child count with the
  // children, and last the node's own text. Children are written the same way, but start with
  // their name in place of the mark.
  std::string bytes(">");
  test::putU32(bytes, 2);
  test::putText(bytes, L"k");
  test::putText(bytes, L"first");
  test::putText(bytes, L"k");
  test::putText(bytes, L"second");
  test::putU32(bytes, 3);
  for (const wchar_t* text : {L"one", L"two", L"three"}) {
    test::putText(bytes, L"c");
    // No attributes and no children, so the text follows at once.
    test::putU32(bytes, 0);
    test::putU32(bytes, 0);
    test::putText(bytes, text);
  }
  // The text of the root, which is written after its children. It is ordinary content here and
  // starts no copying.
  test::putText(bytes, L"copy");
  std::string error;
  cXmlElement doc;
  ASSERT_TRUE(Engine::buildDocument(doc, bytes.data(), bytes.size(), error)) << error;
  // XML merging works the other way round, where a later element's value replaces the earlier one
  // on a matched node.
  EXPECT_EQ(doc.getAttribute(L"k"), L"first");
  EXPECT_EQ(childrenSummary(doc, L"c"), "[one][two][three]");
  EXPECT_EQ(doc.asWString(), L"copy");
}

TEST(XmlLoader, BinaryChildrenOutOfNameOrderAreOrderedByNameKeepingFileOrderWithinOne) {
  std::string bytes(">");
  test::putU32(bytes, 0);
  // The texts of the three c children tell their order in the file, which a sort by name alone
  // would not have to keep.
  const std::pair<const wchar_t*, const wchar_t*> children[] = {
      {L"c", L"one"}, {L"b", L"x"}, {L"c", L"two"}, {L"a", L"y"}, {L"c", L"three"}};
  test::putU32(bytes, 5);
  for (const auto& child : children) {
    test::putText(bytes, child.first);
    test::putU32(bytes, 0);
    test::putU32(bytes, 0);
    test::putText(bytes, child.second);
  }
  test::putText(bytes, L"");
  std::string error;
  cXmlElement doc;
  ASSERT_TRUE(Engine::buildDocument(doc, bytes.data(), bytes.size(), error)) << error;
  std::wstring order;
  XmlNodePtr child;
  std::wstring name;
  // Joins name and text in the order the document gives them, so one comparison covers both the
  // sorting and the order within a name.
  for (uint32_t i = 0; doc.getChildAt(i, child, &name); ++i) order += name + L":" + child->asWString() + L" ";
  EXPECT_EQ(order, L"a:y b:x c:one c:two c:three ");
}

TEST(XmlLoader, LongBinaryListsAreOrderedByNameKeepingTheFirstOfARepeatedAttribute) {
  // Past the handful a node usually holds: 70 children of two alternating names,
  // 20 attributes in falling order with one name given twice.
  std::string bytes(">");
  // Twenty different names and one repeat.
  test::putU32(bytes, 21);
  for (int i = 19; i >= 0; --i) {
    // With 100 added the numbers all have three digits, so name order equals number order. Without
    // it a10 would sort before a2.
    test::putText(bytes, L"a" + std::to_wstring(100 + i));
    test::putText(bytes, std::to_wstring(i));
    // The loop counts down, so a105 was written at i = 5 with the value 5. The value given here
    // must lose.
    if (i == 0) {  // after its first value
      test::putText(bytes, L"a105");
      test::putText(bytes, L"later");
    }
  }
  test::putU32(bytes, 70);
  for (int i = 0; i < 70; ++i) {
    // Odd numbers go to a and even ones to b, so neighbours in the file always have different
    // names and the sort has real work to do.
    test::putText(bytes, i % 2 ? L"a" : L"b");
    test::putU32(bytes, 0);
    test::putU32(bytes, 0);
    test::putText(bytes, std::to_wstring(i));
  }
  test::putText(bytes, L"");
  std::string error;
  cXmlElement doc;
  ASSERT_TRUE(Engine::buildDocument(doc, bytes.data(), bytes.size(), error)) << error;
  std::wstring expected;
  // The a children come first with 1, 3, 5 and so on, then the b children with 0, 2, 4, each group
  // in file order.
  for (int i = 1; i < 70; i += 2) expected += L"a:" + std::to_wstring(i) + L" ";
  for (int i = 0; i < 70; i += 2) expected += L"b:" + std::to_wstring(i) + L" ";
  std::wstring order;
  XmlNodePtr child;
  std::wstring name;
  for (uint32_t i = 0; doc.getChildAt(i, child, &name); ++i) order += name + L":" + child->asWString() + L" ";
  EXPECT_EQ(order, expected);
  // 20 and not 21: the repeated name was dropped.
  ASSERT_EQ(doc.getAttributeCount(), 20u);
  for (uint32_t i = 0; i < 20; ++i) {
    // The call gives a pointer to an iterator, hence the two stars. The entry is used up before
    // the next call, which may move that iterator.
    const auto& attribute = **doc.getAttributeAt(i);
    EXPECT_EQ(std::wstring(attribute.first), L"a" + std::to_wstring(100 + i));
    EXPECT_EQ(std::wstring(attribute.second), std::to_wstring(i));
  }
}

// Children taken from a document answer every query alike after the document is
// gone: a node keeps what it needs of its tree.
template <class Element>
void expectChildrenOutliveTheirDocument(bool hashed) {
  const test::DocNode root = sampleDocument();
  const auto names = test::namesOf(root);
  // Text and binary are read by different code, so both are tried.
  const std::string forms[] = {loaderUtf8(test::toXml(root)), test::toBinary(root, hashed)};
  for (const std::string& bytes : forms) {
    // The first byte tells the forms apart: < for XML and > for binary.
    SCOPED_TRACE(bytes.substr(0, 1));
    auto document = boost::make_shared<Element>();
    std::string error;
    ASSERT_TRUE(Engine::buildDocument(*document, bytes.data(), bytes.size(), error)) << error;
    XmlNodeList children;
    // Also makes sure that there is a last child to copy below.
    ASSERT_GT(document->getChildren(children), 0u);
    std::vector<std::string> before;
    // Taken while the document is still alive, as the yardstick for the dumps after its end.
    for (const auto& child : children) before.push_back(test::dumpNode(*child, names));
    // The children of a document are of its own kind, which makes the static cast valid. The copy
    // has to last without the node it was made from.
    const Element copy(*static_cast<const Element*>(children.back().get()));
    const std::string copyBefore = test::dumpNode(copy, names);
    // This was the only pointer to the document, so it is destroyed here while its children are
    // still held.
    document.reset();
    for (size_t i = 0; i < children.size(); ++i) EXPECT_EQ(test::dumpNode(*children[i], names), before[i]) << i;
    children.clear();  // the copy alone now
    EXPECT_EQ(test::dumpNode(copy, names), copyBefore);
  }
}

TEST(XmlLoader, NameKeyedChildrenOutliveTheirDocument) { expectChildrenOutliveTheirDocument<cXmlElement>(false); }

TEST(XmlLoader, HashKeyedChildrenOutliveTheirDocument) { expectChildrenOutliveTheirDocument<cXmlHashedElement>(true); }

TEST(XmlLoader, EveryCutOfABinaryFileFailsCleanly) {
  for (bool hashed : {false, true}) {
    SCOPED_TRACE(hashed ? "hash-keyed" : "name-keyed");
    const std::string whole = test::toBinary(sampleDocument(), hashed);
    // Length 0 is left out because an empty input has an error text of its own, and the full
    // length is left out because it loads.
    for (size_t size = 1; size < whole.size(); ++size) {
      std::string error;
      // A copy of exactly size bytes, so any read past it is seen by the sanitizers.
      std::unique_ptr<char[]> cut(new char[size]);
      std::memcpy(cut.get(), whole.data(), size);
      cXmlElement named;
      cXmlHashedElement hashedDoc;
      // Only the document of the kind the bytes were written for is filled. Both are made anew for
      // each cut, so nothing is left from the one before.
      const bool ok = hashed ? Engine::buildDocument(hashedDoc, cut.get(), size, error)
                             : Engine::buildDocument(named, cut.get(), size, error);
      ASSERT_FALSE(ok) << "size " << size;
      ASSERT_NE(error.find("Binary document is cut short or damaged at byte"), std::string::npos) << error;
    }
  }
}

TEST(XmlLoader, BinaryCountsBeyondTheFileFailWithoutAllocating) {
  // Each count promises far more than follows it. The child count, for one, claims 2147483647
  // children with 20 bytes left. The lengths passed to the strings are needed because of the zero
  // bytes inside.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"attribute count", std::string(">\xFF\xFF\xFF\xFF", 5) + std::string(20, '\0')},
      {"child count", std::string(">\0\0\0\0\xFF\xFF\xFF\x7F", 9) + std::string(20, '\0')},
      {"text length", std::string(">\0\0\0\0\0\0\0\0\xFF\xFF\xFF\xFF", 13) + "ab"},
      {"name length", std::string(">\x01\0\0\0\xF0\xFF\xFF\xFF", 9) + std::string(8, '\0')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    cXmlElement doc;
    EXPECT_FALSE(Engine::buildDocument(doc, c.bytes.data(), c.bytes.size(), error));
    EXPECT_NE(error.find("cut short or damaged"), std::string::npos) << error;
  }
}

TEST(XmlLoader, StreamLoadFailsOnEmptyAndShortFiles) {
  std::string error;
  cXmlElement doc;
  MemoryStream empty("");
  EXPECT_FALSE(Engine::loadDocument(doc, empty, error));
  EXPECT_EQ(error, "The file is empty.");

  MemoryStream shortRead("<a/>");
  // The stream promises ten bytes but holds four, so the load must stop at the end of the data and
  // report both numbers.
  shortRead.reportedSize_ = 10;
  EXPECT_FALSE(Engine::loadDocument(doc, shortRead, error));
  EXPECT_EQ(error, "Only 4 of 10 bytes could be read.");

  MemoryStream chunked("<a x='1'/>");
  chunked.maxChunk_ = 3;  // reads that deliver less than asked are continued
  EXPECT_TRUE(Engine::loadDocument(doc, chunked, error)) << error;
  EXPECT_EQ(doc.getAttribute(L"x"), L"1");
}

TEST(XmlLoader, LargeFileGrowsTheLoadBufferWhichKeepsItsSize) {
  // More than a mebibyte of items. Each is 22 bytes long and the root's two tags take 7 together,
  // which gives the child count checked below.
  std::string xml = "<r>";
  while (xml.size() < 1100000) xml += "<item a='0123456789'/>";
  xml += "</r>";
  MemoryStream stream(xml);
  std::string error;
  cXmlHashedElement doc;
  ASSERT_TRUE(Engine::loadDocument(doc, stream, error)) << error;
  EXPECT_EQ(doc.countChildren(L"item"), (xml.size() - 7) / 22);
  // Each kind of document has a load buffer of its own, so the hash-keyed one is asked for here.
  const auto buffer = Engine::documentLoadBuffer(Engine::eResourceHashedXml);
  EXPECT_GE(buffer.size, xml.size());
  EXPECT_FALSE(buffer.inUse);

  MemoryStream small("<r/>");
  cXmlHashedElement again;
  ASSERT_TRUE(Engine::loadDocument(again, small, error)) << error;
  // The buffer is compared with its size after the large file, so a small load must not shrink it.
  EXPECT_EQ(Engine::documentLoadBuffer(Engine::eResourceHashedXml).size, buffer.size);
}

TEST(XmlLoader, ExceptionDuringLoadGivesTheBufferBack) {
  MemoryStream failing("<a/>");
  failing.onRead = [] { throw std::runtime_error("device gone"); };
  cXmlElement doc;
  std::string error;
  // The exception has to come through unchanged and not be turned into an error text.
  EXPECT_THROW(Engine::loadDocument(doc, failing, error), std::runtime_error);
  // If the mark stayed set, later loads of this kind would find the buffer taken.
  EXPECT_FALSE(Engine::documentLoadBuffer(Engine::eResourceXml).inUse);
}

TEST(XmlLoader, LoadInsideALoadUsesABufferOfItsOwn) {
  MemoryStream inner("<inner v='2'/>");
  cXmlElement innerDoc;
  bool innerOk = false;
  bool sharedHeldByOuter = false;
  MemoryStream outer("<outer v='1'/>");
  bool nested = false;
  outer.onRead = [&] {
    // The hook runs at each read of the outer stream. The flag lets only the first one start the
    // inner load.
    if (nested) return;
    nested = true;
    // Asked from within the outer read, so it tells whether the outer load holds the shared buffer
    // at the moment the inner one begins.
    sharedHeldByOuter = Engine::documentLoadBuffer(Engine::eResourceXml).inUse;
    std::string innerError;
    // Both documents are name-keyed and would share one buffer. Filling it here would overwrite
    // what the outer load is reading.
    innerOk = Engine::loadDocument(innerDoc, inner, innerError);
  };
  cXmlElement outerDoc;
  std::string error;
  ASSERT_TRUE(Engine::loadDocument(outerDoc, outer, error)) << error;
  EXPECT_TRUE(sharedHeldByOuter);
  EXPECT_TRUE(innerOk);
  // Each document must show its own value. A buffer used by both would let one content turn up in
  // the other.
  EXPECT_EQ(outerDoc.getAttribute(L"v"), L"1");
  EXPECT_EQ(innerDoc.getAttribute(L"v"), L"2");
  EXPECT_FALSE(Engine::documentLoadBuffer(Engine::eResourceXml).inUse);
}

// Documents read by path through the file system over a data root made here.
class XmlLoaderFiles : public ::testing::Test {
protected:
  void SetUp() override {
    const std::wstring xml = test::toXml(sampleDocument());
    // Written in mixed case and loaded as ui/layout.xml, so the lookup by path has to disregard
    // case.
    dir_.write("Data/UI/Layout.XML", host::wideToUtf16le(xml, true));
    dir_.write("Data/ui/layout.bin", test::toBinary(sampleDocument(), true));
    dir_.write("Data/atlas/frames.xml", "<frames count='2'/>");
    dir_.write("Data/bad.xml", "<a><b></a>");
    dir_.write("Data/cut.xml", "<a><b x='1'/>");
    dir_.write("Data/empty.xml", "");
    const std::string binary = test::toBinary(sampleDocument(), false);
    // Half of a name-keyed record, so the damage is met in the middle of the tree and not at its
    // first byte.
    dir_.write("Data/cut.bin", binary.substr(0, binary.size() / 2));
    test::writeZip(dir_.file("Data/docs.pack"), {{"packed/doc.xml", "<doc from='pack'/>"}});
    test::writeConstants(dir_.file("Data"));
    // Made last, when the folder, the pack and the constants it reads are in place.
    files_.reset(new Engine::cFileSystem(host::utf8ToWide(dir_.file("Data")), "pack"));
  }

  // The narrow engine string thrown by loading path, which must also be the last-error text.
  template <class Element>
  std::string failure(const std::string& path) {
    // Set to a known wrong text, so a failed load that forgets to store its reason is noticed.
    Engine::lastErrorMessage() = "stale text from before";
    // The game's data is damaged: a restart would meet it again.
    try {
      // The constructor reads the file and throws if that fails, so the variable needs no use
      // afterwards.
      Element document(path);
    } catch (const Engine::cDataFileRefusal& text) {
      EXPECT_EQ(Engine::lastErrorMessage(), text);
      return text;
    } catch (const Engine::cString<std::string>& text) {
      // An engine string that is not a data file refusal is returned with a prefix, which makes
      // the comparison in the caller fail.
      return "(not refused as a data file) " + text;
    }
    return "(loaded)";
  }

  test::ScopedDataHome home_;
  test::TempDir dir_;
  std::unique_ptr<Engine::cFileSystem> files_;
};

TEST_F(XmlLoaderFiles, DocumentsLoadByPathFromFilesAndPacks) {
  const auto names = test::namesOf(sampleDocument());
  cXmlElement fromUtf16("ui/layout.xml");
  EXPECT_EQ(fromUtf16.countChildren(L"Button"), 2u);
  // The same tree from XML and from the binary file, hash-keyed.
  cXmlHashedElement xml("ui/layout.xml");
  cXmlHashedElement binary("ui/layout.bin");
  // The names go along because hash-keyed nodes cannot list them. Equal dumps mean that UTF-16
  // text and binary records led to the same tree.
  EXPECT_EQ(test::dumpNode(xml, names), test::dumpNode(binary, names));

  cXmlElement packed("packed/doc.xml");
  EXPECT_EQ(packed.getAttribute(L"from"), L"pack");
  // The atlas loader's suffix is cut before the file is looked up.
  cXmlHashedElement frames("atlas/frames.xml>xml_atlas");
  EXPECT_EQ(frames.getAttribute(L"count"), L"2");
  // Both buffers must be free again after loads of either kind.
  EXPECT_FALSE(Engine::documentLoadBuffer(Engine::eResourceXml).inUse);
  EXPECT_FALSE(Engine::documentLoadBuffer(Engine::eResourceHashedXml).inUse);
}

TEST_F(XmlLoaderFiles, UnreadableFilesThrowAReasonNamingTheFile) {
  // The positions follow from the files written in SetUp. In bad.xml the name in the end tag
  // stands at 8, and cut.xml is 13 characters long, so its error lies at 13.
  const struct {
    const char* path;
    const char* text;
  } cases[] = {
      {"bad.xml", "mismatched tag line 1 char 8 filename: bad.xml"},
      {"cut.xml", "no element found line 1 char 13 filename: cut.xml"},
      {"empty.xml", "The file is empty. filename: empty.xml"},
      {"cut.bin>xml_atlas", "filename: cut.bin"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string named = failure<cXmlElement>(c.path);
    const std::string hashed = failure<cXmlHashedElement>(c.path);
    // The byte where the damage shows depends on the record, so for binary files only the
    // beginning and the end of the message are compared.
    if (std::string(c.path).find(".bin") != std::string::npos) {
      EXPECT_EQ(named.find("Binary document is cut short or damaged at byte "), 0u) << named;
      EXPECT_EQ(hashed.find("Binary document is cut short or damaged at byte "), 0u) << hashed;
      EXPECT_EQ(named.substr(named.size() - std::strlen(c.text)), c.text);
    } else {
      EXPECT_EQ(named, c.text);
      EXPECT_EQ(hashed, c.text);
    }
  }
  // A failed load leaves nothing behind: the next one works.
  cXmlElement good("ui/layout.xml");
  EXPECT_EQ(good.countChildren(L"Group"), 1u);
}

// Missing from the game's data: refused with the file system's text.
TEST_F(XmlLoaderFiles, MissingFileIsRefusedWithTheFileSystemError) {
  try {
    cXmlElement missing("No/Such.xml");
    FAIL() << "loaded";
  } catch (const Engine::cDataFileRefusal& text) {
    // The path was asked for as No/Such.xml, but the message gives it in lower case.
    EXPECT_EQ(text, "File \"no/such.xml\" not found.");
  } catch (const std::string& text) {
    FAIL() << "not refused as a data file: " << text;
  }
}

TEST_F(XmlLoaderFiles, DamagedUserCopyGivesWayToTheShippedFile) {
  const std::string data = home_.dataFolder();
  // A file of the same path in the user's data folder stands in front of the one in the pack.
  test::TempDir::writeFile(data + "packed/doc.xml", "<doc from='user'");   // cut short
  test::TempDir::writeFile(data + "ui/layout.bin", "<layout><a></layout>");  // mismatched
  // The old file system is destroyed first, so that two do not exist at once. The new one starts
  // with the user copies already there.
  files_.reset();
  files_.reset(new Engine::cFileSystem(host::utf8ToWide(dir_.file("Data")), "pack"));
  // Without this the value found below could come straight from the pack, with no damaged copy
  // ever having been tried.
  ASSERT_TRUE(files_->isUserCopy("packed/doc.xml"));

  cXmlElement packed("packed/doc.xml");
  // The value is pack and not user, so the load went on with the shipped file after the copy
  // failed.
  EXPECT_EQ(packed.getAttribute(L"from"), L"pack");
  EXPECT_FALSE(files_->isUserCopy("packed/doc.xml"));
  EXPECT_TRUE(test::TempDir::read(data + "packed/doc.xml").empty());  // deleted

  // Through the cache: the deletion during the build leaves the good document kept.
  Engine::cResourceManager resources;
  const auto names = test::namesOf(sampleDocument());
  // The user copy holds XML text under a .bin name. The form is told by the content, so it fails
  // as mismatched XML, and the shipped binary file is read in its place.
  const Engine::XmlNodePtr binary = resources.getDocument("ui/layout.bin", true);
  // The shipped XML holds the same sample document, so equal dumps show that the shipped content
  // was loaded whole.
  EXPECT_EQ(test::dumpNode(*binary, names), test::dumpNode(cXmlHashedElement("ui/layout.xml"), names));
  EXPECT_FALSE(files_->isUserCopy("ui/layout.bin"));
  EXPECT_TRUE(resources.isKept("ui/layout.bin"));
}

} // namespace
