// The name-keyed node: queries of the node interface, own-text conversions,
// child order, the shallow copy and the resource side.
#include "engine/core/XmlElement.h"

#include <cstring>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "engine/core/XmlLoader.h"
#include "support/DocumentTree.h"

namespace {

using Engine::cXmlElement;
using Engine::XmlNodeList;
using Engine::XmlNodePtr;

// Builds a tree from XML text. The root is created under a shared pointer, which shared_from_this
// on it depends on.
boost::shared_ptr<cXmlElement> parse(const std::string& xml) {
  auto doc = boost::make_shared<cXmlElement>();
  std::string error;
  // An ASSERT cannot be used in a function that returns a value, so after a failed parse the test
  // goes on with whatever the node holds.
  EXPECT_TRUE(Engine::buildDocument(*doc, xml.data(), xml.size(), error)) << error;
  return doc;
}

TEST(XmlElement, AttributesAnswerTheirValueOrOneSharedEmptyText) {
  auto doc = parse("<r a='1' b=''/>");
  EXPECT_EQ(doc->getAttribute(L"a"), L"1");
  EXPECT_EQ(doc->getAttribute(std::wstring(L"a")), L"1");
  EXPECT_EQ(doc->getAttribute(L"b"), L"");
  EXPECT_EQ(doc->getAttribute(L"missing"), L"");
  EXPECT_EQ(doc->getAttributeCount(), 2u);
  // The missing answer is one text shared by every node of the kind.
  auto other = parse("<r/>");
  // Addresses are compared, not texts: both nodes must hand out the very same empty string.
  EXPECT_EQ(&doc->getAttribute(L"missing"), &other->getAttribute(std::wstring(L"nope")));
  // An attribute that is present but empty answers its own stored text, so the two cases can be
  // told apart by address only.
  EXPECT_NE(&doc->getAttribute(L"b"), &doc->getAttribute(L"missing"));
}

TEST(XmlElement, ChildrenComeInNameOrderAndDocumentOrderWithinAName) {
  auto doc = parse("<r><x i='1'/><y/><x i='2'/></r>");  // x1 and x2 are one node here: a new run matches x1
  auto ordered = parse("<r><x i='1'/><x i='2'/><y i='3'/></r>");
  XmlNodeList all;
  EXPECT_EQ(ordered->getChildren(all), 3u);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0]->getAttribute(L"i"), L"1");
  EXPECT_EQ(all[1]->getAttribute(L"i"), L"2");
  EXPECT_EQ(all[2]->getAttribute(L"i"), L"3");

  XmlNodeList xs;
  EXPECT_EQ(ordered->getChildren(L"x", xs), 2u);
  XmlNodePtr first;
  ASSERT_TRUE(ordered->getChild(L"x", first));
  // Of several children with one name, getChild gives the first in document order.
  EXPECT_EQ(first, all[0]);

  XmlNodePtr at;
  std::wstring name;
  ASSERT_TRUE(ordered->getChildAt(2, at, &name));
  EXPECT_EQ(name, L"y");
  EXPECT_EQ(at, all[2]);
  // Past the end the child pointer is cleared, but the name keeps what it held from the call
  // before.
  EXPECT_FALSE(ordered->getChildAt(3, at, &name));
  EXPECT_FALSE(at);
  EXPECT_EQ(name, L"y");
  // The y between them does not keep the two x elements apart: they end up as a single child.
  EXPECT_EQ(doc->countChildren(L"x"), 1u);
}

TEST(XmlElement, GetChildAtInAnyOrderAnswersThePosition) {
  auto doc = parse("<r><a i='0'/><b i='1'/><b i='2'/><c i='3'/><d i='4'/></r>");
  // The indexes run forward, jump back and repeat, so an answer that depended on the position
  // asked for before would show up.
  for (uint32_t index : {0u, 1u, 2u, 3u, 4u, 2u, 0u, 4u, 3u, 1u, 1u}) {
    XmlNodePtr child;
    ASSERT_TRUE(doc->getChildAt(index, child));
    EXPECT_EQ(child->getAttribute(L"i"), std::to_wstring(index));
  }
}

