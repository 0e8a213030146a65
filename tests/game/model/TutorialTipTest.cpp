// Tutorial tips: offering by event type, clearing, and the save form.
#include "game/model/TutorialTip.h"

#include <list>
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "game/model/GameConfig.h"
#include "game/model/SaveFormatError.h"
#include "game/model/SaveStream.h"
#include "game/model/Unit.h"
#include "engine/platform/Logic.h"
#include "game/scene/MiniBriefing.h"
#include "game/scene/Tutorial.h"
#include "game/scene/TutorTipView.h"
#include "game/scene/UnitView.h"
#include "support/game/GameConfigRig.h"

namespace {

// Checks how a unit, its tips and the cTutorial singleton work together. The unit owns the tips,
// while the tutorial keeps raw pointers to them, so a tip has to leave the tutorial before it is
// deleted. Events go in through showTutorialTip, which counts clicks and removes a tip from the
// unit once it is shown. The remaining tests cover the tip's save form and its XML attributes. The
// game data here sets the click threshold to 2, which the click test relies on.
test::GameDataFiles tipFiles() {
  test::GameDataFiles files;
  files.game = "<Game><TutorialClicksNumber>2</TutorialClicksNumber></Game>";
  files.units = "<Units><Unit Name=\"Mill\" Category=\"mill\"/></Units>";
  files.extra.emplace_back("UI/MiniBreafing.xml", "<Popup Enable=\"1\" ShowTime=\"1\"><Text/></Popup>");
  files.extra.emplace_back("UI/ModalTutorView.xml", "<Tip/>");
  return files;
}

class TutorialTipTest : public ::testing::Test {
protected:
  // The game config must be built before the unit looks up its type, and the singleton is reset
  // because it outlives each test.
  TutorialTipTest() : rig_(tipFiles()) {
    rig_.build();
    cTutorial::instance().reset();
    unit_ = boost::make_shared<cUnit>(getGameConfig().getUnitTypeId(L"Mill"));
  }
  ~TutorialTipTest() override {
    // The unit goes first, while the tutorial can still be told about its tips. The tutorial's own
    // view is released after the reset.
    unit_.reset();
    cTutorial::instance().reset();
    cTutorial::instance().releaseView();
    // The text popups the shown tips made.
    const Engine::cViewSet active = Engine::getUpdateSet();
    // Walks a local copy of the update set, so queuing deletions can't disturb the loop. The views
    // queued here are deleted by the processing call below.
    for (Engine::cView* view : active) {
      if (dynamic_cast<cMiniBriefing*>(view) != nullptr) Engine::cView::deleteLater(view);
    }
    Engine::cView::processDeferredDeletes();
  }

  // Wires a tip the way the game needs it: owned by the unit, known to the tutorial. The returned
  // pointer is valid only until the unit removes the tip.
  TutorialTip* addTip(int tipType, int eventType) {
    auto tip = std::make_unique<TutorialTip>(unit_);
    tip->tipType = tipType;
    tip->eventType = eventType;
    TutorialTip* raw = tip.get();
    unit_->getTutorialTips().push_back(std::move(tip));
    cTutorial::instance().addTip(raw);
    return raw;
  }

  std::vector<TutorialTip*> tips() const {
    std::vector<TutorialTip*> out;
    for (const auto& tip : unit_->getTutorialTips()) out.push_back(tip.get());
    return out;
  }

  // Declared before unit_, so the rig is destroyed after it.
  test::GameConfigRig rig_;
  UnitPtr unit_;
};

std::vector<uint8_t> saved(const TutorialTip& tip) {
  cSaveStream stream;
  tip.save(stream);
  return stream.bytes();
}

} // namespace

