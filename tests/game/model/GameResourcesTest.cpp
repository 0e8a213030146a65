// Resource amounts: the arithmetic and its signal, the data-document reader, the
// text form and the save form with its checks against damaged saves.
#include "game/model/GameResources.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/String.h"
#include "game/model/GameConfig.h"
#include "game/model/SaveFormatError.h"
#include "game/model/SaveStream.h"
#include "support/game/GameConfigRig.h"

namespace {

using Amounts = cGameResources::Amounts;

// Exercises cGameResources through its public calls. Most tests build a set from a table of
// amounts, run one operation on it and compare what getAmounts returns with the expected table.
// Where signals matter, a listener is connected after the set is filled and before the call under
// test, so it counts only that call. Tests that look up resource names run on the fixture, which
// builds a configuration first; the others work on bare ids. Save tests compare or feed byte
// vectors made from lists of ints.
cGameResources setOf(const Amounts& amounts) {
  cGameResources set;
  // Filling goes through insert because it stores zero and negative amounts as given and raises no
  // signal, so a table can start a set in a state that the operators need not produce.
  for (const auto& entry : amounts) set.insert(entry.first, entry.second);
  return set;
}

// Uses the stream's own writeInt, so tests built on it pin which ints are saved and in what order,
// not how a single int is laid out in bytes.
std::vector<uint8_t> intsAsBytes(const std::vector<int32_t>& values) {
  cSaveStream stream;
  for (int32_t value : values) cSaveStream::writeInt(stream, value);
  return stream.bytes();
}

// Resource ids of the configuration the fixture builds.
enum { Money = 0, Steel = 1, Brick = 2 };

// Gives the tests a configuration with three resources. Their order in the XML must match the enum
// above, since the tests mix ids from the enum with names looked up in the configuration.
class GameResourcesTest : public ::testing::Test {
protected:
  GameResourcesTest() {
    test::GameDataFiles files;
    files.resources = "<Resources><R Name=\"Money\"/><R Name=\"Steel\"/><R Name=\"Brick\"/></Resources>";
    rig_ = std::make_unique<test::GameConfigRig>(files);
    rig_->build();
  }
  std::unique_ptr<test::GameConfigRig> rig_;
};

} // namespace

