// Emitter instances: how many particles a run emits, how they move, age and die,
// and the quads they hand the device at the placed position and scale.
#include "host/FxInstance.h"

#include "host/FxEffectFile.h"
#include "host/FxEmitter.h"
#include "host/FxLibrary.h"
#include "support/FxFakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace fx = host::fx;

namespace {

class FxInstance : public ::testing::Test {
protected:
  void SetUp() override {
    library_ = fx::createLibrary(fx::kLibraryVersion, 0);
    ASSERT_NE(library_, nullptr);
    library_->setDevice(&device_);
  }

  void TearDown() override {
    for (fx::Instance* instance : instances_) instance->release();
    library_->shutdown();
    fx::destroyLibrary(library_);
  }

  // An instance of the only emitter of an effect with these attributes.
  fx::Instance* make(const std::string& attributes) {
    test::MemoryFileIO io("<effect version=\"1\"><emitter name=\"e\" " + attributes + "/></effect>");
    fx::EffectFile* file = library_->loadFile(io);
    file->prepare();
    fx::Instance* instance = file->createInstance(file->emitter(0)->name());
    instances_.push_back(instance);
    return instance;
  }

  // Runs from t for seconds the way the particle control does: slices of at
  // most 0.05 s, each advancing and then emitting at (x, y).
  static float run(fx::Instance* instance, float seconds, float t = 0.0f, float x = 0.0f, float y = 0.0f) {
    float rest = seconds;
    while (rest > 1e-6f) {
      const float step = std::min(rest, 0.05f);
      instance->advance(t, step);
      instance->emit(x, y, 0.0f, t, step, true);
      t += step;
      rest -= step;
    }
    return t;
  }

  const test::RecordingDevice::Draw& renderOnce(fx::Instance* instance) {
    device_.draws.clear();
    instance->render();
    EXPECT_EQ(device_.draws.size(), 1u);
    return device_.draws.back();
  }