TEST(XmlElement, NamesSortByTheirUtf16Units) {
  // U+1F600 is D83D DE00 in UTF-16, so it sorts before U+E000 there. XML does not
  // allow such names, the binary form does.
  std::string bytes(">");
  test::putU32(bytes, 0);
  test::putU32(bytes, 3);
  // The names are written in the reverse of the expected order, so the result can only come from
  // sorting.
  for (const wchar_t* name : {L"\uE000", L"\U0001F600", L"z"}) {
    test::putText(bytes, name);
    bytes += std::string(12, '\0');
  }
  test::putText(bytes, L"");
  cXmlElement doc;
  std::string error;
  ASSERT_TRUE(Engine::buildDocument(doc, bytes.data(), bytes.size(), error)) << error;
  // By code point U+E000 would come before U+1F600. By units, D83D is less than E000, which puts
  // U+1F600 in the middle.
  const wchar_t* expected[] = {L"z", L"\U0001F600", L"\uE000"};
  for (uint32_t i = 0; i < 3; ++i) {
    XmlNodePtr child;
    std::wstring name;
    ASSERT_TRUE(doc.getChildAt(i, child, &name));
    EXPECT_EQ(name, expected[i]);
  }
}

// The return value says whether the child exists, not whether its text was a number. A missing
// child leaves the variable alone, while an empty one sets it to 0.
TEST(XmlElement, TypedChildGettersKeepTheDefaultOnlyWithoutAChild) {
  auto none = parse("<r/>");
  float v = 5;
  EXPECT_FALSE(none->getFloat(L"speed", v));
  EXPECT_EQ(v, 5);
  EXPECT_TRUE(parse("<r><speed>2.5</speed></r>")->getFloat(L"speed", v));
  EXPECT_EQ(v, 2.5f);
  EXPECT_TRUE(parse("<r><speed/></r>")->getFloat(L"speed", v));
  EXPECT_EQ(v, 0);
  std::pair<int, int> pair(9, 9);
  EXPECT_TRUE(parse("<r><p>3,4</p></r>")->getIntPair(L"p", pair));
  EXPECT_EQ(pair, std::make_pair(3, 4));
}

TEST(XmlElement, OwnTextGetters) {
  const struct {
    const char* text;
    int asInt;
    long asULong;  // -1: depends on how out-of-range values are read
    long long asInt64;
    double asDouble;
    bool asBool;
  } cases[] = {
      {"", 0, 0, 0, 0, false},
      {"42abc", 42, 42, 42, 42, false},
      {"abc", 0, 0, 0, 0, false},
      {"1", 1, 1, 1, 1, true},
      {"0x1F", 0, 31, 0, 0, false},  // the hexadecimal prefix is for unsigned long only
      {"-9000000000", 0, -1, -9000000000LL, -9e9, false},
      {" 2.75", 2, 2, 2, 2.75, false},
  };
  // Numbers are read up to the first character that does not fit, so "42abc" gives 42. A value too
  // large for int gives 0, as -9000000000 shows. asBool is not a test for nonzero: "42abc" is
  // false.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto doc = parse(std::string("<r>") + c.text + "</r>");
    EXPECT_EQ(doc->asInt(), c.asInt);
    if (c.asULong >= 0) {
      EXPECT_EQ(doc->asULong(), static_cast<unsigned long>(c.asULong));
    }
    EXPECT_EQ(doc->asInt64(), c.asInt64);
    EXPECT_DOUBLE_EQ(doc->asDouble(), c.asDouble);
    EXPECT_EQ(doc->asBool(), c.asBool);
  }
  auto vec = parse("<r>1.5 2.5</r>")->asVector2();
  EXPECT_EQ(vec.x, 1.5f);
  EXPECT_EQ(vec.y, 2.5f);
  // A missing second number leaves y at zero.
  auto half = parse("<r>7</r>")->asVector2();
  EXPECT_EQ(half.x, 7.0f);
  EXPECT_EQ(half.y, 0.0f);
}

