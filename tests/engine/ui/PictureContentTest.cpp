// Picture content: the frame search by name and numbered names, frame lookup by
// index, the frame-count cap, assignment's care with the animation, and the
// mesh and animation files of a layout (a missing one named in the error).
#include "engine/ui/PictureContent.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include <string>
#include <vector>

#include "engine/platform/Animation.h"
#include "engine/platform/MeshFile.h"
#include "support/AssetWriter.h"
#include "support/FakeFrameSource.h"
#include "support/GraphicsRig.h"

namespace {

using Engine::cPictureContent;

// Drives picture content through layouts and through its setters, with images from a fake frame
// source and with mesh and animation bytes built in memory. The byte builders serve two routes:
// the small helpers parse them straight into objects for the assignment test, and the graphics rig
// offers them as files for the loading test. In each test that has a frame source, it is declared
// before the contents, so it outlives them.
std::string triangleBytes() {
  test::MeshData data;
  data.format = 0x12;
  data.vertexCount = 3;
  data.vertices = test::vertexNormal(0, 0, 0, 0, 0, -1) + test::vertexNormal(1, 0, 0, 0, 0, -1) +
                  test::vertexNormal(0, 1, 0, 0, 0, -1);
  data.indices = {0, 1, 2};
  return test::meshFile(data);
}

// The bytes sit in a named local, so pointer and size describe one buffer that lasts through the
// call.
boost::shared_ptr<Engine::cMesh> triangle() {
  const std::string bytes = triangleBytes();
  return Engine::loadMeshBytes("tri.mesh", reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// One track with a single key is enough here, because the tests look at which animation is held
// and not at its motion.
std::string oneTrackBytes() {
  std::vector<test::AnimationTrack> tracks(1);
  tracks[0].keys = {{test::translation(1, 0, 0), 0.0f}};
  return test::animationFile(1.0f, tracks);
}

// Each call makes a new object, so comparing pointers tells whether this very animation was passed
// on.
boost::shared_ptr<Engine::cAnimation> oneTrack() {
  const std::string bytes = oneTrackBytes();
  return boost::make_shared<Engine::cAnimation>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// An exact name wins. Otherwise the number goes in before the extension and counts up from 0:
// anim.png becomes anim#0.png to anim#3.png and stops at the missing anim#4.png, giving 4. For
// gap.png the search fails at gap#0.png, so the existing gap#1.png is not reached.
TEST(PictureContent, FrameSearchFindsTheNameOrItsNumberedFrames) {
  test::FakeFrameSource frames;
  frames.addImage("logo.png", 8, 8);
  frames.addImage("logo#0.png", 8, 8);  // never looked for: logo.png exists
  for (int i = 0; i < 4; ++i) frames.addImage("anim#" + std::to_string(i) + ".png", 8, 8);
  frames.addImage("gap#1.png", 8, 8);
  struct Case {
    const char* name;
    std::string picture;
    size_t count;
  };
  const Case cases[] = {
      {"existing texture", "logo.png", 1},
      {"numbered frames up to the first missing", "anim.png", 4},
      {"first numbered frame missing", "gap.png", 0},
      {"missing name without a dot", "nothing", 0},
      {"empty name", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(cPictureContent::findFrames(c.picture).size(), c.count);
    // Just the names that were found go on to a real load, which must give as many frames as the
    // static search did.
    if (c.count == 0) continue;
    cPictureContent content;
    content.loadXML(test::layout("<c Picture='" + c.picture + "'/>"));
    EXPECT_EQ(content.getFrames().size(), c.count);
  }
}

// A layout naming a picture no frame answers would draw a white box: its load
// fails and names the picture; no picture named is no fault.
TEST(PictureContent, APictureNamedAndNotFoundIsALoadErrorNamingIt) {
  test::FakeFrameSource frames;
  // With this flag set, a name without frames makes the load throw; the last step of the test
  // clears it to show the tolerant case.
  frames.refuseMissing = true;
  frames.addImage("logo.png", 8, 8);
  for (const std::string picture : {"missing.png", "Textures/units.atlas:no_such_frame", "gap.png"}) {
    SCOPED_TRACE(picture);
    cPictureContent content;
    try {
      content.loadXML(test::layout("<c Picture='" + picture + "'/>"));
      // ADD_FAILURE records the failure without leaving the loop, so the remaining names are still
      // tried.
      ADD_FAILURE() << "no exception";
    } catch (const std::string& error) {
      // The loader throws a plain std::string, which this catch depends on; an exception of
      // another type would leave the test body.
      EXPECT_NE(error.find(picture), std::string::npos) << error;
    }
  }
  cPictureContent content;
  EXPECT_NO_THROW(content.loadXML(test::layout("<c size='8 8'/>")));
  EXPECT_TRUE(content.getFrames().empty());
  // A source that holds only some frames (a test's) lets the layout load.
  frames.refuseMissing = false;
  EXPECT_NO_THROW(content.loadXML(test::layout("<c Picture='missing.png'/>")));
}

// With two frames, index 1 gives the second, while index 7 is out of range and gives the first, as
// does a call without an index.
TEST(PictureContent, FrameByIndexFallsBackToTheFirst) {
  test::FakeFrameSource frames;
  const auto first = frames.addImage("a#0.png", 8, 8);
  const auto second = frames.addImage("a#1.png", 8, 8);
  cPictureContent content;
  // Content without frames has no first one to fall back to, so the result is a null pointer.
  EXPECT_FALSE(content.getFrame(0));
  content.setResource("a.png");
  EXPECT_EQ(content.getFrame(1), second);
  EXPECT_EQ(content.getFrame(7), first);
  EXPECT_EQ(content.getFrame(), first);
  // A null frame empties the list; it is not stored as a single null entry.
  content.setSingleFrame(Engine::TextureFramePtr());
  EXPECT_TRUE(content.getFrames().empty());
}

// The limit is columns times rows, with zeros raised to one first. So 8 frames on a 4 by 1 sheet
// become 4, and 5 frames with 0 columns and 3 rows become 3, because the sheet counts as 1 by 3.
TEST(PictureContent, FrameCountIsCappedBySheetCells) {
  struct Case {
    const char* name;
    std::string attributes;
    unsigned frames, columns, rows;
  };
  const Case cases[] = {
      {"capped", "frames_count='8' anim_columns='4' anim_rows='1'", 4, 4, 1},
      {"fits", "frames_count='6' anim_columns='3' anim_rows='2'", 6, 3, 2},
      {"zeros count as one", "frames_count='0' anim_columns='0' anim_rows='0'", 1, 1, 1},
      {"zero columns cap at the rows", "frames_count='5' anim_columns='0' anim_rows='3'", 3, 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cPictureContent content;
    content.loadXML(test::layout("<c " + c.attributes + "/>"));
    EXPECT_EQ(content.getFramesCount(), c.frames);
    EXPECT_EQ(content.getAnimColumns(), c.columns);
    EXPECT_EQ(content.getAnimRows(), c.rows);
  }
}

TEST(PictureContent, AssignPassesTheAnimationOnlyWhenItDiffers) {
  // Counts the calls that assign makes to the virtual setters, then forwards them so that the
  // target really takes the values. It relies on assign going through these setters and not
  // writing the fields directly.
  struct Counting : cPictureContent {
    void setMesh(const MeshPtr& mesh) override {
      ++meshes;
      cPictureContent::setMesh(mesh);
    }
    void setAnimation(const AnimationPtr& animation) override {
      ++animations;
      cPictureContent::setAnimation(animation);
    }
    int meshes = 0;
    int animations = 0;
  };
  test::FakeFrameSource frames;
  cPictureContent source;
  source.setResource(std::string());
  source.setSingleFrame(frames.addImage("x.png", 4, 4));
  source.setAnimLength(3.0f);
  source.setAnimLoop(false);
  Counting target;
  target.assign(source);  // both animations empty: not passed on
  // The source was given no mesh, yet setMesh is called: unlike the animation, the mesh is passed
  // on without a comparison.
  EXPECT_EQ(target.meshes, 1);
  EXPECT_EQ(target.animations, 0);
  EXPECT_EQ(target.getFrames(), source.getFrames());
  EXPECT_EQ(target.getAnimLength(), 3.0f);
  EXPECT_FALSE(target.isAnimLoop());
  // A different animation is passed on; the same one again is not.
  const auto animation = oneTrack();
  source.setAnimation(animation);
  target.assign(source);
  EXPECT_EQ(target.animations, 1);
  EXPECT_EQ(target.getAnimation(), animation);
  target.assign(source);
  EXPECT_EQ(target.animations, 1);
  // Three assigns made three mesh calls, against one animation call.
  EXPECT_EQ(target.meshes, 3);
  // An empty name leaves no frames and keeps the mesh.
  const auto mesh = triangle();
  target.setMesh(mesh);
  target.setResource("");
  EXPECT_TRUE(target.getFrames().empty());
  EXPECT_EQ(target.getMesh(), mesh);
}

TEST(PictureContent, MeshAndAnimationComeFromTheirFilesAndAMissingOneIsNamed) {
  test::GraphicsConfig config;
  // The files must be in the config before the rig is built from it; the paths match those in the
  // layouts below.
  config.files = {{"meshes/tri.mesh", triangleBytes()}, {"anims/one.anim", oneTrackBytes()}};
  test::GraphicsRig rig(config);
  cPictureContent content;
  content.loadXML(test::layout("<c Mesh='meshes/tri.mesh' Animation='anims/one.anim'/>"));
  EXPECT_TRUE(content.getMesh());
  EXPECT_TRUE(content.getAnimation());
  // Keys left out clear them.
  content.loadXML(test::layout("<c/>"));
  EXPECT_FALSE(content.getMesh());
  EXPECT_FALSE(content.getAnimation());
  // The second layout names a mesh that exists, so its error has to come from the animation.
  for (const char* xml : {"<c Mesh='meshes/none.mesh'/>", "<c Mesh='meshes/tri.mesh' Animation='anims/none.anim'/>"}) {
    SCOPED_TRACE(xml);
    try {
      content.loadXML(test::layout(xml));
      ADD_FAILURE() << "no exception";
    } catch (const std::string& error) {
      // This fragment fits both missing paths but not tri.mesh, so an error that names the wrong
      // file fails.
      EXPECT_NE(error.find("/none."), std::string::npos) << error;
    }
  }
}

} // namespace
