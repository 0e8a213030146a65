// The ten typed getters of the configuration stores, read through a constants
// store over a data root made here.
#include "engine/core/ConfigStore.h"

#include <memory>

#include <gtest/gtest.h>

#include "engine/core/Constants.h"
#include "engine/core/FileSystem.h"
#include "engine/core/XmlElement.h"
#include "engine/core/XmlLoader.h"
#include "engine/platform/ResourceManager.h"
#include "host/Utf.h"
#include "support/ScopedDataHome.h"
#include "support/TempDir.h"

namespace {

// Writes one constants file into a temporary data root, opens it through a file system, a resource
// manager and a constants store, and reads it back through the typed getters. A getter's return
// value tells only whether the key is present; the value passed in changes only when the text
// converts, so the tests start from known defaults and look at both. A missing key is inserted by
// the lookup itself, so the order of reads on one key matters. The last test needs no store: it
// parses a document from memory and collects its groups directly.
class ConfigStore : public ::testing::Test {
protected:
  void SetUp() override {
    dir_.write("Data/sys/constants.xml",
               std::string("<constants><game app_directory='") + test::kTestAppDirectory +
                   "'/>"
                   "<v empty='' text='Hello world' hex='0x1F' int=' 42abc' neg='-7' big='4294967296'"
                   " uint='4294967295' long='-2147483648' longBig='2147483648' float='0.25' floatE='1e'"
                   " true='true' one='1' zero='0' two='2' rgb='ff0000' argb='80ff0000' short='0x0000ff'"
                   " vec='1.5,2 3' vecPart='4 x 6' word='a b' utf='\xC3\xA9t\xC3\xA9'/>"
                   "</constants>");
    // The XML has to be on disk before this point: the store is opened by a path relative to this
    // Data directory.
    files_.reset(new Engine::cFileSystem(host::utf8ToWide(dir_.file("Data")), "pack"));
    manager_.reset(new Engine::cResourceManager);
    store_.reset(new Engine::cConstants("sys/constants.xml"));
  }
  // Released in the reverse of the order SetUp built them, while the directory and data home still
  // exist.
  void TearDown() override {
    store_.reset();
    manager_.reset();
    files_.reset();
  }

  test::ScopedDataHome home_;
  test::TempDir dir_;
  std::unique_ptr<Engine::cFileSystem> files_;
  std::unique_ptr<Engine::cResourceManager> manager_;
  std::unique_ptr<Engine::cConstants> store_;
};

TEST_F(ConfigStore, NumbersAreReadAsDecimalStreamExtractionKeepingTheDefaultOnFailure) {
  const struct {
    const char* key;
    int asInt;  // from the default 99; every key is present
    long asLong;  // from -99
    unsigned int asUInt;  // from 77
    unsigned long asULong;  // from 55
  } cases[] = {
      {"empty", 99, -99, 77, 55},
      {"text", 99, -99, 77, 55},
      {"hex", 0, 0, 0, 0},  // reading stops at the x
      {"int", 42, 42, 42, 42},
      {"big", 99, -99, 77, 55},  // beyond 32 bits
      {"uint", 99, -99, 4294967295u, 4294967295ul},
      // Unsigned extraction takes a minus sign as the standard library does: negated.
      {"long", -2147483647 - 1, -2147483647L - 1, 2147483648u, 2147483648ul},
      {"longBig", 99, -99, 2147483648u, 2147483648ul},
  };
  // The getters return true even for rows that do not convert. Leading blanks are skipped and
  // trailing letters ignored, so ' 42abc' gives 42. The limits are those of 32 bits even where
  // long is wider: 4294967296 leaves every default alone, and -2147483648 read as unsigned long
  // wraps to 2147483648.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const std::wstring key = host::utf8ToWide(c.key);
    int i = 99;
    long l = -99;
    unsigned int u = 77;
    unsigned long ul = 55;
    EXPECT_TRUE(store_->getInt(L"v", key, i));
    EXPECT_TRUE(store_->getLong(L"v", key, l));
    EXPECT_TRUE(store_->getUInt(L"v", key, u));
    EXPECT_TRUE(store_->getULong(L"v", key, ul));
    EXPECT_EQ(i, c.asInt);
    EXPECT_EQ(l, c.asLong);
    EXPECT_EQ(u, c.asUInt);
    EXPECT_EQ(ul, c.asULong);
  }
  int negative = 0;
  EXPECT_TRUE(store_->getInt(L"v", L"neg", negative));
  EXPECT_EQ(negative, -7);
}