// The text is read as one 32-bit number with alpha in the top byte. Six digits leave that byte
// zero, so "FF8000" has alpha 0 and not full opacity; an opaque color needs its leading FF. Text
// that is no number gives all zeros.
TEST(XmlElement, AsColorReadsHexAsAlphaRedGreenBlueWhateverTheLength) {
  const struct {
    const char* text;
    float r, g, b, a;
  } cases[] = {
      {"FF8000", 1.0f, 128 / 255.0f, 0, 0},
      {"80FF8000", 1.0f, 128 / 255.0f, 0, 128 / 255.0f},
      {"0xFF00FF00", 0, 1.0f, 0, 1.0f},
      {"", 0, 0, 0, 0},
      {"xyz", 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Engine::cColor color = parse(std::string("<r>") + c.text + "</r>")->asColor();
    EXPECT_FLOAT_EQ(color.r, c.r);
    EXPECT_FLOAT_EQ(color.g, c.g);
    EXPECT_FLOAT_EQ(color.b, c.b);
    EXPECT_FLOAT_EQ(color.a, c.a);
  }
}

TEST(XmlElement, AsStringIsWholeUtf8) {
  // Every character takes more than one byte here, so a buffer sized by the
  // character count could not hold the result.
  const std::string text = u8"\u0416\u0443\u043a \U0001F600\U0001F600\u20ac";
  EXPECT_EQ(parse("<r>" + text + "</r>")->asString(), text);
  std::string out;
  EXPECT_TRUE(parse("<r><t>" + text + "</t></r>")->getString(L"t", out));
  EXPECT_EQ(out, text);
}

TEST(XmlElement, FindAllListsOwnMatchesThenThoseBelowEachChild) {
  auto doc = parse("<r><item i='p'/><group><item i='r'/></group><a><item i='s'/><b><item i='t'/></b></a></r>");
  XmlNodeList found;
  // Each level lists its own matches before it descends. The root gives p; then its children are
  // entered in name order, a before group, which gives s, t below b, and last r.
  EXPECT_EQ(doc->findAll(L"item", found), 4u);
  std::wstring order;
  for (const auto& n : found) order += n->getAttribute(L"i");
  // Children order: a, group, item; the direct item comes first.
  EXPECT_EQ(order, L"pstr");

  XmlNodeList two(2);
  // Matches are appended: the two entries already in the list stay, and the return value counts
  // just the one added.
  EXPECT_EQ(parse("<r><item/></r>")->getChildren(L"item", two), 1u);
  EXPECT_EQ(two.size(), 3u);
  XmlNodeList again(2);
  // Unlike getChildren, findAll returns the size of the whole list, so the two earlier entries are
  // counted: 2 + 1 = 3.
  EXPECT_EQ(parse("<r><item/></r>")->findAll(L"item", again), 3u);
}

TEST(XmlElement, AttributeAtMovesOneSharedIterator) {
  auto doc = parse("<r b='2' a='1' c='3'/>");
  const auto* first = doc->getAttributeAt(0);
  ASSERT_NE(first, nullptr);
  // Attributes are ordered by name, so a comes first although b is written first.
  EXPECT_EQ((*first)->first, L"a");
  const auto* third = doc->getAttributeAt(2);
  // The second call moves the same iterator, so the earlier pointer now shows the third attribute.
  // Whoever needs a value beyond the next call has to copy it first.
  EXPECT_EQ(third, first);
  EXPECT_EQ((*third)->second, L"3");
  EXPECT_EQ(doc->getAttributeAt(3), nullptr);
  EXPECT_EQ(parse("<r/>")->getAttributeAt(0), nullptr);

  std::wstring walked;
  auto it = doc->attributesBegin();
  for (uint32_t i = 0; i < doc->getAttributeCount(); ++i, ++it) walked += std::wstring(it->first) + std::wstring(it->second);
  EXPECT_EQ(walked, L"a1b2c3");
}

// Attributes, own text and the child list are copied, but the children themselves are the same
// nodes, so a change to one is seen through both parents.
TEST(XmlElement, CopyIsShallowWithAFreshResourceBase) {
  auto doc = parse("<r a='1'><c/>text</r>");
  cXmlElement copy(*doc);
  XmlNodePtr original, copied;
  ASSERT_TRUE(doc->getChild(L"c", original));
  ASSERT_TRUE(copy.getChild(L"c", copied));
  EXPECT_EQ(original, copied);  // children are shared, not duplicated
  EXPECT_EQ(copy.getAttribute(L"a"), L"1");
  EXPECT_EQ(copy.asWString(), L"text");
  EXPECT_NO_THROW(doc->shared_from_this());
  // The copy lives on the stack and no shared pointer owns it. Had the link been copied along, the
  // call would have handed out the original instead of throwing.
  EXPECT_THROW(copy.shared_from_this(), boost::bad_weak_ptr);
}

TEST(XmlElement, ResourceSideAnswersTypeOneAndXml) {
  XmlNodePtr node = parse("<r/>");
  // The cast goes sideways from the node interface to the resource base; in reference form it
  // throws if the object has no such base.
  auto& resource = dynamic_cast<Engine::cResource&>(*node);
  EXPECT_EQ(resource.getType(), Engine::eResourceXml);
  EXPECT_TRUE(resource.isXml());
  EXPECT_TRUE(node->isXml());
  // The first shared pointer set the link back to the node.
  EXPECT_EQ(dynamic_cast<cXmlElement*>(resource.shared_from_this().get()), node.get());
}

} // namespace
