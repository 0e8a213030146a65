// View states over state nodes written by the tests: what each kind of node
// answers for angles, names and ids, when it is parsed, the mirrored direction
// copies, and the mended cases of states without prototypes. Prototypes carry
// their tag in their width ("size").
#include "game/scene/ViewState.h"

#include <gtest/gtest.h>

#include <string>

#include <boost/make_shared.hpp>

#include "engine/ui/View.h"
#include "game/scene/UnitView.h"
#include "support/game/GameConfigRig.h"

namespace {

using Engine::cVector2;

// Deletes the views the test let go (prototypes go through deferred deletion).
struct ViewStateSweep {
  // Declare the sweep before the states in a test. Locals are destroyed in reverse order, so the
  // states let go of their prototypes first and this then deletes them.
  ~ViewStateSweep() { Engine::cView::processDeferredDeletes(); }
};

// With parseNow false the node is only kept, and the first query that needs it does the parsing.
ViewStatePtr stateOf(const std::string& xml, bool parseNow = true) {
  auto state = boost::make_shared<ViewState>();
  state->setNode(test::parseXml(xml), parseNow);
  return state;
}

// -1 stands for no control, so a table can expect "none" in the same column as the widths.
int tagOf(const ViewState::ButtonPtr& button) { return button ? static_cast<int>(button->getSize().x) : -1; }

// The child at 180 has no posoffset of its own while the state has (9, 9). That tells a missing
// child offset, read as (0, 0), from a fallback to the state's.
const char* const kFourAngles =
    "<S ByAngles=\"1\" posoffset=\"9 9\">"
    "<C Angle=\"0\" size=\"10 1\" posoffset=\"0 1\"/><C Angle=\"90\" size=\"11 1\" posoffset=\"0 2\"/>"
    "<C Angle=\"180\" size=\"12 1\"/><C Angle=\"270\" size=\"13 1\" posoffset=\"0 4\"/></S>";

} // namespace