TEST_F(ConfigStore, FloatsBoolsAndTexts) {
  float f = 9.0f;
  EXPECT_TRUE(store_->getFloat(L"v", L"float", f));
  EXPECT_EQ(f, 0.25f);
  f = 9.0f;
  EXPECT_TRUE(store_->getFloat(L"v", L"floatE", f));
  // An exponent without digits fails the whole number; the 1 before it is not kept.
  EXPECT_EQ(f, 9.0f);

  const struct {
    const char* key;
    bool fromFalse;
    bool fromTrue;
  } bools[] = {{"true", false, true}, {"one", true, true}, {"zero", false, false}, {"two", false, true},
               {"empty", false, true}};
  // Each text is read over both false and true: equal results mean it was converted, differing
  // ones that the default stayed. Thus '2' is no bool, though it is a number.
  for (const auto& c : bools) {
    SCOPED_TRACE(c.key);
    bool a = false, b = true;
    EXPECT_TRUE(store_->getBool(L"v", host::utf8ToWide(c.key), a));
    EXPECT_TRUE(store_->getBool(L"v", host::utf8ToWide(c.key), b));
    EXPECT_EQ(a, c.fromFalse);
    EXPECT_EQ(b, c.fromTrue);
  }

  std::wstring wide = L"default";
  std::string narrow = "default";
  EXPECT_TRUE(store_->getWString(L"v", L"word", wide));
  EXPECT_TRUE(store_->getString(L"v", L"utf", narrow));
  EXPECT_EQ(wide, L"a b");
  // The narrow getter gives UTF-8, the same bytes the file holds.
  EXPECT_EQ(narrow, "\xC3\xA9t\xC3\xA9");
  // A present empty text is a text.
  EXPECT_TRUE(store_->getWString(L"v", L"empty", wide));
  EXPECT_TRUE(store_->getString(L"v", L"empty", narrow));
  // Both variables still held the texts read above, so the empty text did replace them, where an
  // empty number would have kept its default.
  EXPECT_EQ(wide, L"");
  EXPECT_EQ(narrow, "");
}

TEST_F(ConfigStore, ColoursAndVectors) {
  Engine::cColor c(0.1f, 0.2f, 0.3f, 0.4f);
  EXPECT_TRUE(store_->getColor(L"v", L"rgb", c));
  EXPECT_FLOAT_EQ(c.r, 1.0f);
  EXPECT_FLOAT_EQ(c.g, 0.0f);
  EXPECT_FLOAT_EQ(c.a, 0.4f);  // six digits keep the alpha
  EXPECT_TRUE(store_->getColor(L"v", L"argb", c));
  EXPECT_FLOAT_EQ(c.a, 128.0f / 255.0f);
  EXPECT_TRUE(store_->getColor(L"v", L"short", c));  // eight characters: AARRGGBB
  // The 0x is not stripped: it takes the place of the alpha digits and gives 0, and the final ff
  // is blue.
  EXPECT_FLOAT_EQ(c.a, 0.0f);
  EXPECT_FLOAT_EQ(c.b, 1.0f);

  Engine::FloatTriple v = {7, 8, 9};
  EXPECT_TRUE(store_->getVector3(L"v", L"vec", v));
  EXPECT_EQ(v[0], 1.5f);
  EXPECT_EQ(v[1], 2.0f);
  EXPECT_EQ(v[2], 3.0f);
  Engine::FloatTriple w = {7, 8, 9};
  EXPECT_TRUE(store_->getVector3(L"v", L"vecPart", w));
  EXPECT_EQ(w[0], 4.0f);
  // Reading stops at the x: the components before it are stored, and the 6 behind it is never
  // reached, so the last two keep 8 and 9.
  EXPECT_EQ(w[1], 8.0f);
  EXPECT_EQ(w[2], 9.0f);
}

// Every key asked for stays in the store, empty, and the caller's default holds.
TEST_F(ConfigStore, MissingKeyIsAddedEmptyWithTheDefaultInForce) {
  int value = 5;
  EXPECT_FALSE(store_->getInt(L"new group", L"key", value));
  EXPECT_EQ(value, 5);
  ASSERT_EQ(store_->getGroups().count(L"new group"), 1u);
  EXPECT_EQ(store_->getGroups().at(L"new group").at(L"key"), L"");
  // Now present: true, and still nothing to convert.
  EXPECT_TRUE(store_->getInt(L"new group", L"key", value));
  EXPECT_EQ(value, 5);
  // Unlike a number, a text default does not survive the inserted key: the stored empty text now
  // replaces it.
  std::wstring text = L"default";
  EXPECT_TRUE(store_->getWString(L"new group", L"key", text));
  EXPECT_EQ(text, L"");
}

// Only the root's child elements make groups: its own attributes, its text and the nested inner
// element leave no trace. The two g elements merge, a staying 1 while b goes from 2 to 3; G is a
// separate group, and h exists without keys.
TEST(ConfigStoreGroups, LaterElementsOfOneNameWinOnARepeatedKey) {
  const std::string xml =
      "<root ignored='1'>text<g a='1' b='2'><inner c='3'/></g><h/><g b='3'/><G x='y'/></root>";
  Engine::cXmlElement document;
  std::string error;
  ASSERT_TRUE(Engine::buildDocument(document, xml.data(), xml.size(), error)) << error;
  Engine::cConfigStore::Groups groups;
  Engine::cConfigStore::readGroups(document, groups);
  const Engine::cConfigStore::Groups expected = {
      {L"G", {{L"x", L"y"}}}, {L"g", {{L"a", L"1"}, {L"b", L"3"}}}, {L"h", {}}};
  EXPECT_EQ(groups, expected);
}

} // namespace