  test::RecordingDevice device_;
  fx::Library* library_ = nullptr;
  std::vector<fx::Instance*> instances_;
};

TEST_F(FxInstance, EmitsBurstThenRateOverFixedTime) {
  const struct {
    const char* name;
    const char* attributes;
    float seconds;
    size_t expected;
  } cases[] = {
      {"burst only", "burst=\"5\" life=\"100\"", 1.0f, 5},
      {"rate for one second", "rate=\"10\" life=\"100\"", 1.0f, 10},
      {"burst and rate", "burst=\"5\" rate=\"10\" life=\"100\"", 2.0f, 25},
      {"fractional rate carries over", "rate=\"3\" life=\"100\"", 1.0f, 3},
      {"duration ends emission", "burst=\"5\" rate=\"10\" duration=\"0.5\" life=\"100\"", 2.0f, 10},
      {"duration inside a slice", "rate=\"100\" duration=\"0.125\" life=\"100\"", 1.0f, 12},
      {"max bounds the alive count", "burst=\"50\" rate=\"1000\" max=\"20\" life=\"100\"", 1.0f, 20},
      {"the dead are removed", "burst=\"10\" life=\"0.25\"", 0.4f, 0},
      {"only the young stay", "rate=\"10\" life=\"0.49\"", 2.0f, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fx::Instance* instance = make(c.attributes);
    run(instance, c.seconds);
    EXPECT_EQ(instance->particleCount(), c.expected);
  }
}

TEST_F(FxInstance, ANewRunBurstsAgainAndEmittingOffSpawnsNothing) {
  fx::Instance* instance = make("burst=\"4\" life=\"100\" max=\"50\"");
  instance->emit(0, 0, 0, 0.0f, 0.05f, false);
  instance->emit(0, 0, 0, 0.0f, 0.0f, true);
  instance->emit(0, 0, 0, 0.0f, -1.0f, true);
  instance->emit(0, 0, 0, 0.0f, NAN, true);
  EXPECT_EQ(instance->particleCount(), 0u);
  run(instance, 0.5f);
  EXPECT_EQ(instance->particleCount(), 4u);
  run(instance, 0.5f);  // the effect time starts again at 0: a replay
  EXPECT_EQ(instance->particleCount(), 8u);
}

TEST_F(FxInstance, RenderPlacesQuadsAtScaledPositionPlusMove) {
  fx::Instance* instance = make(
      "texture=\"fx:dot\" blend=\"add\" burst=\"1\" size=\"10\" color_start=\"0x80FF0000\" color_end=\"0x80FF0000\"");
  instance->emit(100.0f, 50.0f, 0.0f, 0.0f, 0.05f, true);
  instance->setScale(2.0f);
  instance->move(5.0f, 7.0f, 0.0f);
  const auto& draw = renderOnce(instance);
  EXPECT_EQ(draw.texture, 101u);  // the device's handle for fx:dot
  EXPECT_EQ(draw.blend, fx::Blend::Add);
  ASSERT_EQ(draw.quads.size(), 1u);
  const fx::Quad& q = draw.quads[0];
  // Centre (100 * 2 + 5, 50 * 2 + 7), edge 10 * 2, corners from the texture's top left clockwise.
  const float x[4] = {195, 215, 215, 195};
  const float y[4] = {97, 97, 117, 117};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_FLOAT_EQ(q.x[k], x[k]);
    EXPECT_FLOAT_EQ(q.y[k], y[k]);
  }
  EXPECT_EQ(q.color, 0x80FF0000u);
}

// The reach holds every corner render() draws, turned and grown, at the
// placement it is asked for; with nothing alive there is none.
TEST_F(FxInstance, ReachHoldsEveryQuadRenderDraws) {
  fx::Instance* instance = make(
      "burst=\"40\" life=\"2\" speed=\"80 160\" angle=\"45\" spread=\"360\" spin=\"37 200\" size=\"6 24\" area=\"30 10\"");
  float box[4] = {1, 2, 3, 4};
  EXPECT_FALSE(instance->reach(1.0f, 0.0f, 0.0f, box));
  EXPECT_EQ(box[0], 1.0f);
  float t = 0.0f;
  for (const float scale : {1.0f, 0.5f, 2.5f}) {
    t = run(instance, 0.3f, t, 200.0f, 150.0f);
    instance->setScale(scale);
    instance->move(17.0f, -9.0f, 0.0f);
    ASSERT_TRUE(instance->reach(scale, 17.0f, -9.0f, box));
    const auto& draw = renderOnce(instance);
    ASSERT_GT(draw.quads.size(), 1u);
    float x0 = draw.quads[0].x[0], x1 = x0, y0 = draw.quads[0].y[0], y1 = y0;
    for (const fx::Quad& q : draw.quads)
      for (int k = 0; k < 4; ++k) {
        x0 = std::min(x0, q.x[k]);
        x1 = std::max(x1, q.x[k]);
        y0 = std::min(y0, q.y[k]);
        y1 = std::max(y1, q.y[k]);
      }
    SCOPED_TRACE(scale);
    EXPECT_LE(box[0], x0);
    EXPECT_LE(box[1], y0);
    EXPECT_GE(box[2], x1);
    EXPECT_GE(box[3], y1);
    // Not the whole plane either: within the largest quad's diagonal of the corners.
    EXPECT_GT(box[0], x0 - 24.0f * scale);
    EXPECT_LT(box[2], x1 + 24.0f * scale);
  }
}

TEST_F(FxInstance, ParticlesMoveSpinGrowAndFadeWithAge) {
  fx::Instance* instance = make(
      "burst=\"1\" life=\"1\" speed=\"100\" angle=\"90\" gravity=\"0 200\" spin=\"90\" size=\"10 30\" "
      "color_start=\"0xFF000000\" color_end=\"0x00FFFFFF\"");
  instance->emit(0.0f, 0.0f, 0.0f, 0.0f, 0.05f, true);
  instance->advance(0.05f, 0.25f);
  instance->advance(0.30f, 0.25f);  // half of the particle's life
  const auto& draw = renderOnce(instance);
  ASSERT_EQ(draw.quads.size(), 1u);
  const fx::Quad& q = draw.quads[0];
  // Straight down (angle 90) at 100 px/s, pulled by 200 px/s^2: v 150 then 200, y 37.5 + 50.
  const float cx = (q.x[0] + q.x[2]) / 2;
  const float cy = (q.y[0] + q.y[2]) / 2;
  EXPECT_NEAR(cx, 0.0f, 1e-3f);
  EXPECT_NEAR(cy, 87.5f, 1e-3f);
  // Half way from 10 to 30 px, turned 45 degrees: the diagonal lies on an axis.
  EXPECT_NEAR(std::hypot(q.x[2] - q.x[0], q.y[2] - q.y[0]), 20.0f * std::sqrt(2.0f), 1e-3f);
  EXPECT_NEAR(q.x[0], cx, 1e-3f);   // top-left corner turned clockwise to the top
  EXPECT_NEAR(q.y[0], cy - 20.0f / std::sqrt(2.0f), 1e-3f);
  EXPECT_EQ(q.color, 0x80808080u);
}

TEST_F(FxInstance, SameSeedRendersTheSameAndInstancesWithoutSeedDiffer) {
  const char* seeded = "burst=\"20\" rate=\"40\" life=\"0.5 2\" speed=\"10 90\" spread=\"360\" spin=\"-90 90\" "
                       "area=\"30 30\" size=\"4 12\" seed=\"7\"";
  const char* unseeded = "burst=\"20\" speed=\"10 90\" spread=\"360\" area=\"30 30\"";
  auto quadsOf = [this](fx::Instance* instance) {
    run(instance, 1.0f, 0.0f, 400.0f, 300.0f);
    return renderOnce(instance).quads;
  };
  auto same = [](const std::vector<fx::Quad>& a, const std::vector<fx::Quad>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      for (int k = 0; k < 4; ++k) {
        if (a[i].x[k] != b[i].x[k] || a[i].y[k] != b[i].y[k]) return false;
      }
      if (a[i].color != b[i].color) return false;
    }
    return true;
  };
  const auto first = quadsOf(make(seeded));
  EXPECT_GT(first.size(), 20u);
  EXPECT_TRUE(same(first, quadsOf(make(seeded))));
  EXPECT_FALSE(same(quadsOf(make(unseeded)), quadsOf(make(unseeded))));
}

TEST_F(FxInstance, UnpreparedTexturedEmitterDrawsNothing) {
  test::MemoryFileIO io("<effect version=\"1\"><emitter name=\"e\" texture=\"fx:dot\" burst=\"3\"/></effect>");
  fx::EffectFile* file = library_->loadFile(io);
  fx::Instance* instance = file->createInstance("e");
  instances_.push_back(instance);
  instance->emit(0, 0, 0, 0.0f, 0.05f, true);
  instance->render();
  EXPECT_TRUE(device_.draws.empty());
  file->prepare();  // prepared later, the same instance draws
  instance->render();
  ASSERT_EQ(device_.draws.size(), 1u);
  EXPECT_EQ(device_.draws[0].quads.size(), 3u);
}

} // namespace