TEST(ViewState, AnswersTheControlAndOffsetForAnAngle) {
  struct Case {
    const char* name;
    std::string xml;
    float angle;
    int tag;  // -1: no control
    cVector2 offset;
  };
  // Nearest is plain distance between numbers: 350 is 80 from 270 but 350 from 0, so 270 wins, and
  // 135 lies midway between 90 and 180 and goes to 90. Without ByAngles, four children make
  // directions of 90 degrees counted down from FirstStateAngle 90, so angle 0 is the second child.
  // When one child serves all angles, the state's offset replaces the child's.
  const Case cases[] = {
      {"single control", "<S size=\"1 1\" posoffset=\"3 4\"/>", 123.0f, 1, {3, 4}},
      {"by angles, nearest", kFourAngles, 100.7f, 11, {0, 2}},
      {"by angles, tie takes the smaller key", kFourAngles, 135.0f, 11, {0, 2}},
      {"by angles, no wrap at 360", kFourAngles, 350.0f, 13, {0, 4}},
      {"by angles, below zero", kFourAngles, -30.0f, 10, {0, 1}},
      {"by angles, a key without offset", kFourAngles, 200.0f, 12, {0, 0}},
      {"by angles, one child serves all with the state's offset",
       "<S ByAngles=\"1\" posoffset=\"5 6\"><C Angle=\"90\" size=\"7 1\" posoffset=\"1 1\"/></S>", 270.0f, 7, {5, 6}},
      {"directions", "<S FirstStateAngle=\"90\"><C size=\"20 1\" posoffset=\"1 0\"/><C size=\"21 1\"/>"
                     "<C size=\"22 1\" posoffset=\"3 0\"/><C size=\"23 1\"/></S>",
       0.0f, 21, {0, 0}},
      {"directions, upward", "<S FirstStateAngle=\"90\"><C size=\"20 1\" posoffset=\"1 0\"/><C size=\"21 1\"/>"
                             "<C size=\"22 1\" posoffset=\"3 0\"/><C size=\"23 1\"/></S>",
       90.0f, 20, {1, 0}},
      {"one symmetric child serves every angle",
       "<S FirstStateAngle=\"90\" Simmetric=\"1\" posoffset=\"2 2\"><C size=\"30 1\" posoffset=\"8 8\"/></S>", 200.0f,
       30, {2, 2}},
      {"named group: no prototype", "<S><A Name=\"a\" size=\"1 1\"/><B Name=\"b\" size=\"2 1\"/></S>", 45.0f, -1,
       {0, 0}},
      {"all-composite by angles: no prototype",
       "<S ByAngles=\"1\" posoffset=\"4 4\"><C Angle=\"0\" Name=\"r\" Complex=\"1\" size=\"5 1\"><P size=\"6 1\"/></C></S>",
       0.0f, -1, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case and ahead of the state, so the prototypes of one case are gone
    // before the next begins.
    ViewStateSweep sweep;
    const ViewStatePtr state = stateOf(c.xml);
    EXPECT_EQ(c.tag, tagOf(state->getControlForAngle(c.angle)));
    EXPECT_EQ(c.offset, state->getOffsetForAngle(c.angle));
  }
}

// A single control answers for every direction number, as the 7 shows. Cycle bounds drop their
// fraction, 2.9 to 2 and 5.7 to 5, and sound_id stops at the first space.
TEST(ViewState, SingleControlReadsItsNumbersAndKeepsItsEffects) {
  ViewStateSweep sweep;
  const ViewStatePtr single = stateOf(
      "<S size=\"1 1\" posoffset=\"3 4\" deep_offset=\"2.5\" start_frame=\"5\" Cycles=\"2.9 5.7\" sound_id=\"tick tock\"/>");
  EXPECT_EQ(1, tagOf(single->getControl(7)));
  EXPECT_EQ(cVector2(3, 4), single->getControlOffset(7));
  EXPECT_FLOAT_EQ(2.5f, single->getDeepOffset());
  EXPECT_EQ(5u, single->getStartFrame());
  EXPECT_EQ(2, single->cyclesMin);
  EXPECT_EQ(5, single->cyclesMax);
  EXPECT_EQ("tick", single->soundId);
  // The prototype starts hidden, because nothing in the node asks for Visible.
  EXPECT_FALSE(single->getControl(0)->getVisibleFlag());

  // An effects child makes the node one control, and every child goes to it.
  const ViewStatePtr effects = stateOf("<S size=\"2 1\"><PyroEffects><E/></PyroEffects><X Name=\"x\" size=\"9 1\"/></S>");
  // The named child X would make a named group on its own. Next to PyroEffects it is handed to the
  // control instead, so there are no sub-states.
  ASSERT_EQ(2, tagOf(effects->getControl(0)));
  EXPECT_EQ(1u, effects->getControl(0)->getPyroEffects().size());
  EXPECT_TRUE(effects->getSubStates().empty());
}

// Five symmetric children cover directions 0 to 4 of 2 x (5 - 1) = 8, 45 degrees apart. Directions
// 5, 6 and 7 are mirrored copies of 3, 2 and 1, that is of 8 less their own number.
TEST(ViewState, SymmetricDirectionsMirrorTheMissingSide) {
  ViewStateSweep sweep;
  const ViewStatePtr state = stateOf(
      "<S FirstStateAngle=\"90\" Simmetric=\"1\"><C size=\"40 1\" posoffset=\"1 5\"/><C size=\"41 1\" posoffset=\"2 5\"/>"
      "<C size=\"42 1\" posoffset=\"3 5\"/><C size=\"43 1\" posoffset=\"4 5\"/><C size=\"44 1\" posoffset=\"5 5\"/></S>");
  const int tags[8] = {40, 41, 42, 43, 44, 43, 42, 41};
  for (int direction = 0; direction < 8; ++direction) {
    SCOPED_TRACE(direction);
    const ViewState::ButtonPtr control = state->getControl(direction);
    ASSERT_EQ(tags[direction], tagOf(control));
    const bool mirrored = direction > 4;
    EXPECT_EQ(mirrored, control->isInverceX());
    EXPECT_FALSE(control->getVisibleFlag());
    // Widths 40 to 44 have x offsets 1 to 5, hence the 39. A mirrored copy negates x and keeps y:
    // direction 5 copies width 43 and has the offset (-4, 5).
    const float x = static_cast<float>(tags[direction] - 39);
    EXPECT_EQ(cVector2(mirrored ? -x : x, 5.0f), state->getControlOffset(direction));
  }
  // The mirrored direction has a control of its own. Flipping a shared one would turn the original
  // side around as well.
  EXPECT_NE(state->getControl(3), state->getControl(5));
  // 8 directions: 225 degrees lies in direction 5.
  EXPECT_EQ(state->getControl(5), state->getControlForAngle(225.0f));
}

TEST(ViewState, DirectionGapsAndSharedDirections) {
  ViewStateSweep sweep;
  // Six directions, children on 4, 5, 0 and 1: gap 2 mirrors 4, gap 3 would
  // mirror itself and stays empty.
  const ViewStatePtr gap = stateOf(
      "<S FirstStateAngle=\"210\" Simmetric=\"1\"><C size=\"50 1\"/><C size=\"51 1\"/><C size=\"52 1\"/>"
      "<C size=\"53 1\"/></S>");
  // Four symmetric children make 2 x (4 - 1) = 6 directions of 60 degrees, with direction 0 at 90.
  // The first child, at 210, is two steps before that, so it lands on 4 and the others on 5, 0 and
  // 1. Direction 2 takes 6 - 2 = 4, width 50, while 3 would take 6 - 3 = 3, itself, and has
  // neither control nor offset.
  EXPECT_EQ(50, tagOf(gap->getControl(2)));
  EXPECT_EQ(-1, tagOf(gap->getControl(3)));
  EXPECT_EQ(cVector2(0, 0), gap->getControlOffset(3));

  // An angle too large for the step to change it puts both children on one
  // direction: the later one replaces the earlier and is the only prototype.
  const ViewStatePtr shared = stateOf(
      "<S FirstStateAngle=\"10000000000\"><C size=\"60 1\" posoffset=\"1 1\"/><C size=\"61 1\" posoffset=\"2 2\"/></S>");
  // Two children are 180 degrees apart, but neighbouring floats near 10000000000 differ by 1024,
  // so subtracting 180 gives the same number again.
  EXPECT_EQ(61, tagOf(shared->getControlForAngle(0.0f)));
  // With one prototype left, any direction number gets it, as with a single control.
  EXPECT_EQ(61, tagOf(shared->getControl(5)));
}

// In a PlayCycles group a child without a name is left out, so three children give two sub-states.
TEST(ViewState, NamedGroupsFindTheirSubStates) {
  ViewStateSweep sweep;
  const ViewStatePtr plain =
      stateOf("<G PlayCycles=\"1\"><A Name=\"b\" size=\"1 1\"/><B size=\"2 1\"/><C Name=\"a\" size=\"3 1\"/></G>");
  EXPECT_TRUE(plain->isPlayCycles());
  EXPECT_FALSE(plain->isRotate());
  ASSERT_EQ(2u, plain->getSubStates().size());
  EXPECT_EQ(3, tagOf(plain->getSubState(L"a")->getControl(0)));
  // An unknown name gives the first named child's state (not the first by name).
  EXPECT_EQ(1, tagOf(plain->getSubState(L"zzz")->getControl(0)));
  EXPECT_EQ(0u, plain->getSubStates().count(L""));

  const ViewStatePtr rotate =
      stateOf("<G Rotate=\"1\"><A size=\"1 1\"/><B size=\"2 1\"/><C Name=\"x\" size=\"3 1\"/></G>");
  EXPECT_TRUE(rotate->isRotate());
  // In a Rotate group nameless children do count, under the empty name. Both share that key and
  // the first one stays, so the sub-states are "" with width 1 and "x" with width 3.
  ASSERT_EQ(2u, rotate->getSubStates().size());
  EXPECT_EQ(1, tagOf(rotate->getSubState(L"")->getControl(0)));
  // The fallback for an unknown name looks for the first child with a name, so it skips the two
  // nameless ones.
  EXPECT_EQ(3, tagOf(rotate->getSubState(L"zzz")->getControl(0)));

  const ViewStatePtr single = stateOf("<S size=\"1 1\"/>");
  // A state without sub-states answers with itself, so callers need not ask first whether it is a
  // group.
  EXPECT_EQ(single, single->getSubState(L"anything"));
}

// A ById state keeps its node and builds an alternative when its id is first asked for. Of the
// state's own numbers deep_offset is read, while posoffset and start_frame stay at zero.
TEST(ViewState, AlternativesByIdAreBuiltOnceOnRequest) {
  ViewStateSweep sweep;
  const ViewStatePtr state = stateOf(
      "<S ById=\"1\" PlayBack=\"1\" posoffset=\"3 4\" start_frame=\"2\" deep_offset=\"1.5\">"
      "<A Id=\"x\" size=\"1 1\" Visible=\"1\"/><A Id=\"y\" size=\"2 1\"/><A Id=\"x\" size=\"3 1\"/></S>");
  EXPECT_TRUE(state->isById());
  EXPECT_TRUE(state->isPlayBack());
  EXPECT_EQ(cVector2(0, 0), state->getPosOffset());
  EXPECT_EQ(0u, state->getStartFrame());
  EXPECT_FLOAT_EQ(1.5f, state->getDeepOffset());

  // Two alternatives carry the id x; the first in the document, width 1, wins. Asking again
  // returns the same control, so a caller may compare or keep the pointer.
  const ViewState::ButtonPtr x = state->getById(L"x");
  EXPECT_EQ(1, tagOf(x));
  EXPECT_EQ(x, state->getById(L"x"));
  EXPECT_TRUE(x->getVisibleFlag());
  EXPECT_FALSE(state->getById(L"y")->getVisibleFlag());
  // Queries parse the kept node again; it stays, and so do the alternatives.
  EXPECT_FALSE(state->isComplex());
  EXPECT_EQ(x, state->getById(L"x"));
  // Ids are case-sensitive, so "X" is unknown although "x" exists. The error is thrown as a
  // std::wstring, which a handler for std::exception would not catch.
  try {
    state->getById(L"X");
    FAIL() << "no throw";
  } catch (const std::wstring& message) {
    EXPECT_EQ(L"ViewState::getById(): undefined state id: X", message);
  }

  // "ById" written as a word is no "ById": the node is a named group.
  const ViewStatePtr word = stateOf("<S ById=\"true\"><A Name=\"n\" Id=\"x\" size=\"1 1\"/></S>");
  EXPECT_FALSE(word->isById());
  EXPECT_EQ(1u, word->getSubStates().size());

  // A "ById" composite child of a "ByAngles" state keeps no node to search.
  const ViewStatePtr nested =
      stateOf("<S ByAngles=\"1\"><C Angle=\"0\" Name=\"n\" Complex=\"1\" ById=\"1\"><A Id=\"x\" size=\"1 1\"/></C></S>");
  // The sub-state itself is found; it is the search for an id inside it that throws.
  EXPECT_THROW(nested->getSubState(L"n")->getById(L"x"), std::wstring);
}

// Not every getter parses. getStartFrame() on a waiting state gives 0, and gives the real 5 only
// after getControl() has parsed the node.
TEST(ViewState, ParsesOnFirstUse) {
  ViewStateSweep sweep;
  const ViewStatePtr waiting = stateOf("<S size=\"1 1\" start_frame=\"5\"/>", false);
  EXPECT_EQ(0u, waiting->getStartFrame());
  EXPECT_EQ(1, tagOf(waiting->getControl(0)));
  EXPECT_EQ(5u, waiting->getStartFrame());

  const ViewStatePtr byId = stateOf("<S ById=\"1\"><A Id=\"x\" size=\"4 1\"/></S>", false);
  // isById() does not parse and so is false at first, whereas isRotate() does parse, after which
  // isById() is true. Code that decides by isById() must make sure that the state was parsed
  // before.
  EXPECT_FALSE(byId->isById());
  EXPECT_FALSE(byId->isRotate());
  EXPECT_TRUE(byId->isById());
  EXPECT_EQ(4, tagOf(byId->getById(L"x")));
}

// Plain prototypes go to the nearest angle, but a composite child needs the exact one. 91 is
// refused although 90 is just one degree away, and a refusal returns false so that the caller can
// use a prototype instead.
TEST(ViewState, AngleCompositesApplyOnlyAtTheirExactAngle) {
  ViewStateSweep sweep;
  const ViewStatePtr state = stateOf(
      "<S ByAngles=\"1\"><C Angle=\"0\" size=\"1 1\"/>"
      "<C Angle=\"90\" Name=\"up\" Complex=\"1\" size=\"7 1\"><P size=\"8 1\" posoffset=\"2 3\" deep_offset=\"1\"/></C>"
      "<C Angle=\"180\" Name=\"bare\" Complex=\"1\" size=\"9 1\"/></S>");
  // A position and depth other than zero show that applying a composite changes the view's look
  // and leaves its placement alone.
  cUnitView view;
  view.setPosition(cVector2(100, 50));
  view.setDeep(20.0f);
  EXPECT_FALSE(state->applyAngleComplex(91, view));
  EXPECT_FALSE(state->applyAngleComplex(-1, view));
  ASSERT_TRUE(state->applyAngleComplex(90, view));
  EXPECT_EQ(7, static_cast<int>(view.getSize().x));
  EXPECT_EQ(cVector2(100, 50), view.getPosition());
  EXPECT_FLOAT_EQ(20.0f, view.getDeep());
  ASSERT_EQ(1u, view.getChildren().size());
  auto* part = dynamic_cast<Engine::cButton*>(*view.getChildren().begin());
  ASSERT_NE(nullptr, part);
  // The part is placed from the view: (100, 50) + (2, 3) gives (102, 53), and depth 20 + 1 gives
  // 21.
  EXPECT_EQ(cVector2(102, 53), part->getPosition());
  EXPECT_FLOAT_EQ(21.0f, part->getDeep());
  EXPECT_TRUE(part->getVisibleFlag());

  // A composite child without parts is one control: its look, no parts.
  ASSERT_TRUE(state->applyAngleComplex(180, view));
  EXPECT_EQ(9, static_cast<int>(view.getSize().x));
  // The part from the 90 degree composite is still attached. Applying a look without parts does
  // not remove earlier ones; detachViews() does that below.
  EXPECT_EQ(1u, view.getChildren().size());

  // A named group's sub-states never take part, whatever the angle.
  const ViewStatePtr group = stateOf("<G><A Name=\"a\" size=\"1 1\"/></G>");
  // -1 is tried because it could pass for the angle of a sub-state that has none.
  EXPECT_FALSE(group->applyAngleComplex(-1, view));
  // Takes the parts out of the view and hides them but does not delete them, so the part pointer
  // may still be read afterwards.
  state->detachViews();
  EXPECT_TRUE(view.getChildren().empty());
  EXPECT_FALSE(part->getVisibleFlag());
}