// One event walks the unit's tips in list order and stops at the first one that shows, so tips
// behind it are not counted for that event. That is why the second tip needs a third click: it
// stands at 1 after the first event, is skipped by the second, and reaches 2 on the third.
TEST_F(TutorialTipTest, ClickTipsShowAtTheConfiguredClickInListOrder) {
  TutorialTip* first = addTip(0, 3);
  TutorialTip* second = addTip(0, 3);
  EXPECT_FALSE(unit_->showTutorialTip(3));  // both counted to 1, none shown
  EXPECT_EQ(1, first->noWayClicks);
  EXPECT_EQ(1, second->noWayClicks);
  EXPECT_TRUE(unit_->showTutorialTip(3));   // the first reaches 2 and goes
  EXPECT_EQ(std::vector<TutorialTip*>{second}, tips());
  EXPECT_EQ(1, second->noWayClicks);        // not reached this time
  EXPECT_TRUE(unit_->showTutorialTip(3));
  EXPECT_TRUE(tips().empty());
  EXPECT_FALSE(unit_->showTutorialTip(3));
}

TEST_F(TutorialTipTest, AnEventTheUnitHasNoTipForShowsNothing) {
  TutorialTip* timed = addTip(0, 0);
  EXPECT_FALSE(unit_->showTutorialTip(1));
  EXPECT_EQ(std::vector<TutorialTip*>{timed}, tips());
}

// The tutorial lists a tip by its event type: of the six types added, only 0 lands among the timed
// tips and only 5 among the unit event tips. Clearing the unit has to empty both lists, or they
// would hold dangling pointers.
TEST_F(TutorialTipTest, EveryTipReachesTheTutorialBeforeItIsDeleted) {
  std::vector<TutorialTip*> all;
  for (int eventType = 0; eventType <= 5; ++eventType) all.push_back(addTip(0, eventType));
  const cTutorial& tutorial = cTutorial::instance();
  EXPECT_EQ(std::list<TutorialTip*>{all[0]}, tutorial.getTimedTips());
  EXPECT_EQ(std::list<TutorialTip*>{all[5]}, tutorial.getUnitEventTips());
  unit_->clearTutorialTips();
  EXPECT_TRUE(tips().empty());
  EXPECT_TRUE(tutorial.getTimedTips().empty());
  EXPECT_TRUE(tutorial.getUnitEventTips().empty());

  // The same when the unit itself goes.
  addTip(0, 5);
  // This drops the last pointer to the unit. A tip holding its unit by a strong pointer would keep
  // it alive and leave the entry in the tutorial.
  unit_.reset();
  EXPECT_TRUE(tutorial.getUnitEventTips().empty());
}

// A shown pointer tip has already left the unit's list, yet the tutorial still displays it for
// that unit. Clearing must therefore hide it by unit, not by going through the tips that are left.
TEST_F(TutorialTipTest, ClearingHidesThePointerTipOfTheUnit) {
  addTip(2, 0);
  TutorialTip* pointer = addTip(2, 1);
  cUnitView view;  // a pointer tip needs its unit's view
  unit_->setView(&view);
  ASSERT_TRUE(unit_->showTutorialTip(1));
  cTutorial& tutorial = cTutorial::instance();
  EXPECT_EQ(unit_, tutorial.getTipUnit());
  EXPECT_TRUE(tutorial.getTipView().isVisible());
  EXPECT_EQ(1u, tips().size());
  // The pointer is compared by value only, since the unit no longer holds that tip.
  EXPECT_NE(pointer, tips()[0]);
  unit_->clearTutorialTips();
  EXPECT_FALSE(tutorial.getTipUnit());
  EXPECT_FALSE(tutorial.getTipView().isVisible());
  // The view is a local that ends with the test, so the unit lets go of it first.
  unit_->setView(nullptr);
}

TEST_F(TutorialTipTest, RemovingATipDeletesOnlyThatOne) {
  TutorialTip* a = addTip(0, 5);
  TutorialTip* b = addTip(0, 5);
  unit_->removeTutorialTip(a);
  EXPECT_EQ(std::vector<TutorialTip*>{b}, tips());
}

