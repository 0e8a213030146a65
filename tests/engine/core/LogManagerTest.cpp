// The channel registry: one channel per exact name, one line sequence for all.
#include "engine/core/LogManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>

#include "engine/core/String.h"
#include "engine/platform/ProcessHelpers.h"
#include "host/Sys.h"
#include "support/TempDir.h"

namespace {

// Channels live as long as the process, so each run of a test (repeats too) uses
// names of its own and opens them in a fresh temporary folder: a name reused by
// a repeat would give back the channel still writing into the last run's folder.
class LogManager : public testing::Test {
protected:
  void SetUp() override { Engine::setLogFolder(Engine::toWide(folder.path())); }
  void TearDown() override { Engine::setLogFolder(L""); }

  std::wstring name(const char* suffix) const {
    const std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
    return Engine::toWide(test + "_" + std::to_string(run_) + suffix);
  }
  std::string contents(const std::wstring& channel) const {
    return test::TempDir::read(folder.file(Engine::toNarrow(channel) + ".log"));
  }

  test::TempDir folder;

private:
  static int nextRun() {
    static int runs = 0;
    return ++runs;
  }
  const int run_ = nextRun();
};

// The line numbers of a file's lines, in order (the header has none).
std::vector<long> lineNumbers(const std::string& text) {
  static const std::regex stamp(R"(\n\[\d\d:\d\d:\d\d - (\d{5,})\]\t)");
  std::vector<long> numbers;
  for (std::sregex_iterator it(text.begin(), text.end(), stamp), end; it != end; ++it) {
    numbers.push_back(std::stol((*it)[1].str()));
  }
  return numbers;
}

size_t headerCount(const std::string& text) {
  static const std::regex header(R"(\d\d/\d\d/\d{4} - \d\d:\d\d:\d\d -{56}\n)");
  return static_cast<size_t>(std::distance(std::sregex_iterator(text.begin(), text.end(), header),
                                           std::sregex_iterator()));
}

TEST_F(LogManager, SameNameGivesTheSameChannelWithOneHeader) {
  Engine::cLogManager* manager = Engine::cLogManager::getInstance();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(Engine::cLogManager::getInstance(), manager);
  Engine::cLog* first = manager->getLog(name(""), true);
  first->printf("one");
  Engine::cLog* again = manager->getLog(name(""), true); // truncate ignored: already open
  EXPECT_EQ(again, first);
  again->printf("two");
  const std::string text = contents(name(""));
  EXPECT_EQ(headerCount(text), 1u) << text;
  EXPECT_EQ(lineNumbers(text).size(), 2u) << text;
}

TEST_F(LogManager, NamesDifferingInCaseAreDifferentChannels) {
  Engine::cLogManager* manager = Engine::cLogManager::getInstance();
  Engine::cLog* lower = manager->getLog(name("chan"), true);
  Engine::cLog* upper = manager->getLog(name("CHAN"), true);
  EXPECT_NE(lower, upper);
  lower->printf("lower");
  upper->printf("upper");
  EXPECT_NE(contents(name("chan")).find("\tlower\n"), std::string::npos);
  EXPECT_NE(contents(name("CHAN")).find("\tupper\n"), std::string::npos);
  EXPECT_EQ(contents(name("chan")).find("upper"), std::string::npos);
}

TEST_F(LogManager, LineNumbersAreSharedByAllChannels) {
  Engine::cLogManager* manager = Engine::cLogManager::getInstance();
  Engine::cLog* a = manager->getLog(name("A"), true);
  Engine::cLog* b = manager->getLog(name("B"), true);
  a->printf("a1");
  b->wprintf(L"b1");
  a->wprintf(L"a2");
  b->printf("b2");
  const std::vector<long> inA = lineNumbers(contents(name("A")));
  const std::vector<long> inB = lineNumbers(contents(name("B")));
  ASSERT_EQ(inA.size(), 2u);
  ASSERT_EQ(inB.size(), 2u);
  EXPECT_EQ(inB[0], inA[0] + 1);
  EXPECT_EQ(inA[1], inA[0] + 2);
  EXPECT_EQ(inB[1], inA[0] + 3);
}

TEST_F(LogManager, FirstLineOfARunIsNumberZeroWhicheverChannelItLandsIn) {
  // A fresh process, in which no line has been written yet. It runs this test
  // again with a folder of its own and reports the numbers it finds on stderr.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        // Built before the test's own code ran, without anyone asking for it.
        const bool builtEarly = Engine::cSingleton<Engine::cLogManager>::getInstance() != nullptr;
        Engine::cLogManager* manager = Engine::cLogManager::getInstance();
        manager->getLog(name("second"), true); // opened first, written second
        manager->getLog(name("first"), true)->printf("first");
        manager->getLog(name("second"), true)->printf("second");
        const std::vector<long> first = lineNumbers(contents(name("first")));
        const std::vector<long> second = lineNumbers(contents(name("second")));
        std::fprintf(stderr, "built early %d, first %ld, second %ld\n", builtEarly ? 1 : 0,
                     first.size() == 1 ? first[0] : -1L, second.size() == 1 ? second[0] : -1L);
        std::filesystem::remove_all(folder.path()); // exit skips the fixture's clean-up
        std::exit(0);
      },
      testing::ExitedWithCode(0), "built early 1, first 0, second 1\n");
}

TEST_F(LogManager, SecondManagerIsRefused) {
  ASSERT_NE(Engine::cLogManager::getInstance(), nullptr);
  try {
    Engine::cLogManager second;
    ADD_FAILURE() << "a second manager was built";
  } catch (const std::string& error) {
    EXPECT_EQ(error, "Object already exist.");
  }
}

TEST_F(LogManager, FailedOpenLeavesNoChannelSoALaterCallRetries) {
  const std::string sub = folder.file("later");
  Engine::setLogFolder(Engine::toWide(sub));
  EXPECT_THROW(Engine::cLogManager::getInstance()->getLog(name(""), true), Engine::cString<std::wstring>);
  ASSERT_TRUE(host::makeDirs(sub, 0700));
  Engine::cLog* log = Engine::cLogManager::getInstance()->getLog(name(""), true);
  ASSERT_NE(log, nullptr);
  log->printf("now open");
  EXPECT_NE(test::TempDir::read(sub + "/" + Engine::toNarrow(name("")) + ".log").find("\tnow open\n"),
            std::string::npos);
}

} // namespace
