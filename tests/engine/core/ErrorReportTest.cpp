// The failure text a player reads: the names of the functions that failed
// taken out wherever they stand, any length of text handled.
#include "engine/core/ErrorReport.h"

#include <gtest/gtest.h>

#include <string>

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
      {"a call without its colon", "the file a::b() names", "the file a::b() names"},
      {"an unqualified call", "getById(): x", "getById(): x"},
      {"a word that is no engine class", "cat: Cat: cDx: c: x", "cat: Cat: c: x"},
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

} // namespace