TEST_F(TutorialTipTest, SaveFormRoundTripsByteForByte) {
  struct Case {
    const char* name;
    std::wstring text;
    std::vector<uint8_t> textBytes;
  };
  // The text is stored as UTF-16 after a length in bytes. U+1F600 becomes the pair D83D DE00, low
  // byte first, so with the two bytes of 'A' the length is 6.
  const Case cases[] = {
      {"empty text", L"", {0, 0, 0, 0}},
      {"beyond U+FFFF", L"A\U0001F600", {6, 0, 0, 0, 'A', 0, 0x3D, 0xD8, 0x00, 0xDE}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TutorialTip tip(unit_);
    tip.tipType = 2;
    tip.eventType = 3;
    tip.start = 1.5f;
    tip.text = c.text;
    tip.target = Engine::cVector2(2.0f, -1.0f);
    tip.noMoneyClicks = 4;
    tip.noWayClicks = 5;
    tip.shown = true;
    std::vector<uint8_t> expected = {2, 0, 0, 0, 3, 0, 0, 0, 0x00, 0x00, 0xC0, 0x3F};
    expected.insert(expected.end(), c.textBytes.begin(), c.textBytes.end());
    // After the text come target as two floats, the two click counts and one byte for shown.
    const std::vector<uint8_t> tail = {0, 0, 0, 0x40, 0, 0, 0x80, 0xBF, 4, 0, 0, 0, 5, 0, 0, 0, 1};
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(expected, saved(tip));

    cSaveStream stream(expected);
    TutorialTip read(unit_);
    read.load(stream);
    EXPECT_EQ(c.text, read.text);
    EXPECT_EQ(unit_, read.getUnit());
    EXPECT_EQ(expected, saved(read));
  }
}

// The text length sits at byte 12, behind two integers and a float, and is 4 for "ab". An odd
// length can't be whole two-byte units, 0x70 asks for 112 bytes where 21 are left, and 0x80 in
// byte 15 makes the length negative.
TEST_F(TutorialTipTest, DamagedRecordsAreRefusedAndChangeNothing) {
  TutorialTip tip(unit_);
  tip.text = L"ab";
  const std::vector<uint8_t> whole = saved(tip);
  std::vector<std::vector<uint8_t>> damaged;
  damaged.emplace_back(whole.begin(), whole.end() - 1);
  std::vector<uint8_t> odd = whole;
  odd[12] = 3;  // three bytes of text
  damaged.push_back(odd);
  std::vector<uint8_t> long_ = whole;
  long_[12] = 0x70;  // more bytes than are left
  damaged.push_back(long_);
  std::vector<uint8_t> negative = whole;
  negative[15] = 0x80;
  damaged.push_back(negative);
  for (const auto& bytes : damaged) {
    cSaveStream stream(bytes);
    TutorialTip read(unit_);
    read.text = L"kept";
    EXPECT_THROW(read.load(stream), cSaveFormatError);
    // The text is read in the middle of the record, so load may not assign it before the whole
    // record has been read.
    EXPECT_EQ(L"kept", read.text);
  }
}

// Attributes that are absent leave the fields at their initial values, here tip type 0 and an
// empty text.
TEST_F(TutorialTipTest, ReadsItsAttributesAndKeepsDefaults) {
  TutorialTip tip(unit_);
  tip.loadXML(test::parseXml("<Tip tip_type=\"2\" event_type=\"4\" start=\"3.5\" text=\"Hi\" target=\"10 20\"/>"));
  EXPECT_EQ(2, tip.tipType);
  EXPECT_EQ(4, tip.eventType);
  EXPECT_FLOAT_EQ(3.5f, tip.start);
  EXPECT_EQ(L"Hi", tip.text);
  EXPECT_FLOAT_EQ(20.0f, tip.target.y);
  TutorialTip bare(unit_);
  bare.loadXML(test::parseXml("<Tip/>"));
  EXPECT_EQ(0, bare.tipType);
  EXPECT_TRUE(bare.text.empty());
}
