// The strings table over a real file system: translations from sys/strings.xml,
// the shared fallback text, and the dump of untranslated texts, on and off.
#include "engine/core/StringTable.h"

#include <gtest/gtest.h>
#include <sys/stat.h>  // mkdir

#include <memory>
#include <string>

#include "engine/core/String.h"
#include "engine/core/XmlNode.h"
#include "engine/platform/LastError.h"
#include "engine/platform/ResourceManager.h"
#include "host/Utf.h"
#include "support/ErrorLog.h"
#include "support/FoundationServices.h"
#include "support/ScopedDataHome.h"
#include "support/TempDir.h"

namespace {

using Engine::cStringTable;

const char kTableApp[] = "Quillmoor Strings Test";
const std::wstring kTableDeclaration = L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>";

// Entries all named "s", so children order is document order.
const std::wstring kStrings = kTableDeclaration +
                              L"<Strings>"
                              L"<s><text>Hello</text><translation>Hallo</translation></s>"
                              L"<s><text>Twice</text><translation>first</translation></s>"
                              L"<s><text>A &amp; B</text><translation>A und B</translation></s>"
                              L"<s><text>Blank</text></s>"
                              L"<s><translation>for the empty text</translation></s>"
                              L"<s><text>Twice</text><translation>second</translation></s>"
                              L"</Strings>";

class StringTable : public ::testing::Test {
protected:
  void SetUp() override { test::errorLogText(); }
  void TearDown() override { stop(); }

  // A data root with the given strings file (none when empty) and dump switch.
  void start(const std::wstring& strings, bool dump) {
    stop();
    root_ = std::make_unique<test::TempDir>();
    root_->write("sys/constants.xml", std::string("<constants><game app_directory=\"") + kTableApp +
                                          "\" DumpStrings=\"" + (dump ? "1" : "0") + "\"/></constants>");
    if (!strings.empty()) root_->write("sys/strings.xml", host::wideToUtf16le(strings, true));
    services_ = std::make_unique<test::FoundationServices>(root_->path());
    table_ = std::make_unique<cStringTable>();
  }
  void stop() {
    table_.reset();
    services_.reset();
  }

  std::string dumpPath() const { return home_.dataFolder(kTableApp) + "strdubp.xml"; }
  bool hasDump() const {
    struct stat st {};
    return stat(dumpPath().c_str(), &st) == 0;
  }

  test::ScopedDataHome home_;
  std::unique_ptr<test::TempDir> root_;
  std::unique_ptr<test::FoundationServices> services_;
  std::unique_ptr<cStringTable> table_;
};

TEST_F(StringTable, TranslatesThroughTheStringsFile) {
  struct Case {
    const char* name;
    std::wstring text;
    std::wstring shown;
  };
  const Case cases[] = {
      {"translated", L"Hello", L"Hallo"},
      {"the later of two entries wins", L"Twice", L"second"},
      {"escaped text", L"A & B", L"A und B"},
      {"entry without translation", L"Blank", L""},
      {"no entry", L"Goodbye", L"Goodbye"},
      {"case counts", L"hello", L"hello"},
  };
  start(kStrings, false);
  EXPECT_FALSE(table_->isDumpEnabled());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(table_->translate(c.text), c.shown);
  }
  // The empty text comes back as the caller's own string, whatever an entry says.
  const std::wstring empty;
  EXPECT_EQ(&table_->translate(empty), &empty);
  stop();
  EXPECT_FALSE(hasDump());
}

TEST_F(StringTable, WithoutAStringsFileEveryTextShowsAsItIs) {
  start(L"", false);
  EXPECT_EQ(table_->translate(L"Hello"), L"Hello");
  EXPECT_EQ(table_->translate(L"x & y"), L"x & y");
}

TEST_F(StringTable, UntranslatedAnswersShareOneString) {
  start(kStrings, false);
  const std::wstring& first = table_->translate(L"Missing A");
  EXPECT_EQ(first, L"Missing A");
  const std::wstring& translated = table_->translate(L"Hello");
  EXPECT_EQ(first, L"Missing A");  // a found text leaves it alone
  EXPECT_EQ(translated, L"Hallo");
  table_->translate(L"Missing B");
  EXPECT_EQ(first, L"Missing B");
}

