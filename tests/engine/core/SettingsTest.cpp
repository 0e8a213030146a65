// The settings store across runs: values set in one run, written whole and sorted
// to the user copy of sys/settings.xml at shutdown, read back by the next run.
#include "engine/core/Settings.h"

#include <sys/stat.h>  // mkdir

#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "engine/core/Constants.h"
#include "engine/core/FileSystem.h"
#include "engine/platform/LastError.h"
#include "engine/platform/ResourceManager.h"
#include "host/Utf.h"
#include "support/ErrorLog.h"
#include "support/ScopedDataHome.h"
#include "support/ScopedFileSizeLimit.h"
#include "support/TempDir.h"

namespace {

const char* const kShipped =
    "<settings>\n"
    "\t<sound effects='0.7'/>\n"
    "\t<graphics width='1024' fullscreen='0'/>\n"
    "\t<Sound music='0.5'/>\n"
    "</settings>\n";

// One run of the program: the services in the order the application makes them.
class SettingsRuns : public ::testing::Test {
protected:
  void SetUp() override {
    test::errorLogText();  // the "error" channel opens in a folder of its own
    test::writeConstants(dir_.file("Data"));
    dir_.write("Data/sys/settings.xml", kShipped);
  }
  void TearDown() override { endRun(); }

  Engine::cSettings& startRun() {
    files_.reset(new Engine::cFileSystem(host::utf8ToWide(dir_.file("Data")), "pack"));
    manager_.reset(new Engine::cResourceManager);
    constants_.reset(new Engine::cConstants("sys/constants.xml"));
    settings_.reset(new Engine::cSettings("sys/settings.xml"));
    return *settings_;
  }
  // Settings first: its destructor saves through the file system.
  void endRun() {
    settings_.reset();
    constants_.reset();
    manager_.reset();
    files_.reset();
  }
  std::string saved() const { return test::TempDir::read(home_.dataFolder() + "sys/settings.xml"); }

