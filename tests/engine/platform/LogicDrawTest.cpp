// The frame core's drawing of real controls into the graphics object's sprite
// batch on the recording device: multi-sprite controls give each of their
// records in order, double-animation controls their sprite and then the
// cross-fade's second sprite, each with the control's render type and texture
// frame; particle-effect controls give their record while enabled and playing.
#include "engine/platform/Logic.h"

#include "engine/platform/D3DGraphics.h"
#include "engine/ui/Control.h"
#include "engine/ui/ParticleRecord.h"
#include "engine/ui/Sprite.h"
#include "host/GfxVertexBuffer.h"
#include "support/FakeFrameSource.h"
#include "support/GraphicsRig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Engine::cBatch;
using Engine::cControl;
using Engine::cSprite;

struct Vertex {
  float x, y, z;
  uint32_t color;
  float u, v;
};

Vertex vertexAt(Engine::cD3DGraphics& graphics, uint32_t index) {
  Vertex v{};
  std::memcpy(&v, graphics.spriteVertices()->data() + index * sizeof(Vertex), sizeof v);
  return v;
}

// A control that shows three 10 x 10 squares side by side as its multi-sprites.
class ThreeSquares : public cControl {
protected:
  void fillMultiSprites(std::vector<cSprite>& records, unsigned frame, float weight) override {
    records.resize(3);
    for (size_t i = 0; i < records.size(); ++i) {
      fillSpriteRecord(records[i], frame, weight);
      for (auto& corner : records[i].corner) corner.x += 20.0f * float(i);
    }
  }
};

// A particle-effect control as the frame core sees it.
class Effect : public Engine::cView {
public:
  int getKind() const override { return KIND_PARTICLE_EFFECT; }
  bool isPlaying() const override { return playing; }
  Engine::cParticleRecord* getParticleRecord() override { return &record; }
  bool playing = true;
  Engine::cParticleRecord record;
};

std::vector<const cBatch*> batchesOf(Engine::cD3DGraphics& graphics) {
  std::vector<const cBatch*> out;
  for (const cBatch& b : graphics.spriteBatch().batches()) out.push_back(&b);
  return out;
}

TEST(LogicDrawing, MultiSpriteControlGivesEveryRecordInOrder) {
  test::GraphicsRig rig;
  test::FakeFrameSource frames;
  Engine::cLogic logic;

  ThreeSquares squares;
  squares.setSingleFrame(frames.addImage("squares.png", 16, 16));
  squares.setMultiSprites(true);
  squares.setSize(Engine::cVector2(10, 10));
  squares.setPosition(15, 15);
  squares.setRenderType(Engine::RT_BLEND_ADD);
  squares.setDeep(1.0f);
  squares.show();
  // Drawn after it (deeper), with another render type: a batch of its own.
  cControl plain;
  plain.setSize(Engine::cVector2(10, 10));
  plain.setPosition(15, 45);
  plain.setDeep(2.0f);
  plain.show();

  logic.render();
  const auto batches = batchesOf(rig.graphics());
  ASSERT_EQ(batches.size(), 2u);
  EXPECT_EQ(batches[0]->renderFlags, uint32_t(Engine::RT_BLEND_ADD));
  EXPECT_EQ(batches[0]->vertexCount, 12u);
  EXPECT_EQ(batches[0]->triangleCount, 6u);
  EXPECT_EQ(batches[1]->renderFlags, 0u);
  EXPECT_EQ(batches[1]->firstVertex, 12u);
  EXPECT_EQ(batches[1]->texture, nullptr);
  // Each square's first corner, less the window's half pixel.
  for (uint32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(vertexAt(rig.graphics(), i * 4).x, 10.0f + 20.0f * float(i) - 0.5f);
    EXPECT_FLOAT_EQ(vertexAt(rig.graphics(), i * 4).y, 9.5f);
  }
  EXPECT_FLOAT_EQ(vertexAt(rig.graphics(), 12).y, 39.5f);
}

TEST(LogicDrawing, DoubleAnimationControlGivesItsSpriteThenTheCrossFade) {
  test::GraphicsRig rig;
  Engine::cLogic logic;

  // Two cells side by side, half a second each; at 0.6 s frame 1 is a fifth
  // through: fully opaque, and frame 0 (the next, looping) fades in at 0.4.
  cControl control;
  control.setFramesCount(2);
  control.setAnimLayout(2, 1);
  control.setAnimLength(1.0f);
  control.setDoubleAnimRender(true);
  control.setSize(Engine::cVector2(10, 10));
  control.setPosition(50, 50);
  control.setRenderType(Engine::RT_FILTER_LINEAR);
  control.setAnimTime(0.6f);
  control.show();

  logic.render();
  const auto batches = batchesOf(rig.graphics());
  ASSERT_EQ(batches.size(), 1u);
  EXPECT_EQ(batches[0]->renderFlags, uint32_t(Engine::RT_FILTER_LINEAR));
  EXPECT_EQ(batches[0]->vertexCount, 8u);
  EXPECT_EQ(batches[0]->triangleCount, 4u);
  const Vertex current = vertexAt(rig.graphics(), 0);
  const Vertex next = vertexAt(rig.graphics(), 4);
  EXPECT_FLOAT_EQ(current.u, 0.5f);
  EXPECT_EQ(current.color, 0xFFFFFFFFu);
  EXPECT_FLOAT_EQ(next.u, 0.0f);
  EXPECT_EQ(next.color, 0x66FFFFFFu);   // 0.4 x 255 + 0.5
  EXPECT_FLOAT_EQ(next.x, current.x);
}

TEST(LogicDrawing, ParticleEffectDrawsOnlyWhileEnabledAndPlaying) {
  test::GraphicsRig rig;
  Engine::cLogic logic;
  Effect effect;
  effect.enable();
  effect.show();
  Engine::getDrawSet().insert(&effect);

  struct Case {
    const char* name;
    bool enabled, playing;
    size_t batches;
  } cases[] = {{"playing", true, true, 1}, {"disabled", false, true, 0}, {"finished", true, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.enabled ? effect.enable() : effect.disable();
    effect.playing = c.playing;
    logic.render();
    const auto batches = batchesOf(rig.graphics());
    ASSERT_EQ(batches.size(), c.batches);
    if (!batches.empty()) {
      EXPECT_EQ(batches[0]->particles, &effect.record);
    }
  }
  Engine::getDrawSet().erase(&effect);
}

} // namespace
