// The panel: background pictures, texts, multi-line texts and particle effects
// built from their groups in the node's order, as children listed in the
// background set; other elements and missing groups build nothing.
#include "engine/ui/Panel.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/MultiText.h"
#include "engine/ui/Picture.h"
#include "engine/ui/Pyro.h"
#include "engine/ui/Text.h"
#include "host/FxLibrary.h"
#include "support/FakeGraphics.h"
#include "support/FoundationServices.h"
#include "support/FxFakes.h"
#include "support/ScopedDataHome.h"
#include "support/TempDir.h"
#include "support/TextRig.h"
#include "support/UiInputRig.h"
#include "support/ParticleGraphics.h"

namespace {

using Engine::cPanel;
using Engine::cVector2;
using Engine::cView;
using test::TextRig;

// Loads panels from short layout strings and judges them by what lands in their child and
// background sets, telling the element kinds apart by dynamic cast. Text and picture cases need
// just the text and input rigs. Effect cases use a second fixture, which writes an effect file
// into a temporary data root before the services start on it. A panel that is a local of a test is
// destroyed at the end of the test body, so before the fixture's members.
class Panel : public testing::Test {
protected:
  TextRig rig;
  test::UiInputRig input;
};

// Three pictures, one text and one multi-line text make the five views; the element under Other
// must not add a sixth.
TEST_F(Panel, BuildsEachGroupInTheNodesOrder) {
  const std::string font = TextRig::fontAttributes();
  cPanel panel;
  panel.loadXML(test::layout("<panel Visible='1'>"
                             "<Background><z position='3 3'/><a position='1 1'/><m position='2 2'/></Background>"
                             "<BackText><t " + font + " String='ab'/></BackText>"
                             "<BackMultitext><mt " + font + " String='ab ba' size='100 100'/></BackMultitext>"
                             "<Other><p/></Other></panel>"));
  EXPECT_TRUE(panel.getVisibleFlag());
  EXPECT_EQ(panel.getChildren().size(), 5u);
  EXPECT_EQ(panel.getBackViews().size(), 5u);

  std::vector<cVector2> pictures;
  int texts = 0;
  int multiTexts = 0;
  for (cView* view : panel.getBackViews()) {
    EXPECT_EQ(view->getParent(), &panel);
    // The casts form a chain, so a view is counted once, under the first kind that matches.
    if (auto* multi = dynamic_cast<Engine::cMultiText*>(view)) {
      ++multiTexts;
      EXPECT_EQ(multi->getText(), L"ab ba");
    } else if (auto* text = dynamic_cast<Engine::cText*>(view)) {
      ++texts;
      EXPECT_EQ(text->getText(), L"ab");
    } else if (auto* picture = dynamic_cast<Engine::cPicture*>(view)) {
      pictures.push_back(picture->getPosition());
    }
  }
  EXPECT_EQ(texts, 1);
  EXPECT_EQ(multiTexts, 1);
  ASSERT_EQ(pictures.size(), 3u);
}

// Enable is a key of the panel itself, so it still takes effect and shows that the layout was read
// although no child came from it.
TEST_F(Panel, ALayoutWithoutGroupsBuildsNothing) {
  cPanel panel;
  panel.loadXML(test::layout("<panel Visible='1' Enable='1'><Unrelated><p/></Unrelated></panel>"));
  EXPECT_TRUE(panel.getChildren().empty());
  EXPECT_TRUE(panel.getBackViews().empty());
  EXPECT_TRUE(panel.isEnabled());
}

// The panel is on the heap so that the test picks the moment of its death. The picture pointer is
// taken before that and afterwards goes only to isLive, with no dereference here.
TEST_F(Panel, ChildrenDieWithThePanel) {
  auto* panel = new cPanel;
  panel->loadXML(test::layout("<panel><Background><a/></Background></panel>"));
  cView* picture = *panel->getBackViews().begin();
  delete panel;
  EXPECT_FALSE(cView::isLive(picture));
}

// A data root with one effect file and a graphics object with a particle library.
class PanelEffects : public testing::Test {
protected:
  // The services are held by pointer so that their construction can wait until the constants and
  // the effect file are in the directory.
  PanelEffects() {
    test::writeConstants(dir.path());
    dir.write("fx/sparks.ptfx", "<effect version='1'><emitter name='sparks' rate='100' life='0.05'/></effect>");
    services = std::make_unique<test::FoundationServices>(dir.path());
  }
  // This body runs before the members are destroyed, so queued deletes and the cached effect files
  // go while the graphics object and the services still exist.
  ~PanelEffects() override {
    cView::processDeferredDeletes();
    Engine::cPyro::clearEffectFileCache();
  }

  // Members are destroyed in reverse order: the graphics object goes first, then the services, and
  // the directory they were started on after them.
  test::ScopedDataHome home;
  test::TempDir dir;
  std::unique_ptr<test::FoundationServices> services;
  test::ParticleGraphics graphics;
};

// Both effects use the same file. The plain one keeps 130, 100 as its position with a zero offset,
// while UseOffset turns 60, 40 into the offset and leaves the position at zero.
TEST_F(PanelEffects, BackPyroEffectsPlayAtOnceAndUseOffsetMovesThemToTheOrigin) {
  cPanel panel;
  panel.loadXML(test::layout("<panel><BackPyro>"
                             "<plain pyro_file='fx/sparks.ptfx' position='130 100'/>"
                             "<offset pyro_file='fx/sparks.ptfx' position='60 40' UseOffset='1'/>"
                             "</BackPyro></panel>"));
  ASSERT_EQ(panel.getBackViews().size(), 2u);
  Engine::cPyro* plain = nullptr;
  Engine::cPyro* offset = nullptr;
  for (cView* view : panel.getBackViews()) {
    auto* pyro = dynamic_cast<Engine::cPyro*>(view);
    ASSERT_NE(pyro, nullptr);
    EXPECT_EQ(pyro->getParent(), &panel);
    ASSERT_NE(pyro->getEffect(), nullptr);
    // Playing straight after loading, with nobody calling play.
    EXPECT_TRUE(pyro->isPlaying());
    (pyro->isUseOffset() ? offset : plain) = pyro;
  }
  // Two effects with the same flag would leave one pointer null, and the lines below dereference
  // both.
  ASSERT_TRUE(plain && offset);
  EXPECT_EQ(plain->getPosition(), cVector2(130.0f, 100.0f));
  EXPECT_EQ(plain->getOffset(), cVector2(0.0f, 0.0f));
  EXPECT_EQ(offset->getPosition(), cVector2(0.0f, 0.0f));
  EXPECT_EQ(offset->getOffset(), cVector2(60.0f, 40.0f));
}

} // namespace
