// The failure text a player reads: the names of the functions that failed
// taken out wherever they stand, any length of text handled.
#include "engine/core/ErrorReport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "support/SourceTree.h"

namespace {

TEST(ErrorReport, TextForThePlayerHasNoFunctionNamesWhereverTheyStand) {
  const std::string megabyte(1 << 20, 'w');
  std::string manyNames;
  for (int i = 0; i < 40000; ++i) manyNames += "Game::addUnit(): ";
  // Calls that are no qualified name, with no "::" anywhere after them.
  std::string manyCalls;
  for (int i = 0; i < 200000; ++i) manyCalls += "f(): ";
  struct Case {
    const char* name;
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {"a method first", "cUnit::setGoal(): goal is not 0", "goal is not 0"},
      {"nested names and a destructor", "A::B::~B(): lost", "lost"},
      {"an engine class first", "cD3DGraphics: the graphics settings were not stored",
       "the graphics settings were not stored"},
      // The refused level files' own texts: the file's name, then the function's.
      {"after a level file's name", "levels/h_unknown_view_state.xml: ViewState::getById(): undefined state id: nosuchstate",
       "levels/h_unknown_view_state.xml: undefined state id: nosuchstate"},
      {"after a full path", "/home/wren/Data/Levels/n3.xml: Game::addUnit(): unit type 99 not found",
       "/home/wren/Data/Levels/n3.xml: unit type 99 not found"},
      {"an engine class after a file's name", "Units/Mill.xml: cUnitView: no view states",
       "Units/Mill.xml: no view states"},
      {"one after another", "n1.xml: Game::loadSavedLevel(): cSaveStream: 4 bytes asked", "n1.xml: 4 bytes asked"},
      {"on a later line and after a semicolon", "Level n1.xml refused\nGame::addUnit(): type 3; cTutorial::showTip(): x",
       "Level n1.xml refused\ntype 3; x"},
      {"in brackets", "refused (Game::addUnit(): type 3)", "refused (type 3)"},
      {"no space after the colon", "A::b():x", "x"},
      // Not the name of a function that failed.
      {"calls without their colon", "the file a::b() names, and cUnitView too", "the file a::b() names, and cUnitView too"},
      {"an unqualified call", "getById(): x", "getById(): x"},
      {"words that are no class of the program", "cat: Cat: cDx: c: x", "cat: Cat: cDx: c: x"},
      // A player's name has the shape of a class name as often as not.
      {"a profile's name of a class's shape", "Profile cJohn: damaged", "Profile cJohn: damaged"},
      {"the same name first", "cJohn: damaged", "cJohn: damaged"},
      {"a class name only as the start of a word", "cUnitViews: x; cUnitView2: y", "cUnitViews: x; cUnitView2: y"},
      {"inside a path or a file name", "Data/cUnit: x; a.cName: y; x-A::b(): z", "Data/cUnit: x; a.cName: y; x-A::b(): z"},
      {"not a qualified name", "A::b::(): y; ::b(): z; A::1b(): w", "A::b::(): y; ::b(): z; A::1b(): w"},
      {"a destructor's mark only last", "A::~B::c(): x", "A::~B::c(): x"},
      {"plain text", "Can't open file \"sys/a.xml\"", "Can't open file \"sys/a.xml\""},
      {"empty", "", ""},
      {"a name at the very end", "x A::b():", "x "},
      // Any length: nothing recurses per character.
      {"a megabyte of word characters", megabyte, megabyte},
      {"a megabyte of name characters", megabyte + "::" + megabyte + "(): x", "x"},
      {"a megabyte of names", manyNames + "end", "end"},
      {"a megabyte of unqualified calls", manyCalls, manyCalls},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Engine::withoutFunctionNames(c.text), c.shown);
  }
}

// Every class name the program's texts put before a colon, at a throw site,
// a log line or as the reader that requireDocument names, goes: a new one
// that the list of names misses fails here, naming the file that uses it.
TEST(ErrorReport, EveryClassNameTheProgramsTextsCarryIsTakenOut) {
  const std::regex prefix("\"(c[A-Z][A-Za-z0-9_]*): ");
  const std::regex reader("requireDocument\\([^;]*\"(c[A-Z][A-Za-z0-9_]*)\"\\)");
  size_t names = 0;
  for (const char* folder : {"engine", "game", "host"}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(test::sourceFolder(folder))) {
      const std::string ext = entry.path().extension().string();
      if (ext != ".cpp" && ext != ".h") continue;
      std::ifstream in(entry.path());
      const std::string source((std::istreambuf_iterator<char>(in)), {});
      for (const std::regex* pattern : {&prefix, &reader}) {
        for (std::sregex_iterator it(source.begin(), source.end(), *pattern), end; it != end; ++it) {
          const std::string name = (*it)[1];
          ++names;
          EXPECT_EQ(Engine::withoutFunctionNames(name + ": x"), "x") << name << " in " << entry.path();
        }
      }
    }
  }
  // The scan itself found the program's sources.
  EXPECT_GT(names, 20u);
}

} // namespace
