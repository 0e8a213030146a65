// The floating text: rising at its speed, opaque for its showing time, fading
// over the rest of its life, then queued for deletion; loaded from a layout
// file when given a path.
#include "engine/ui/MeltingText.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/FileSystem.h"
#include "host/FakeClock.h"
#include "support/FakeFrameSource.h"
#include "support/StepTimer.h"
#include "support/TempDir.h"
#include "support/TextRig.h"

namespace {

using Engine::cMeltingText;
using Engine::cView;
using test::TextRig;
using test::StepTimer;

class MeltingText : public ::testing::Test {
protected:
  void TearDown() override { cView::processDeferredDeletes(); }
  TextRig rig;
  host::FakeClock clock{1000};
  StepTimer timer{clock, 0.25f};
};

TEST_F(MeltingText, RisesFadesAndRemovesItself) {
  struct Case {
    const char* name;
    std::string attributes;
    int framesOpaque;   // updates with full alpha
    int framesToGone;   // updates until it is queued for deletion
    float risePerFrame;
  };
  const Case cases[] = {
      {"defaults", "", 4, 6, 12.5f},
      {"own timing", "Lifespan=\"1.5\" ShowingTime=\"0.5\" Speed=\"100\"", 2, 6, 25.0f},
      {"no time to fade: gone after showing", "Lifespan=\"0.5\" ShowingTime=\"0.5\"", 2, 3, 12.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* text = new cMeltingText(nullptr, "");
    text->loadXML(test::layout("<T Visible=\"1\" Enable=\"1\" position=\"100,200\" " + TextRig::fontAttributes() +
                               " String=\"+3\" " + c.attributes + "/>"));
    for (int frame = 1; frame <= c.framesToGone; ++frame) {
      SCOPED_TRACE("frame " + std::to_string(frame));
      EXPECT_EQ(cView::getDeleteQueue().count(text), 0u);
      text->update();
      EXPECT_FLOAT_EQ(text->getPosition().y, 200.0f - c.risePerFrame * frame);
      if (frame <= c.framesOpaque) {
        EXPECT_FLOAT_EQ(text->getAlpha(), 1.0f);
      }
      if (frame < c.framesToGone) {
        EXPECT_GT(text->getAlpha(), 0.0f);
      }
    }
    EXPECT_EQ(cView::getDeleteQueue().count(text), 1u);
    EXPECT_FALSE(text->getVisibleFlag());
    EXPECT_FALSE(text->getEnabledFlag());
    cView::processDeferredDeletes();
  }
}

TEST_F(MeltingText, LoadsItselfFromALayoutFile) {
  // Files written after start-up reach the index through the file system.
  const std::string written = rig.root().write("incoming/melt.xml", "<T position=\"10,20\" " + TextRig::fontAttributes() +
                                           " String=\"12\" Lifespan=\"3\" Speed=\"7\" ShowingTime=\"2\"/>");
  Engine::getFileSystem()->moveFile(written, std::string("layouts/melt.xml"));
  cMeltingText text(nullptr, "layouts/melt.xml");
  EXPECT_FLOAT_EQ(text.getLifespan(), 3.0f);
  EXPECT_FLOAT_EQ(text.getSpeed(), 7.0f);
  EXPECT_FLOAT_EQ(text.getShowingTime(), 2.0f);
  EXPECT_EQ(text.getMultiSprites().size(), 2u);

  cMeltingText plain(nullptr, "");
  EXPECT_FLOAT_EQ(plain.getLifespan(), 1.5f);
  EXPECT_FLOAT_EQ(plain.getSpeed(), 50.0f);
  EXPECT_FLOAT_EQ(plain.getShowingTime(), 1.0f);
}

} // namespace