// Each case runs on a fresh set and must signal exactly once, even when the amounts stay as they
// were, as in "clear empty" or a division by zero.
TEST(GameResources, OperationsChangeAmountsAndSignalOnce) {
  enum Op { Add, Subtract, SubtractKeepOne, Divide, DivideKeepOne, IncrementPositive, Assign, Clear };
  // The operand is read by Add, Subtract, SubtractKeepOne and Assign, the divisor by the two
  // divisions; cases of other operations leave them at {} and 0.
  struct Case {
    const char* name;
    Amounts start;
    Op op;
    Amounts operand;
    int divisor;
    Amounts expected;
  };
  // The keep-one forms stop a positive amount from falling below 1: Steel 2 minus 9 would be -7
  // and becomes 1, and 9 / 10 gives 0 and becomes 1. Amounts at 0 or below are not touched, so -7
  // divided by 10 stays -7, while the plain division turns -7 / 2 into -3.
  const Case cases[] = {
      {"add enters absent ids at 0", {{Money, 5}}, Add, {{Money, 3}, {Steel, -2}}, 0, {{Money, 8}, {Steel, -2}}},
      {"subtract from empty goes negative", {}, Subtract, {{Money, 30}}, 0, {{Money, -30}}},
      {"subtract keeps other ids", {{Money, 30}, {Brick, 1}}, Subtract, {{Money, 10}}, 0, {{Money, 20}, {Brick, 1}}},
      {"keep-one leaves 1", {{Money, 20}}, SubtractKeepOne, {{Money, 30}}, 0, {{Money, 1}}},
      {"keep-one exact gives 1", {{Money, 30}}, SubtractKeepOne, {{Money, 30}}, 0, {{Money, 1}}},
      {"keep-one skips 0", {{Money, 0}}, SubtractKeepOne, {{Money, 30}}, 0, {{Money, 0}}},
      {"keep-one skips absent", {{Steel, 4}}, SubtractKeepOne, {{Money, 30}}, 0, {{Steel, 4}}},
      {"keep-one skips negative", {{Money, -3}}, SubtractKeepOne, {{Money, 1}}, 0, {{Money, -3}}},
      {"keep-one partly", {{Money, 50}, {Steel, 2}}, SubtractKeepOne, {{Money, 20}, {Steel, 9}}, 0,
       {{Money, 30}, {Steel, 1}}},
      {"divide truncates toward zero", {{Money, 9}, {Steel, 25}, {Brick, 0}}, Divide, {}, 10,
       {{Money, 0}, {Steel, 2}, {Brick, 0}}},
      {"divide negative", {{Money, -7}}, Divide, {}, 2, {{Money, -3}}},
      {"divide by zero keeps amounts", {{Money, 7}}, Divide, {}, 0, {{Money, 7}}},
      {"divide keep-one", {{Money, 9}, {Steel, 25}, {Brick, 0}}, DivideKeepOne, {}, 10,
       {{Money, 1}, {Steel, 2}, {Brick, 0}}},
      {"divide keep-one leaves negatives", {{Money, -7}, {Steel, 7}}, DivideKeepOne, {}, 10,
       {{Money, -7}, {Steel, 1}}},
      {"divide keep-one by zero keeps amounts", {{Money, 9}}, DivideKeepOne, {}, 0, {{Money, 9}}},
      {"increment positive", {{Money, 1}, {Steel, 0}, {Brick, -1}}, IncrementPositive, {}, 0,
       {{Money, 2}, {Steel, 0}, {Brick, -1}}},
      {"assign replaces", {{Money, 1}}, Assign, {{Steel, 2}}, 0, {{Steel, 2}}},
      {"assign the same amounts", {{Money, 1}}, Assign, {{Money, 1}}, 0, {{Money, 1}}},
      {"clear", {{Money, 1}, {Steel, 2}}, Clear, {}, 0, {}},
      {"clear empty", {}, Clear, {}, 0, {}},
      // Amounts at the int range's ends stay there instead of overflowing.
      {"add saturates", {{Money, INT32_MAX - 1}}, Add, {{Money, 5}}, 0, {{Money, INT32_MAX}}},
      {"subtract saturates", {{Money, INT32_MIN + 1}}, Subtract, {{Money, 5}}, 0, {{Money, INT32_MIN}}},
      {"subtract the lowest amount", {{Money, 0}}, Subtract, {{Money, INT32_MIN}}, 0, {{Money, INT32_MAX}}},
      {"keep-one saturates", {{Money, 1}}, SubtractKeepOne, {{Money, INT32_MIN}}, 0, {{Money, INT32_MAX}}},
      {"increment the highest amount", {{Money, INT32_MAX}}, IncrementPositive, {}, 0, {{Money, INT32_MAX}}},
      {"divide the lowest amount by -1", {{Money, INT32_MIN}}, Divide, {}, -1, {{Money, INT32_MAX}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cGameResources set = setOf(c.start);
    const cGameResources operand = setOf(c.operand);
    // Keeps the pointer handed to the listener, so that one comparison checks both the number of
    // signals and that the set reports itself.
    std::vector<const cGameResources*> signalled;
    set.connectChanged([&](cGameResources* changed) { signalled.push_back(changed); });
    switch (c.op) {
      case Add: set += operand; break;
      case Subtract: set -= operand; break;
      case SubtractKeepOne: set.subtractKeepOne(operand); break;
      case Divide: set /= c.divisor; break;
      case DivideKeepOne: set.divideKeepOne(c.divisor); break;
      case IncrementPositive: set.incrementPositive(); break;
      case Assign: set = operand; break;
      case Clear: set.clear(); break;
    }
    // Compares entries, not just amounts: an id held at 0 differs from an id that is absent, so an
    // operation may neither drop nor add zero entries unnoticed.
    EXPECT_EQ(c.expected, set.getAmounts());
    EXPECT_EQ(std::vector<const cGameResources*>{&set}, signalled);
  }
}

// Emptiness depends on the amounts, not on the number of entries: a lone 0 is empty, a lone -1 is
// not. An absent id reads as 0.
TEST(GameResources, EmptinessEnoughAndAmounts) {
  EXPECT_TRUE(setOf({}).isEmpty());
  EXPECT_TRUE(setOf({{Money, 0}}).isEmpty());
  EXPECT_FALSE(setOf({{Money, -1}}).isEmpty());
  EXPECT_EQ(0, setOf({{Money, 3}}).getAmount(Steel));
  EXPECT_EQ(3, setOf({{Money, 3}}).getAmount(Money));

  struct Case {
    const char* name;
    Amounts held;
    Amounts required;
    bool enough;
  };
  // A required 0 is ignored even if its id is not held. Any other requirement needs an entry, so a
  // need of -1 is met by a held 0 but not by an absent id, although getAmount gives 0 for both.
  const Case cases[] = {
      {"equal amount, zero entry ignored", {{Money, 10}}, {{Money, 10}, {Steel, 0}}, true},
      {"missing id", {{Money, 10}}, {{Steel, 1}}, false},
      {"nothing required", {{Money, 10}}, {}, true},
      {"nothing held, nothing required", {}, {}, true},
      {"too little", {{Money, 9}}, {{Money, 10}}, false},
      {"held at 0 for a negative need", {{Money, 0}}, {{Money, -1}}, true},
      {"absent for a negative need", {}, {{Money, -1}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.enough, setOf(c.held).isEnough(setOf(c.required)));
  }
}

TEST(GameResources, CopyStartsUnconnectedAndAssignmentKeepsConnections) {
  cGameResources original = setOf({{Money, 4}});
  int originalSignals = 0;
  original.connectChanged([&](cGameResources*) { ++originalSignals; });

  cGameResources copy(original);
  // Both changes would raise originalSignals if the copy had taken over the listener, and would
  // alter Money if the two sets shared their amounts.
  copy += setOf({{Money, 1}});
  copy.clear();
  EXPECT_EQ(0, originalSignals);
  EXPECT_EQ(4, original.getAmount(Money));

  // The listener connected before the assignment must survive it: the assignment is the first
  // signal, the addition the second, and Steel ends at 2 + 1 = 3.
  original = setOf({{Steel, 2}});
  original += setOf({{Steel, 1}});
  EXPECT_EQ(2, originalSignals);
  EXPECT_EQ((Amounts{{Steel, 3}}), original.getAmounts());
}

// The result of insert tells whether the id was new. A second insert of Money returns false and
// leaves 5 in place instead of 9.
TEST(GameResources, InsertKeepsPresentAmounts) {
  cGameResources set;
  int signals = 0;
  set.connectChanged([&](cGameResources*) { ++signals; });
  EXPECT_TRUE(set.insert(Money, 5));
  EXPECT_FALSE(set.insert(Money, 9));
  EXPECT_EQ(5, set.getAmount(Money));
  EXPECT_EQ(0, signals);
}

TEST_F(GameResourcesTest, LoadXmlFirstEntryWinsAndAddsToWhatIsHeld) {
  cGameResources set = setOf({{Steel, 3}});
  int signals = 0;
  set.connectChanged([&](cGameResources*) { ++signals; });
  // Money keeps its first count, 5, and the Steel already held stays 3 rather than 9. Entries with
  // a missing or empty name are skipped, and Brick without a Count enters at 0.
  set.loadXML(test::parseXml(
      "<UpIn><R Name=\"Money\" Count=\"5\"/><R Name=\"Money\" Count=\"7\"/><R Count=\"8\"/>"
      "<R Name=\"\" Count=\"8\"/><R Name=\"Steel\" Count=\"9\"/><R Name=\"Brick\"/>"
      "<R Name=\"Wood\" Count=\"-2\"/></UpIn>"));
  // getId registers a name it does not know, so the 3 alone does not show that loading did it; the
  // comparison below does, by finding -2 under this id. The 3 also shows that the nameless entries
  // used up no id.
  const int wood = getGameConfig().getResourceNames().getId(L"Wood");
  EXPECT_EQ(3, wood);  // registered after the configuration's resources
  EXPECT_EQ((Amounts{{Money, 5}, {Steel, 3}, {Brick, 0}, {wood, -2}}), set.getAmounts());
  EXPECT_EQ(0, signals);

  cGameResources zero;
  zero.loadXML(test::parseXml("<ResIn><R Name=\"Brick\"/></ResIn>"));
  EXPECT_EQ((Amounts{{Brick, 0}}), zero.getAmounts());
  EXPECT_TRUE(zero.isEmpty());
  // A null node is accepted and adds nothing, so the Brick entry from before is still the only
  // one.
  zero.loadXML(nullptr);
  EXPECT_EQ(1u, zero.getAmounts().size());
}

// Counts are accepted up to 1000000000, and one step beyond that is refused on either side of
// zero. The error thrown is a string that must name both the resource and the count.
TEST_F(GameResourcesTest, LoadXmlRefusesCountsNoLevelCanHold) {
  for (const char* count : {"-2147483648", "2147483647", "1000000001", "-1000000001"}) {
    SCOPED_TRACE(count);
    cGameResources set;
    try {
      set.loadXML(test::parseXml(std::string("<UpIn><R Name=\"Steel\" Count=\"") + count + "\"/></UpIn>"));
      ADD_FAILURE() << "taken";
    } catch (const Engine::cString<std::string>& error) {
      EXPECT_NE(error.find("\"Steel\""), std::string::npos) << error;
      EXPECT_NE(error.find(count), std::string::npos) << error;
    }
  }
  cGameResources edge;
  edge.loadXML(test::parseXml("<UpIn><R Name=\"Steel\" Count=\"1000000000\"/></UpIn>"));
  EXPECT_EQ(edge.getAmount(Steel), 1000000000);
}

// The shortfall is the required amount minus the held one, capped at the int range: INT32_MAX -
// (-5) and 1 - INT32_MIN both lie above INT32_MAX and come out as INT32_MAX.
TEST(GameResources, ShortfallCannotOverflow) {
  const cGameResources held = setOf({{Money, -5}, {Steel, INT32_MIN}});
  const cGameResources missing = held.shortfall(setOf({{Money, INT32_MAX}, {Steel, 1}}));
  EXPECT_EQ((Amounts{{Money, INT32_MAX}, {Steel, INT32_MAX}}), missing.getAmounts());
}

TEST_F(GameResourcesTest, TextFormAndResourceNames) {
  const cGameResources set = setOf({{Money, 100}, {Steel, 5}, {Brick, -3}});
  EXPECT_EQ(L"Money 100 Steel 5 Brick -3 ", set.toString(false));
  // Passing true leaves out the names but keeps the space on both sides of an amount, hence the
  // double spaces between amounts. An id without a name looks the same even with false.
  EXPECT_EQ(L" 100  5  -3 ", set.toString(true));
  EXPECT_EQ(L"", setOf({}).toString(false));
  EXPECT_EQ(L" 7 ", setOf({{42, 7}}).toString(false));  // an id without a name

  // Having a resource takes more than an entry: Brick is held at -3 and counts as not there.
  EXPECT_TRUE(set.hasResource(L"Money"));
  EXPECT_FALSE(set.hasResource(L"Brick"));
  EXPECT_FALSE(set.hasResource(L"Gold"));
  EXPECT_EQ(3, getGameConfig().getResourceNames().getId(L"Gold"));  // asking registered it
}

TEST(GameResources, SaveFormIsCountThenPairsInIdOrder) {
  cSaveStream stream;
  // The ids are given out of order on purpose; the saved pairs must still run 0, then 2, after the
  // count of 2.
  setOf({{2, 50}, {0, 7}}).save(stream);
  EXPECT_EQ(intsAsBytes({2, 0, 7, 2, 50}), stream.bytes());

  cSaveStream empty;
  setOf({}).save(empty);
  EXPECT_EQ(intsAsBytes({0}), empty.bytes());
}

TEST(GameResources, LoadInsertsWithoutClearingOrSignalling) {
  // Two pairs, Money 9 and Steel 1, followed by a 77 that stands for whatever the save holds after
  // the set.
  const std::vector<uint8_t> stored = intsAsBytes({2, Money, 9, Steel, 1, 77});
  cGameResources set = setOf({{Money, 3}});
  int signals = 0;
  set.connectChanged([&](cGameResources*) { ++signals; });
  cSaveStream stream(stored);
  set.load(stream);
  EXPECT_EQ((Amounts{{Money, 3}, {Steel, 1}}), set.getAmounts());
  EXPECT_EQ(0, signals);
  EXPECT_EQ(77, cSaveStream::readInt(stream));  // exactly the set's bytes were read

  // Clearing signals, so it has to come after the check of the signal count. With the set emptied,
  // the stored Money 9 is taken this time instead of losing to the held 3.
  set.clear();
  cSaveStream again(stored);
  set.load(again);
  EXPECT_EQ((Amounts{{Money, 9}, {Steel, 1}}), set.getAmounts());
}

TEST(GameResources, DamagedSaveFormsThrowSaveFormatError) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> cutPair = intsAsBytes({1, Money});
  std::vector<uint8_t> cutInt = intsAsBytes({1, Money, 5});
  // Drops one byte, leaving 11 of the 12 that a count and one pair take, so the cut falls inside
  // the amount.
  cutInt.pop_back();
  const Case cases[] = {
      {"nothing", {}},
      {"count cut short", {2, 0, 0}},
      {"pair cut short", cutPair},
      {"amount cut short", cutInt},
      {"count beyond the bytes", intsAsBytes({3, Money, 1, Steel, 2})},
      {"huge count", intsAsBytes({0x7FFFFFFF, Money, 1})},
      {"negative count", intsAsBytes({-1, Money, 1})},
      {"amount no level holds", intsAsBytes({1, Money, INT32_MAX})},
      {"negative amount no level holds", intsAsBytes({1, Money, -1000000001})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cGameResources set = setOf({{Brick, 4}});
    // The name given to the stream has to turn up in the error text, so that a message tells which
    // save was refused.
    cSaveStream stream(c.bytes, "profiles/00000001.save");
    try {
      set.load(stream);
      ADD_FAILURE() << "no error";
    } catch (const cSaveFormatError& error) {
      EXPECT_NE(std::string::npos, error.find("profiles/00000001.save")) << error;
    }
    // A refused load must leave the set as it was. With a count of 3 and only two whole pairs,
    // Money and Steel must not have been inserted before the error is thrown.
    EXPECT_EQ((Amounts{{Brick, 4}}), set.getAmounts());
  }
}
