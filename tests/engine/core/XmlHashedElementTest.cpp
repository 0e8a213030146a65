// The hash-keyed node: names reduced to their hash, order by hash, no names out.
#include "engine/core/XmlHashedElement.h"

#include <algorithm>

#include "engine/core/XmlElement.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "engine/core/XmlLoader.h"

namespace {

using Engine::cXmlHashedElement;
using Engine::XmlNodeList;
using Engine::XmlNodePtr;

// Being a value-returning function, this can use only the EXPECT form, as gtest's ASSERT returns
// nothing. A failed parse is therefore recorded and the caller carries on with whatever was built.
boost::shared_ptr<cXmlHashedElement> parseHashed(const std::string& xml) {
  auto doc = boost::make_shared<cXmlHashedElement>();
  std::string error;
  EXPECT_TRUE(Engine::buildDocument(*doc, xml.data(), xml.size(), error)) << error;
  return doc;
}

TEST(XmlHashedElement, NamesThatHashAlikeAreOneName) {
  // "badu" and "banx" have the same name hash.
  ASSERT_EQ(Engine::hashString(L"badu"), Engine::hashString(L"banx"));
  auto doc = parseHashed("<r badu='v'><banx i='1'/></r>");
  // The attribute was written as badu and the child as banx. Each is asked for here by the other
  // spelling, which works because the hash is the whole key.
  EXPECT_EQ(doc->getAttribute(L"banx"), L"v");
  EXPECT_EQ(doc->getAttribute(std::wstring(L"badu")), L"v");
  EXPECT_EQ(doc->countChildren(L"badu"), 1u);
  XmlNodePtr child;
  EXPECT_TRUE(doc->getChild(L"badu", child));
}

TEST(XmlHashedElement, GetChildAtLeavesTheNameAlone) {
  auto doc = parseHashed("<r><a/></r>");
  XmlNodePtr child;
  // Filled beforehand, so that an untouched name can be told from one that was emptied.
  std::wstring name = L"before";
  ASSERT_TRUE(doc->getChildAt(0, child, &name));
  EXPECT_TRUE(child);
  EXPECT_EQ(name, L"before");
}

TEST(XmlHashedElement, ChildrenComeInHashOrderAndFileOrderWithinAName) {
  auto doc = parseHashed("<r><alpha i='1'/><beta i='2'/><alpha i='3'/><gamma i='4'/></r>");
  struct Expected {
    uint32_t hash;
    std::wstring i;
  };
  std::vector<Expected> expected = {{Engine::hashString(L"alpha"), L"1"},
                                    {Engine::hashString(L"beta"), L"2"},
                                    {Engine::hashString(L"alpha"), L"3"},
                                    {Engine::hashString(L"gamma"), L"4"}};
  // The two alpha entries have equal hashes. A plain sort could swap 1 and 3, while a stable one
  // keeps them in file order, which is the order the node has to give.
  std::stable_sort(expected.begin(), expected.end(), [](const Expected& a, const Expected& b) { return a.hash < b.hash; });
  XmlNodeList all;
  ASSERT_EQ(doc->getChildren(all), 4u);
  for (size_t k = 0; k < all.size(); ++k) EXPECT_EQ(all[k]->getAttribute(L"i"), expected[k].i) << k;
  auto it = doc->childrenBegin();
  for (size_t k = 0; k < all.size(); ++k, ++it) EXPECT_EQ(it->first, expected[k].hash);
}

TEST(XmlHashedElement, AttributeAtHasItsOwnIterator) {
  auto hashed = parseHashed("<r a='1' b='2'/>");
  auto named = boost::make_shared<Engine::cXmlElement>();
  std::string error;
  const std::string xml = "<r z='9'/>";
  ASSERT_TRUE(Engine::buildDocument(*named, xml.data(), xml.size(), error));
  const auto* h = hashed->getAttributeAt(1);
  ASSERT_NE(h, nullptr);
  // Copied out before the second call, so the comparison below would notice if that call moved the
  // iterator h points to.
  const std::wstring value((*h)->second);
  ASSERT_NE(named->getAttributeAt(0), nullptr);
  EXPECT_EQ((*h)->second, value);  // moving the name-keyed iterator left this one alone
}

TEST(XmlHashedElement, ResourceSideAnswersTypeTwo) {
  XmlNodePtr node = parseHashed("<r/>");
  // A cast to a reference throws std::bad_cast if the node is no resource, so the test ends here
  // and not on a null pointer.
  auto& resource = dynamic_cast<Engine::cResource&>(*node);
  EXPECT_EQ(resource.getType(), Engine::eResourceHashedXml);
  EXPECT_TRUE(resource.isXml());
}

} // namespace
