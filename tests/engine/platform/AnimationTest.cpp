// Keyframe animations: files made by the asset writer load back as written;
// sampling wraps the time, interpolates, composes parents and applies inverse
// bind poses; every malformed file is refused with its text.
#include "engine/platform/Animation.h"

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/FileSystem.h"
#include "host/Utf.h"
#include "support/AssetWriter.h"
#include "support/ScopedDataHome.h"
#include "support/TempDir.h"
#include "support/ThrownText.h"

namespace {

using Engine::cAnimation;
using Engine::cMatrix;
using test::AnimationKey;
using test::AnimationTrack;

// The constructor is handed a bare pointer and size, and callers mostly pass a temporary string
// that dies at the end of the statement. The tests read the animation afterwards, so they depend
// on it keeping nothing that points into these bytes.
std::unique_ptr<cAnimation> fromBytes(const std::string& bytes) {
  return std::make_unique<cAnimation>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

using test::thrownText;

// Sets only the four entries that turn x towards y and relies on a default cMatrix being the
// identity for the rest.
cMatrix rotationZ(float angle) {
  cMatrix m;
  m.m[0][0] = std::cos(angle);
  m.m[0][1] = std::sin(angle);
  m.m[1][0] = -std::sin(angle);
  m.m[1][1] = std::cos(angle);
  return m;
}

// Row 3 holds the translation, because points are row vectors; in a product the left matrix
// therefore applies first.
float translationX(const cMatrix& m) { return m.m[3][0]; }

// An empty list is not the same as a null pointer: with this one getMatrices samples and applies
// no inverse bind pose, while with nullptr it leaves the animation untouched.
const std::vector<cMatrix> kNoBindPoses;

TEST(Animation, RoundTripKeepsTracksKeysParentsAndLength) {
  const cMatrix a = test::translation(1, 2, 3) * rotationZ(0.25f);
  const cMatrix b = test::scaling(2, 2, 2);
  // Covers a track with two keys, one with none and one with a parent. The text appended after the
  // last track must be ignored, not refused.
  const std::string bytes =
      test::animationFile(2.5f, {{-1, {{a, 0.0f}, {b, 1.5f}}}, {0, {}}, {0, {{b, 0.0f}}}}) + "trailing bytes";
  auto animation = fromBytes(bytes);
  EXPECT_EQ(animation->getType(), Engine::eResourceAnimation);
  EXPECT_EQ(animation->getLength(), 2.5f);
  // -1 marks an animation that has not been sampled yet.
  EXPECT_EQ(animation->lastTime(), -1.0f);
  const auto& tracks = animation->getTracks();
  ASSERT_EQ(tracks.size(), 3u);
  EXPECT_EQ(tracks[0].parent, -1);
  ASSERT_EQ(tracks[0].keys.size(), 2u);
  EXPECT_EQ(tracks[0].keys[0].matrix, a);
  EXPECT_EQ(tracks[0].keys[1].matrix, b);
  EXPECT_EQ(tracks[0].keys[1].time, 1.5f);
  EXPECT_TRUE(tracks[1].keys.empty());
  EXPECT_EQ(tracks[2].parent, 0);
  // There is one output matrix per track from loading on, before any sampling and also for the
  // track without keys.
  EXPECT_EQ(animation->matrices().size(), 3u);
}

// One track moving x from 0 at time 1 to 10 at time 2, period 4.
TEST(Animation, SamplingWrapsTheTimeAndHoldsOrBlendsKeys) {
  // Between the keys x is (time - 1) * 10, so time 1.25 gives 2.5. Time 5.5 becomes 5.5 - 4 = 1.5
  // and -2.5 becomes -2.5 + 4 = 1.5, both giving x = 5.
  auto animation = fromBytes(test::animationFile(
      4.0f, {{-1, {{test::translation(0, 0, 0), 1.0f}, {test::translation(10, 0, 0), 2.0f}}}}));
  struct Case {
    const char* name;
    float time;
    float wrapped;
    float x;
  } cases[] = {
      {"before the first key holds it", 0.5f, 0.5f, 0.0f},
      {"exactly on the first key", 1.0f, 1.0f, 0.0f},
      {"between keys blends", 1.25f, 1.25f, 2.5f},
      {"exactly on the last key", 2.0f, 2.0f, 10.0f},
      {"after the last key holds it", 3.5f, 3.5f, 10.0f},
      {"the length wraps to 0", 4.0f, 0.0f, 0.0f},
      {"past the length wraps", 5.5f, 1.5f, 5.0f},
      {"negative time counts back from the length", -2.5f, 1.5f, 5.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    animation->getMatrices(c.time, &kNoBindPoses);
    // The wrapped time is stored, not the requested one. Exact comparison works because these
    // times and the length are exact binary fractions.
    EXPECT_EQ(animation->lastTime(), c.wrapped);
    EXPECT_NEAR(translationX(animation->matrices()[0]), c.x, 1e-5f);
  }
}

TEST(Animation, TimeEqualToTheLengthSamplesAsTimeZero) {
  auto animation = fromBytes(test::animationFile(
      1.0f, {{-1, {{test::translation(3, 0, 0), 0.0f}, {test::translation(9, 0, 0), 0.5f}}}}));
  animation->getMatrices(1.0f, &kNoBindPoses);
  const cMatrix atLength = animation->matrices()[0];
  animation->getMatrices(0.0f, &kNoBindPoses);
  EXPECT_EQ(animation->matrices()[0], atLength);
  // 3 is the key at time 0. Had the time stayed at 1.0, the last key would have been held and x
  // would be 9.
  EXPECT_EQ(translationX(atLength), 3.0f);
  animation->getMatrices(-0.25f, &kNoBindPoses);  // samples at 0.75: past the last key
  EXPECT_EQ(animation->lastTime(), 0.75f);
  EXPECT_EQ(translationX(animation->matrices()[0]), 9.0f);
}

// Entries blend one by one; only the axis lengths are put back.
TEST(Animation, BlendRestoresAxisLengthsButNotRightAngles) {
  auto animation = fromBytes(test::animationFile(
      1.0f, {{-1, {{test::scaling(1, 1, 1), 0.0f}, {test::scaling(3, 3, 3), 0.5f}}},
             {-1, {{rotationZ(0.0f), 0.0f}, {rotationZ(float(M_PI) / 2), 0.5f}}}}));
  // 0.25 lies halfway between the keys at 0 and 0.5, so the axis lengths 1 and 3 must give 2.
  animation->getMatrices(0.25f, &kNoBindPoses);
  const std::array<float, 3> s = animation->matrices()[0].getScale();
  EXPECT_NEAR(s[0], 2.0f, 1e-3f);
  EXPECT_NEAR(s[2], 2.0f, 1e-3f);
  // Halfway from x to y: (0.5, 0.5) blended, then lengthened back to about 1.
  const cMatrix& turned = animation->matrices()[1];
  // Blending cos and sin of 0 and 90 degrees gives (0.5, 0.5), whose length is about 0.707;
  // dividing by that length gives 0.707 for each entry. The second axis goes from (-0.5, 0.5) to
  // (-0.707, 0.707) in the same way.
  EXPECT_NEAR(turned.m[0][0], std::sqrt(0.5f), 1e-3f);
  EXPECT_NEAR(turned.m[0][1], std::sqrt(0.5f), 1e-3f);
  EXPECT_NEAR(turned.m[1][0], -std::sqrt(0.5f), 1e-3f);
  EXPECT_EQ(turned.m[3][3], 1.0f);
}

TEST(Animation, ChildrenComposeWithTheirParentsInAnyFileOrder) {
  // Track 0 is a child of track 2; track 1 a child of track 0; track 3 has no keys.
  auto animation = fromBytes(test::animationFile(
      1.0f, {{2, {{test::translation(1, 0, 0), 0.0f}}},
             {0, {{test::translation(0, 0, 3), 0.0f}}},
             {-1, {{test::scaling(2, 2, 2) * test::translation(0, 5, 0), 0.0f}}},
             {1, {}}}));
  // Track 0 comes before its parent, track 2, so composing in plain file order would use a parent
  // matrix that is not ready yet.
  animation->getMatrices(0.0f, &kNoBindPoses);
  const auto& m = animation->matrices();
  // The child's own matrix applies first, then its parent's: (1, 0, 0) doubled, then moved.
  EXPECT_EQ(m[0], test::translation(1, 0, 0) * test::scaling(2, 2, 2) * test::translation(0, 5, 0));
  // The tip starts at (0, 0, 3); track 0 moves it to (1, 0, 3), the scaling in track 2 doubles
  // that to (2, 0, 6), and the move in track 2 ends at (2, 5, 6).
  const auto tip = m[1];
  EXPECT_EQ(tip.m[3][0], 2.0f);
  EXPECT_EQ(tip.m[3][1], 5.0f);
  EXPECT_EQ(tip.m[3][2], 6.0f);
  EXPECT_EQ(m[3], m[1]);  // identity composed with its parent
}

TEST(Animation, InverseBindPosesPrecedeTracksWithKeysOnly) {
  auto animation = fromBytes(test::animationFile(
      1.0f, {{-1, {{test::translation(7, 0, 0), 0.0f}}}, {0, {}}, {-1, {{test::translation(0, 4, 0), 0.0f}}}}));
  // Track 0 gives 7 - 5 = 2. Track 1 has no keys, so its pose at 100 must go unused; it also gets
  // its parent's 7 rather than 2, since children compose with the parent's matrix before the
  // inverse bind pose is applied. Track 2 has no entry in this list.
  const std::vector<cMatrix> bind = {test::translation(5, 0, 0), test::translation(100, 0, 0)};
  animation->getMatrices(0.0f, &bind);
  const auto& m = animation->matrices();
  EXPECT_EQ(m[0], test::translation(2, 0, 0));  // inverse(bind 0) x track 0
  EXPECT_EQ(m[1], test::translation(7, 0, 0));  // no keys: no inverse bind pose
  EXPECT_EQ(m[2], test::translation(0, 4, 0));  // beyond the bind poses
}

TEST(Animation, SingleKeyWithIdentityBindPoseGivesTheKey) {
  // The three axis lengths differ, so a mix-up or loss of scale along one axis would show in the
  // result.
  const cMatrix key = test::scaling(1, 2, 3) * rotationZ(0.4f) * test::translation(1, 1, 1);
  auto animation = fromBytes(test::animationFile(1.0f, {{-1, {{key, 0.0f}}}}));
  const std::vector<cMatrix> bind(1);
  animation->getMatrices(0.3f, &bind);
  EXPECT_EQ(animation->matrices()[0], key);
}

// Two skinned meshes share one animation: sampled at the same time, each must
// get matrices for its own bind poses.
TEST(Animation, SameTimeWithOtherBindPosesIsSampledAnew) {
  auto animation = fromBytes(test::animationFile(1.0f, {{-1, {{test::translation(7, 0, 0), 0.0f}}}}));
  const std::vector<cMatrix> first = {test::translation(5, 0, 0)};
  const std::vector<cMatrix> second = {test::translation(1, 0, 0)};
  // Expected x is 7 minus the bind pose's x: 2 for the first mesh and 6 for the second. A result
  // kept from the last sampling may be reused only if the contents of the bind poses match as well
  // as the time.
  animation->getMatrices(0.5f, &first);
  EXPECT_EQ(translationX(animation->matrices()[0]), 2.0f);
  animation->getMatrices(0.5f, &second);
  EXPECT_EQ(translationX(animation->matrices()[0]), 6.0f);
  // Equal bind poses held elsewhere count as the same.
  const std::vector<cMatrix> copyOfSecond = second;
  animation->getMatrices(0.5f, &copyOfSecond);
  EXPECT_EQ(translationX(animation->matrices()[0]), 6.0f);
  // Going back to the first poses at an unchanged time must not return the matrices made for the
  // second.
  animation->getMatrices(0.5f, &first);
  EXPECT_EQ(translationX(animation->matrices()[0]), 2.0f);
}

TEST(Animation, WithoutBindPosesNothingIsSampled) {
  auto animation = fromBytes(test::animationFile(1.0f, {{-1, {{test::translation(7, 0, 0), 0.0f}}}}));
  // The call must return before it stores the time or writes a matrix, so both keep their values
  // from loading.
  animation->getMatrices(0.5f, nullptr);
  EXPECT_EQ(animation->lastTime(), -1.0f);
  EXPECT_EQ(animation->matrices()[0], cMatrix());
}

// The time the last sampling is compared with starts at -1; the first sampling
// must happen whatever its time.
TEST(Animation, FirstSamplingAtMinusOneStillSamples) {
  auto animation = fromBytes(test::animationFile(2.0f, {{-1, {{test::translation(7, 0, 0), 0.0f}}}}));
  // With length 2, -1 wraps to 1. If this request were taken for a repeat of the initial -1, the
  // matrix would remain the identity and x would be 0 instead of 7.
  animation->getMatrices(-1.0f, &kNoBindPoses);
  EXPECT_EQ(animation->lastTime(), 1.0f);
  EXPECT_EQ(translationX(animation->matrices()[0]), 7.0f);
}

TEST(Animation, NoTracksLoadsAndSamplingOnlyMovesTheTime) {
  auto animation = fromBytes(test::animationFile(3.0f, {}));
  // 4 wraps to 4 - 3 = 1 even though there is nothing to compose.
  animation->getMatrices(4.0f, &kNoBindPoses);
  EXPECT_EQ(animation->lastTime(), 1.0f);
  EXPECT_TRUE(animation->matrices().empty());
}

// A long chain of bones is composed without recursion.
TEST(Animation, DeepParentChainComposes) {
  std::vector<AnimationTrack> tracks(20000);
  for (size_t i = 0; i < tracks.size(); ++i) {
    // The cast comes before the subtraction so that track 0 gets -1, the mark of a root; each
    // later track hangs from the one before it.
    tracks[i].parent = int32_t(i) - 1;
    tracks[i].keys = {{test::translation(1, 0, 0), 0.0f}};
  }
  auto animation = fromBytes(test::animationFile(1.0f, tracks));
  animation->getMatrices(0.0f, &kNoBindPoses);
  // Each bone adds 1, and whole numbers of this size are exact in a float, so the sum can be
  // compared exactly.
  EXPECT_EQ(translationX(animation->matrices().back()), 20000.0f);
}

using test::withU32At;

TEST(Animation, MalformedFilesAreRefusedWithTheirTexts) {
  // The file has a 12-byte head (magic, track count at 4, length at 8) and two tracks of 80 bytes:
  // key count, parent, one 68-byte key and a closing magic. Track 1's parent is therefore at 92 +
  // 4 = 96.
  const std::string good =
      test::animationFile(1.0f, {{-1, {{test::translation(1, 0, 0), 0.0f}}}, {0, {{cMatrix(), 0.0f}}}});
  // Track 0 starts at 12, its magic at 12 + 8 + 68 = 88; track 1 starts at 92.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // This text means the bytes ran out, and the next one that the bytes were there but held a value
  // that is refused. Oversized counts belong to the first kind: they must end in this error, not
  // in a huge allocation.
  const std::string end = "Unexpected end of source";
  const std::string format = "Invalid resource format";
  // Besides cut and patched files, the cases cover lengths that are not positive and finite, which
  // time could not wrap by, and parent cycles, which have no root to start composing from.
  struct Case {
    const char* name;
    std::string bytes;
    std::string text;
  } cases[] = {
      {"empty file", "", end},
      {"cut inside the magic", "vro", end},
      {"wrong magic", "qorv" + good.substr(4), format},
      {"cut at the track count", good.substr(0, 6), end},
      {"cut at the length", good.substr(0, 10), end},
      {"cut inside a key", good.substr(0, 50), end},
      {"cut before a track's magic", good.substr(0, 88), end},
      {"track closed by other bytes", good.substr(0, 88) + "vroX" + good.substr(92), format},
      {"track count beyond the file", withU32At(good, 4, 0xFFFFFFFFu), end},
      {"three tracks in a file of two", withU32At(good, 4, 3), end},
      {"key count beyond the file", withU32At(good, 12, 0x7FFFFFFFu), end},
      {"parent past the last track", withU32At(good, 96, 2), format},
      {"parent below -1", withU32At(good, 96, uint32_t(-2)), format},
      {"track that is its own parent", withU32At(good, 96, 1), format},
      {"zero length", test::animationFile(0.0f, {}), format},
      {"negative length", test::animationFile(-1.0f, {}), format},
      {"NaN length", test::animationFile(nan, {}), format},
      {"infinite length", test::animationFile(inf, {}), format},
      {"two tracks parenting each other",
       test::animationFile(1.0f, {{-1, {}}, {2, {}}, {1, {}}}), format},
      {"cycle that reaches back to its start",
       test::animationFile(1.0f, {{1, {}}, {2, {}}, {0, {}}}), format},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(thrownText([&] { fromBytes(c.bytes); }), c.text);
  }
  // The unpatched file must load; otherwise the cases above could be refused for a fault in the
  // base file rather than for their own change.
  EXPECT_EQ(thrownText([&] { fromBytes(good); }), "(no exception)");
}

TEST(Animation, LoadsThroughTheFileSystem) {
  test::ScopedDataHome home;
  test::TempDir dir;
  test::writeConstants(dir.file("Data"));
  dir.write("Data/units/hero/walk.anim", test::animationFile(2.0f, {{-1, {{test::translation(1, 0, 0), 0.0f}}}}));
  dir.write("Data/units/hero/cut.anim", "vroq");
  // cAnimation is given only a path, so this object must exist before the first load and outlive
  // the last. As it is declared after the folders, it is destroyed before them.
  Engine::cFileSystem files(host::utf8ToWide(dir.file("Data")), "pack");
  // The longer file has to be loaded first, so that its bytes are what a later read of cut.anim
  // could wrongly run into after its four bytes of magic.
  cAnimation walk("units/hero/walk.anim");
  EXPECT_EQ(walk.getLength(), 2.0f);
  EXPECT_EQ(walk.getTracks().size(), 1u);
  EXPECT_EQ(thrownText([] { cAnimation("units/hero/cut.anim"); }), "Unexpected end of source");
  // The shared read buffer keeps the longer file's bytes; the short one must not see them.
  EXPECT_EQ(thrownText([] { cAnimation("units/hero/missing.anim"); }), "File \"units/hero/missing.anim\" not found.");
}

} // namespace
