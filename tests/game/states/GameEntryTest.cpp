// The entry steps: the command line as a level path that stays inside the data
// root, and the whole entry in a process of its own: the first state, the
// orderly end with exit code 0, and every kind of fatal error reported with
// the restart line and exit code 1, without shutdown.
#include "game/states/GameEntry.h"

#include "engine/core/String.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/ApplicationRig.h"
#include "support/ChildProcess.h"
#include "support/ErrorLog.h"
#include "support/ScopedDataHome.h"
#include "support/TempDir.h"

namespace {

const char* const kUnsafe = "does not name a file inside the data folder";

TEST(GameEntry, CommandLineBecomesALevelPathInsideTheDataRoot) {
  test::errorLogText();
  const std::wstring root = L"/home/ann/Games/Quillmoor/bin/Data/";
  const struct {
    const char* name;
    std::wstring commandLine;
    std::wstring expected;
    bool unsafe;
  } cases[] = {
      {"below the root, backslashes and capitals", root + L"Levels\\N7.XML", L"levels/n7.xml", false},
      {"the root in other case and separators", L"\\HOME\\ann\\games\\quillmoor\\BIN\\data\\levels\\n7.xml",
       L"levels/n7.xml", false},
      {"non-ASCII capitals stay as the file index keeps them", root + L"Levels/Ärger.xml", L"levels/Ärger.xml",
       false},
      {"elsewhere", L"/tmp/levels/n7.xml", L"", false},
      {"quoted", L"\"" + root + L"levels/n7.xml\"", L"", false},
      {"root differs in a middle folder", L"/home/ann/Games/Other/bin/Data/levels/n7.xml", L"", false},
      {"root in the middle of the path", L"/mnt" + root + L"levels/n7.xml", L"", false},
      {"climbs out", root + L"levels/../../../../.ssh/id_rsa", L"", true},
      {"a dot part", root + L"./levels/n7.xml", L"", true},
      {"an empty part", root + L"levels//n7.xml", L"", true},
      {"absolute after the root", root + L"/etc/passwd", L"", true},
      {"the root alone", root, L"", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t before = test::errorLogLines(kUnsafe);
    EXPECT_EQ(levelPathFromCommandLine(c.commandLine, root), c.expected);
    EXPECT_EQ(test::errorLogLines(kUnsafe), before + (c.unsafe ? 1 : 0));
  }
  // The root's own non-ASCII capitals are matched without case.
  EXPECT_EQ(levelPathFromCommandLine(L"/home/ÜLLA/Data/Levels/a.xml", L"/home/ülla/Data/"), L"levels/a.xml");
}

TEST(GameEntry, CommandLineIsTheFirstArgumentOnly) {
  char program[] = "quillmoor";
  char level[] = "/data/Уровень.xml";
  char extra[] = "--fast";
  char* none[] = {program};
  char* args[] = {program, level, extra};
  EXPECT_EQ(commandLineFromArgs(1, none), L"");
  EXPECT_EQ(commandLineFromArgs(3, args), L"/data/Уровень.xml");
}

TEST(GameEntry, RelativeLevelPathIsTakenFromTheCurrentFolder) {
  const std::wstring here = Engine::toWide(std::filesystem::current_path().string());
  char program[] = "quillmoor";
  char relative[] = "Data/./Levels/n5.xml";
  char* args[] = {program, relative};
  const std::wstring line = commandLineFromArgs(2, args);
  EXPECT_EQ(line, here + L"/Data/Levels/n5.xml");
  // And so it names a level inside a data root below the current folder.
  EXPECT_EQ(levelPathFromCommandLine(line, here + L"/Data/"), L"levels/n5.xml");
}

// One run of the entry probe: its exit code and every line it wrote.
struct ProbeRun {
  int code;
  std::vector<std::string> lines;
  bool has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
  bool mentions(const std::string& part) const {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(part) != std::string::npos; });
  }
};

class GameEntryRun : public testing::Test {
protected:
  ProbeRun run(const std::string& mode, const std::string& commandLine = "") {
    std::vector<std::string> args{folder.path(), mode};
    if (!commandLine.empty()) args.push_back(commandLine);
    test::ChildProcess child(QM_GAME_ENTRY_PROBE, args,
                             {{"QUILLMOOR_HEADLESS", "1"},
                              {"SDL_AUDIODRIVER", "dummy"},
                              {"QUILLMOOR_DATA_ROOT", std::nullopt},
                              {"QUILLMOOR_FRAME_LIMIT", "100"}});
    ProbeRun result{child.wait(), {}};
    if (child.running()) ADD_FAILURE() << "the probe (" << mode << ") did not end; killed. " << child.whereItStands();
    for (std::string line = child.readLine(); !line.empty(); line = child.readLine()) {
      result.lines.push_back(line);
    }
    return result;
  }

  test::ScopedDataHome home;
  test::TempDir folder;
};

TEST_F(GameEntryRun, NormalStartRunsTheIntroAndEndsWithZero) {
  const ProbeRun r = run("quit");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.lines, (std::vector<std::string>{"intro Init level= CurrentLevel=0 sounds=1 player=none", "intro Update",
                                               "intro Cleanup", "release hook", "returned 0"}));
}

TEST_F(GameEntryRun, LevelFileOnTheCommandLineStartsThePlayState) {
  const ProbeRun r = run("quit", folder.path() + "/bin/Data/Levels\\CUSTOM.XML");
  EXPECT_EQ(r.code, 0);
  EXPECT_TRUE(r.has("play Init level=levels/custom.xml CurrentLevel=0 sounds=1 player=none"))
      << testing::PrintToString(r.lines);
  EXPECT_TRUE(r.has("plays levels/custom.xml number=-1 recorded=0 CurrentLevel=0"));
}

