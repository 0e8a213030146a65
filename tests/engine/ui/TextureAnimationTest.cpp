// Texture animations: the frame list from the content's picture and the
// numbered "Picture" attributes, stepping with wrap and stop at the end, the
// double clock advance of a played animation, lengths that are not positive,
// an empty list, and the conditions under which the frame does not change.
#include "engine/ui/TextureAnimation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "host/FakeClock.h"
#include "support/FakeFrameSource.h"
#include "support/StepTimer.h"

namespace {

using Engine::cTextureAnimation;
using Engine::TextureFramePtr;
using test::StepTimer;

// Frames "f0.png" .. "f<n-1>.png" and "extra.png".
class TextureAnimation : public ::testing::Test {
protected:
  // Four numbered frames are registered and remembered in order, so tests can name a frame by its
  // index. The extra one stays out of that list, and shown() gives -1 for it.
  TextureAnimation() {
    for (int i = 0; i < 4; ++i) named.push_back(frames.addImage("f" + std::to_string(i) + ".png", 8, 8));
    extra = frames.addImage("extra.png", 8, 8);
  }

  // The index of the frame the content shows, -1 for none or an unknown one.
  int shown(const cTextureAnimation& animation) const {
    // The animation is expected to show exactly one frame at a time, so an empty or longer list
    // counts as nothing shown.
    if (animation.getFrames().size() != 1) return -1;
    for (size_t i = 0; i < named.size(); ++i)
      if (animation.getFrames()[0] == named[i]) return static_cast<int>(i);
    return -1;
  }