// With the dump on, each untranslated text shows marked and is listed once, in
// sorted order and escaped, in a file the strings table itself can read.
TEST_F(StringTable, DumpOnAndOff) {
  struct Case {
    const char* name;
    bool constant;  // DumpStrings in the constants
    int set;        // -1: leave; 0/1: setDumpEnabled after construction
    bool dump;
  };
  const Case cases[] = {
      {"off", false, -1, false},
      {"on by the constants", true, -1, true},
      {"switched on", false, 1, true},
      {"switched off", true, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove(dumpPath().c_str());
    start(kStrings, c.constant);
    EXPECT_EQ(table_->isDumpEnabled(), c.constant);
    if (c.set >= 0) table_->setDumpEnabled(c.set == 1);
    EXPECT_EQ(table_->isDumpEnabled(), c.dump);

    const std::wstring mark = c.dump ? L"!!!!!!!" : L"";
    EXPECT_EQ(table_->translate(L"zeta & <eta>"), mark + L"zeta & <eta>");
    EXPECT_EQ(table_->translate(L"alpha \"beta\""), mark + L"alpha \"beta\"");
    EXPECT_EQ(table_->translate(L"zeta & <eta>"), mark + L"zeta & <eta>");
    EXPECT_EQ(table_->translate(L"Hello"), L"Hallo");
    EXPECT_EQ(table_->translate(L""), L"");
    stop();

    if (!c.dump) {
      EXPECT_FALSE(hasDump());
      continue;
    }
    const std::wstring expected = kTableDeclaration +
                                  L"\n<Strings>"
                                  L"<s>\n<text>alpha &quot;beta&quot;</text>\n<translation>alpha &quot;beta&quot;</translation>\n</s>"
                                  L"<s>\n<text>zeta &amp; &lt;eta&gt;</text>\n"
                                  L"<translation>zeta &amp; &lt;eta&gt;</translation>\n</s>"
                                  L"</Strings>";
    EXPECT_EQ(test::TempDir::read(dumpPath()), host::wideToUtf16le(expected, false));

    // Read back as a strings file: every text maps to itself.
    start(L"", false);
    Engine::XmlNodePtr root = services_->resources().getDocument("strdubp.xml", true);
    ASSERT_EQ(root->getChildCount(), 2u);
    for (uint32_t i = 0; i < 2; ++i) {
      Engine::XmlNodePtr entry;
      ASSERT_TRUE(root->getChildAt(i, entry));
      std::wstring text, translation;
      EXPECT_TRUE(entry->getWString(L"text", text));
      EXPECT_TRUE(entry->getWString(L"translation", translation));
      EXPECT_EQ(text, i == 0 ? L"alpha \"beta\"" : L"zeta & <eta>");
      EXPECT_EQ(translation, text);
    }
    stop();
  }
}

TEST_F(StringTable, DumpThatCannotBeWrittenIsReportedNotThrown) {
  start(kStrings, true);
  table_->translate(L"Missing");
  ASSERT_EQ(mkdir(dumpPath().c_str(), 0700), 0);  // a folder where the file belongs
  Engine::lastErrorMessage().clear();
  const size_t before = test::errorLogLines("strdubp.xml");
  EXPECT_NO_THROW(table_.reset());
  EXPECT_EQ(test::errorLogLines("strdubp.xml"), before + 1);
  EXPECT_NE(Engine::lastErrorMessage().find("strdubp.xml"), std::string::npos) << Engine::lastErrorMessage();
}

TEST_F(StringTable, SecondTableIsRefusedAndADamagedStringsFileFailsStartUp) {
  start(kStrings, false);
  try {
    cStringTable second;
    ADD_FAILURE() << "a second table was made";
  } catch (const std::string& text) {
    EXPECT_EQ(text, "Object already exist.");
  }
  EXPECT_EQ(cStringTable::getInstance(), table_.get());
  stop();
  EXPECT_EQ(cStringTable::getInstance(), nullptr);

  // A shipped strings file that does not parse is the program's own fault: start-up
  // fails with the loader's report instead of running with texts missing.
  EXPECT_ANY_THROW(start(kStrings.substr(0, kStrings.size() - 5), false));
  EXPECT_EQ(cStringTable::getInstance(), nullptr);
}

} // namespace