// A path outside the data root, or a file not there, plays level 1 (the
// player's numbering, file n0.xml) and says so on stderr naming both files;
// neither is written for anyone.
TEST_F(GameEntryRun, LevelFileThatCannotBePlayedPlaysLevelOneAndSaysSo) {
  const struct {
    const char* name;
    std::string commandLine;
    std::string said;
  } cases[] = {
      {"outside the data root", "/tmp/Levels/N7.XML",
       "Level file \"/tmp/Levels/N7.XML\" is not inside the data folder; playing level 1 (Levels/n0.xml) instead."},
      {"not there", folder.path() + "/bin/Data/Levels/zz.xml",
       "Level file \"" + folder.path() + "/bin/Data/Levels/zz.xml\" was not found; playing level 1 (Levels/n0.xml) instead."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ProbeRun r = run("quit", c.commandLine);
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.has(c.said)) << testing::PrintToString(r.lines);
    EXPECT_TRUE(r.has("plays Levels/n0.xml number=0 recorded=0 CurrentLevel=0")) << testing::PrintToString(r.lines);
  }
}

TEST(GameEntry, NumberedLevelIsTheMapsLevelFileOnly) {
  const struct {
    std::wstring path;
    int level;
  } cases[] = {
      {L"levels/n0.xml", 0},  {L"levels/n5.xml", 5},     {L"levels/n7.xml", 7},   {L"levels/n05.xml", -1},
      {L"levels/n.xml", -1},  {L"levels/n5.xml.bak", -1}, {L"levels/n-1.xml", -1}, {L"levels/x5.xml", -1},
      {L"other/n5.xml", -1},  {L"levels/n99999999999.xml", -1}, {L"", -1},
      // Beyond the map's eight levels: a test level of the data root, no level of the map.
      {L"levels/n8.xml", -1}, {L"levels/n12.xml", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Engine::toNarrow(c.path));
    EXPECT_EQ(numberedLevel(c.path, 8), c.level);
  }
}

// Any level file on the command line is played in the folder's current
// player's company (their store loaded: the map after it is theirs); a file
// that is none of the map's levels is written for nobody.
TEST_F(GameEntryRun, CommandLineLevelIsPlayedWithTheCurrentPlayersStore) {
  const std::string data = home.dataFolder(test::kRigAppDirectory);
  const std::string custom = folder.path() + "/bin/Data/Levels/custom.xml";
  EXPECT_TRUE(run("quit", custom).has("play Init level=levels/custom.xml CurrentLevel=0 sounds=1 player=none"));
  test::TempDir::writeFile(data + "profiles.xml",
                           "<Profiles NextID=\"2\" CurrentUser=\"Bea\" NowPlaying=\"0\">"
                           "<Profile Name=\"Bea\" ID=\"1\"/></Profiles>");
  test::TempDir::writeFile(data + "00000001.xml", "<Props><prop Name=\"CurrentLevel\" Val=\"2\" Type=\"Int\"/></Props>");
  const ProbeRun played = run("quit", custom);
  EXPECT_EQ(played.code, 0);
  EXPECT_TRUE(played.has("play Init level=levels/custom.xml CurrentLevel=2 sounds=1 player=Bea"))
      << testing::PrintToString(played.lines);
  EXPECT_TRUE(played.has("plays levels/custom.xml number=-1 recorded=0 CurrentLevel=2"));
  // A map level's file that is not there: level 0, and Bea's next level stays.
  const ProbeRun missing = run("quit", folder.path() + "/bin/Data/Levels/n5.xml");
  EXPECT_TRUE(missing.has("plays Levels/n0.xml number=0 recorded=0 CurrentLevel=2"))
      << testing::PrintToString(missing.lines);
}

TEST_F(GameEntryRun, FatalErrorsAreReportedAndEndWithOneWithoutShutdown) {
  const std::string restart = "Restart the game please.";
  const struct {
    const char* mode;
    const char* text;
    std::string advice;  // the line after the text
  } cases[] = {
      {"throw-text", "level file is broken", restart},
      {"throw-engine", "Aim not found.", restart},
      {"throw-std", "Unknown sound id: fanfare", restart},
      {"throw-wide", "Неизвестное состояние вида: burn", restart},
      {"throw-other", "Graphics device lost.", restart},
      // The player reads what failed, not in which function; the sounds'
      // table is the game's data, which a restart would meet again.
      {"duplicate-sound", "duplicated sound id: click in \"GameSounds.xml\"", Engine::DAMAGED_DATA_LINE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    const ProbeRun r = run(c.mode);
    EXPECT_EQ(r.code, 1);
    const auto error = std::find(r.lines.begin(), r.lines.end(), std::string("Error: ") + c.text);
    ASSERT_NE(error, r.lines.end()) << testing::PrintToString(r.lines);
    ASSERT_NE(error + 1, r.lines.end());
    EXPECT_EQ(*(error + 1), c.advice);
    EXPECT_FALSE(r.mentions("Cleanup"));
    EXPECT_FALSE(r.mentions("release hook"));
    EXPECT_FALSE(r.mentions("returned"));
  }
}

// A level resumed from a save that meets a fatal error would meet it again on
// every Continue: its save is set aside before the report.
TEST_F(GameEntryRun, FatalErrorOfAResumedLevelSetsItsSaveAside) {
  const ProbeRun r = run("throw-in-resumed-level");
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.has("Error: the level broke")) << testing::PrintToString(r.lines);
  std::vector<std::string> saves;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path())) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("resumed.sav", 0) == 0) saves.push_back(name);
  }
  EXPECT_EQ(saves, std::vector<std::string>{"resumed.sav.bad"});
}

} // namespace