  test::ScopedDataHome home_;
  test::TempDir dir_;
  std::unique_ptr<Engine::cFileSystem> files_;
  std::unique_ptr<Engine::cResourceManager> manager_;
  std::unique_ptr<Engine::cConstants> constants_;
  std::unique_ptr<Engine::cSettings> settings_;
};

TEST_F(SettingsRuns, SavedFileIsOneSortedEscapedUtf16LineAndTheNextRunReadsIt) {
  Engine::cSettings& settings = startRun();
  EXPECT_THROW(Engine::cSettings("sys/settings.xml"), std::string);
  int width = 0;
  EXPECT_TRUE(settings.getInt(L"graphics", L"width", width));
  EXPECT_EQ(width, 1024);
  settings.setInt(L"graphics", L"width", 800);
  int height = 600;
  EXPECT_FALSE(settings.getInt(L"graphics", L"height", height));
  EXPECT_EQ(height, 600);
  settings.setString(L"player", L"name", "A&B <\"x\"> 'y'");
  settings.setWString(L"player", L"note", L"tab\there\nline");
  endRun();

  const std::wstring expected =
      L"<?xml version=\"1.0\" encoding=\"UTF-16\"?><main>"
      L"<Sound music=\"0.5\" />"
      L"<graphics fullscreen=\"0\" height=\"\" width=\"800\" />"
      L"<player name=\"A&amp;B &lt;&quot;x&quot;&gt; &apos;y&apos;\" note=\"tab&#9;here&#10;line\" />"
      L"<sound effects=\"0.7\" />"
      L"</main>";
  EXPECT_EQ(saved(), host::wideToUtf16le(expected, true));
  EXPECT_EQ(saved().substr(0, 2), "\xFF\xFE");

  // The next run: the user copy overrides the shipped file.
  Engine::cSettings& next = startRun();
  EXPECT_TRUE(files_->isUserCopy("sys/settings.xml"));
  width = 0;
  height = 600;
  EXPECT_TRUE(next.getInt(L"graphics", L"width", width));
  EXPECT_EQ(width, 800);
  // Present now, and empty: numbers keep the caller's default, texts come back empty.
  EXPECT_TRUE(next.getInt(L"graphics", L"height", height));
  EXPECT_EQ(height, 600);
  std::wstring heightText = L"default";
  EXPECT_TRUE(next.getWString(L"graphics", L"height", heightText));
  EXPECT_EQ(heightText, L"");
  std::string name;
  std::wstring note;
  EXPECT_TRUE(next.getString(L"player", L"name", name));
  EXPECT_TRUE(next.getWString(L"player", L"note", note));
  EXPECT_EQ(name, "A&B <\"x\"> 'y'");
  EXPECT_EQ(note, L"tab\there\nline");
}

TEST_F(SettingsRuns, MissingGroupIsSavedAsAnEmptyElement) {
  startRun();
  bool on = true;
  EXPECT_FALSE(settings_->getBool(L"New", L"on", on));
  EXPECT_TRUE(on);
  endRun();
  const std::string text = saved();
  EXPECT_NE(text.find(host::wideToUtf16le(L"<New on=\"\" />")), std::string::npos);
  startRun();
  on = true;
  EXPECT_TRUE(settings_->getBool(L"New", L"on", on));
  EXPECT_TRUE(on);
}

TEST_F(SettingsRuns, SetValuesReadBackAsSetOnTheNextRun) {
  Engine::cSettings& settings = startRun();
  const Engine::FloatTriple position = {1.5f, -2.0f, 1e-7f};
  settings.setColor(L"c", L"red", Engine::cColor(1.0f, 0.0f, 0.0f, 1.0f));
  settings.setColor(L"c", L"clear", Engine::cColor(0.0f, 0.0f, 0.5f, 0.0f));  // alpha 0, red 0
  settings.setColor(L"c", L"clamped", Engine::cColor(2.0f, -1.0f, 0.2f, 0.5f));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  settings.setColor(L"c", L"nan", Engine::cColor(nan, 1.0f, nan, nan));  // NaN is written as 0
  settings.setFloat(L"n", L"tenth", 0.1f);
  settings.setFloat(L"n", L"seven", 1.234567f);
  settings.setVector3(L"n", L"position", position);
  settings.setULong(L"n", L"ulong", 4294967295ul);
  settings.setLong(L"n", L"long", -2147483647L - 1);
  settings.setUInt(L"n", L"uint", 7u);
  settings.setInt(L"n", L"int", -12);
  settings.setBool(L"n", L"yes", true);
  settings.setBool(L"n", L"no", false);

  const auto& groups = settings.getGroups();
  EXPECT_EQ(groups.at(L"c").at(L"red"), L"0xffff0000");
  EXPECT_EQ(groups.at(L"c").at(L"clear"), L"0x00000080");
  EXPECT_EQ(groups.at(L"c").at(L"clamped"), L"0x80ff0033");
  EXPECT_EQ(groups.at(L"c").at(L"nan"), L"0x0000ff00");
  EXPECT_EQ(groups.at(L"n").at(L"tenth"), L"0.1");
  EXPECT_EQ(groups.at(L"n").at(L"seven"), L"1.23457");
  EXPECT_EQ(groups.at(L"n").at(L"position").substr(0, 8), L"1.5 -2 1");
  EXPECT_EQ(groups.at(L"n").at(L"yes"), L"1");
  EXPECT_EQ(groups.at(L"n").at(L"no"), L"0");
  endRun();

  Engine::cSettings& next = startRun();
  Engine::cColor clear(1.0f, 1.0f, 1.0f, 1.0f);
  EXPECT_TRUE(next.getColor(L"c", L"clear", clear));
  EXPECT_FLOAT_EQ(clear.a, 0.0f);  // not the caller's alpha
  EXPECT_FLOAT_EQ(clear.r, 0.0f);
  EXPECT_FLOAT_EQ(clear.b, 128.0f / 255.0f);
  Engine::FloatTriple read = {0, 0, 0};
  EXPECT_TRUE(next.getVector3(L"n", L"position", read));
  EXPECT_EQ(read[0], 1.5f);
  EXPECT_EQ(read[1], -2.0f);
  EXPECT_FLOAT_EQ(read[2], 1e-7f);
  unsigned long ul = 0;
  long l = 0;
  unsigned int u = 0;
  int i = 0;
  bool yes = false, no = true;
  EXPECT_TRUE(next.getULong(L"n", L"ulong", ul));
  EXPECT_TRUE(next.getLong(L"n", L"long", l));
  EXPECT_TRUE(next.getUInt(L"n", L"uint", u));
  EXPECT_TRUE(next.getInt(L"n", L"int", i));
  EXPECT_TRUE(next.getBool(L"n", L"yes", yes));
  EXPECT_TRUE(next.getBool(L"n", L"no", no));
  EXPECT_EQ(ul, 4294967295ul);
  EXPECT_EQ(l, -2147483647L - 1);
  EXPECT_EQ(u, 7u);
  EXPECT_EQ(i, -12);
  EXPECT_TRUE(yes);
  EXPECT_FALSE(no);
}

// A save that cannot complete never leaves the destructor: it is logged, left as
// the last-error text, and the saved file of the last run stays as it was.
TEST_F(SettingsRuns, FailedSaveIsLoggedAndKeepsTheOldFile) {
  startRun();
  settings_->setInt(L"graphics", L"width", 640);
  endRun();
  const std::string before = saved();
  ASSERT_FALSE(before.empty());

  startRun();
  // The cap holds every file of the process: it leaves the error log room for
  // its line, whatever the log holds already, and cuts the settings short.
  const size_t cap = test::errorLogText().size() + 4096;
  settings_->setWString(L"big", L"value", std::wstring(cap, L'x'));
  Engine::lastErrorMessage().clear();
  const size_t logged = test::errorLogLines("The settings could not be saved");
  {
    test::ScopedFileSizeLimit limit(cap);
    EXPECT_NO_THROW(settings_.reset());
  }
  EXPECT_EQ(Engine::lastErrorMessage().find("The settings could not be saved to \"sys/settings.xml\": "), 0u)
      << Engine::lastErrorMessage();
  EXPECT_EQ(test::errorLogLines("The settings could not be saved"), logged + 1);
  EXPECT_EQ(saved(), before);
  endRun();
}

TEST_F(SettingsRuns, SaveOverAFolderIsLoggedNotThrown) {
  startRun();
  ASSERT_EQ(0, mkdir((home_.dataFolder() + "sys").c_str(), 0700));
  ASSERT_EQ(0, mkdir((home_.dataFolder() + "sys/settings.xml").c_str(), 0700));
  Engine::lastErrorMessage().clear();
  const size_t logged = test::errorLogLines("The settings could not be saved");
  EXPECT_NO_THROW(settings_.reset());
  EXPECT_NE(Engine::lastErrorMessage().find("Can't open file"), std::string::npos) << Engine::lastErrorMessage();
  EXPECT_EQ(test::errorLogLines("The settings could not be saved"), logged + 1);
}

} // namespace