  // The clock has to be declared before the timer, because members are initialised in the order of
  // their declaration and the timer is built from the clock.
  host::FakeClock clock{1000};
  StepTimer timer{clock, 0.5f};
  test::FakeFrameSource frames;
  std::vector<TextureFramePtr> named;
  TextureFramePtr extra;
};

TEST_F(TextureAnimation, LoadCollectsNumberedPicturesUpToFirstGap) {
  struct Case {
    const char* name;
    const char* xml;
    std::vector<int> expected;
  };
  // After the own picture the numbers start at 1 and are read until one gives no frame. In the
  // second case f3.png exists, but the missing Picture2 ends the list before it. A missing own
  // picture does not end the list.
  const Case cases[] = {
      {"three in a row", "<a Picture='f0.png' Picture1='f1.png' Picture2='f2.png'/>", {0, 1, 2}},
      {"a missing number ends the list", "<a Picture='f0.png' Picture1='f1.png' Picture3='f3.png'/>", {0, 1}},
      {"an unknown texture ends the list", "<a Picture='f0.png' Picture1='nope.png' Picture2='f2.png'/>", {0}},
      {"an empty attribute ends the list", "<a Picture='f0.png' Picture1='' Picture2='f2.png'/>", {0}},
      {"no own picture", "<a Picture1='f1.png'/>", {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cTextureAnimation animation;
    animation.loadXML(test::layout(c.xml));
    std::vector<TextureFramePtr> expected;
    // Frames are compared by pointer, so the list must hold the very frames the source handed out.
    for (int i : c.expected) expected.push_back(named[static_cast<size_t>(i)]);
    EXPECT_EQ(animation.getTextures(), expected);
  }
}

TEST_F(TextureAnimation, PictureWhoseFileIsMissingFailsTheLoadNamingIt) {
  // A file marked as missing is not the same as an unknown name: the unknown name quietly ends the
  // list, while this one makes the load throw.
  frames.addMissingFile("gone.png");
  cTextureAnimation animation;
  try {
    animation.loadXML(test::layout("<a Picture='f0.png' Picture1='f1.png' Picture2='gone.png'/>"));
    FAIL() << "no exception";
  } catch (const std::string& error) {
    EXPECT_NE(error.find("gone.png"), std::string::npos) << error;
  }
}

TEST_F(TextureAnimation, SecondLoadAppendsAndCopySharesTextures) {
  cTextureAnimation animation;
  animation.loadXML(test::layout("<a Picture='f0.png' Picture1='f1.png'/>"));
  // The second load reads its own numbering from the start again and adds its frames after those
  // already listed.
  animation.loadXML(test::layout("<a Picture='f2.png' Picture1='extra.png'/>"));
  const std::vector<TextureFramePtr> expected = {named[0], named[1], named[2], extra};
  EXPECT_EQ(animation.getTextures(), expected);
  const cTextureAnimation copy(animation);
  EXPECT_EQ(copy.getTextures(), expected);
}

TEST_F(TextureAnimation, PlayedAnimationShowsOneFramePerHalfLengthStep) {
  // Length 3 and steps of 0.5 s: stepping and the picture's own clock each add
  // 0.5, so the time grows by 1 a frame and every update shows the next entry.
  struct Case {
    const char* name;
    bool loop;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {"looping wraps", true, {0, 1, 2, 0, 1, 2, 0}},
      {"one-shot stays on the last", false, {0, 1, 2, 2, 2, 2, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cTextureAnimation animation;
    animation.loadXML(test::layout(std::string("<a Visible='1' Enable='1' Picture='f0.png' Picture1='f1.png' "
                                               "Picture2='f2.png' anim_length='3' PlayAnimation='1' anim_loop='") +
                                   (c.loop ? "1" : "0") + "'/>"));
    std::vector<int> seen;
    for (size_t i = 0; i < c.expected.size(); ++i) {
      // The step sees 0.5, 1.5 and 2.5 in the first three updates, which are entries 0, 1 and 2.
      // At the fourth it would be at 3.5: looping wraps that to 0.5 and entry 0, and a one-shot
      // animation stops at the last entry.
      animation.update();
      seen.push_back(shown(animation));
      animation.getSprite();  // the renderer's rebuild normalises the clock
    }
    EXPECT_EQ(seen, c.expected);
  }
}

TEST_F(TextureAnimation, LengthNotPositiveRestsOnFirstOrLastFrame) {
  struct Case {
    const char* name;
    float length;
    bool loop;
    int expected;
  };
  // A length of zero or less gives no time scale to step along, so looping rests on the first
  // entry and a one-shot animation on the last of the three.
  const Case cases[] = {
      {"zero, looping", 0.0f, true, 0},
      {"zero, one-shot", 0.0f, false, 2},
      {"negative, looping", -1.0f, true, 0},
      {"negative, one-shot", -1.0f, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cTextureAnimation animation;
    animation.loadXML(test::layout("<a Picture='f0.png' Picture1='f1.png' Picture2='f2.png'/>"));
    animation.setAnimLength(c.length);
    animation.setAnimLoop(c.loop);
    // Several steps, one of them long, show that the animation stays on its frame and does not
    // merely start there.
    for (float dt : {0.5f, 0.5f, 3.0f}) {
      animation.step(dt);
      EXPECT_EQ(shown(animation), c.expected);
      // A remainder by a zero length would be NaN, and that would stay in the clock for later
      // steps.
      EXPECT_FALSE(std::isnan(animation.getAnimTime()));
    }
  }
}

TEST_F(TextureAnimation, StepEndsAtEdgesOfLength) {
  struct Case {
    const char* name;
    float start, dt;
    bool loop;
    int expected;
    float time;
  };
  // Three entries over length 3.
  const Case cases[] = {
      {"inside the second", 0.0f, 1.5f, true, 1, 1.5f},
      {"exactly at the end", 0.0f, 3.0f, true, 2, 3.0f},
      {"past the end wraps", 2.5f, 1.0f, true, 0, 0.5f},
      {"past the end stops", 2.5f, 1.0f, false, 2, 3.0f},
      {"backwards wraps from the end", 0.5f, -1.0f, true, 2, 2.5f},
      {"backwards stops at 0", 0.5f, -1.0f, false, 0, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cTextureAnimation animation;
    animation.loadXML(test::layout("<a Picture='f0.png' Picture1='f1.png' Picture2='f2.png' anim_length='3'/>"));
    animation.setAnimLoop(c.loop);
    animation.setAnimTime(c.start);
    // The layout neither shows, enables nor plays the animation, so step() has to work without
    // those conditions; they matter in update().
    animation.step(c.dt);
    EXPECT_EQ(shown(animation), c.expected);
    EXPECT_FLOAT_EQ(animation.getAnimTime(), c.time);
  }
}

TEST_F(TextureAnimation, EmptyListDoesNotStep) {
  cTextureAnimation animation;
  // The picture's name is unknown to the frame source, so the load succeeds with an empty list
  // even though the animation is set to play.
  animation.loadXML(test::layout("<a Visible='1' Enable='1' PlayAnimation='1' Picture='none.png'/>"));
  ASSERT_TRUE(animation.getTextures().empty());
  animation.setAnimTime(0.25f);
  // With nothing to show, step() must leave the clock as it is: 0.25 stays 0.25.
  animation.step(0.5f);
  EXPECT_FLOAT_EQ(animation.getAnimTime(), 0.25f);
  EXPECT_TRUE(animation.getFrames().empty());
  animation.update();  // only the picture's clock moves
  EXPECT_FLOAT_EQ(animation.getAnimTime(), 0.75f);
  EXPECT_TRUE(animation.getFrames().empty());
}

TEST_F(TextureAnimation, FrameHoldsWhileInactiveFadingOrNotPlaying) {
  struct Case {
    const char* name;
    void (*prepare)(cTextureAnimation&);
    float clockAfter;  // the picture's own clock still runs while playing
  };
  // An active animation would advance twice in one update and reach 1.0. A held one gets just the
  // picture's 0.5, and one that is not playing gets nothing, so the clock tells the cases apart.
  const Case cases[] = {
      {"hidden", [](cTextureAnimation& a) { a.hide(); }, 0.5f},
      {"disabled", [](cTextureAnimation& a) { a.disable(); }, 0.5f},
      {"fading out", [](cTextureAnimation& a) { a.fadeOut(); }, 0.5f},
      {"not playing", [](cTextureAnimation& a) { a.setPlayAnimation(false); }, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cTextureAnimation animation;
    animation.loadXML(test::layout("<a Visible='1' Enable='1' Picture='f0.png' Picture1='f1.png' "
                                   "anim_length='2' PlayAnimation='1'/>"));
    // The condition is set after loading and before the single update, so the first entry is
    // already shown and has to remain.
    c.prepare(animation);
    animation.update();
    EXPECT_EQ(shown(animation), 0);
    EXPECT_FLOAT_EQ(animation.getAnimTime(), c.clockAfter);
  }
}

} // namespace
