// The won level's fireworks, run by the frame core over a seeded generator: the
// first salute at once, the next ones after gaps drawn from random_delay, one per
// point and no more, and a layout without points or effect.
#include "game/scene/FinishLevelSaluts.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/FileSystem.h"
#include "engine/core/Random.h"
#include "engine/ui/Pyro.h"
#include "support/UiInputRig.h"
#include "support/game/GameConfigRig.h"

namespace {

class FinishLevelSalutsTest : public testing::Test {
protected:
  void SetUp() override {
    ui.timer->step = 0.1f;
    Engine::seedRandom(7);
    Engine::writeTextFile("Effects/fire.ptfx", L"<effect version=\"1\"/>");
  }
  void TearDown() override { Engine::seedRandom(1); }

  cFinishLevelSaluts* make(const std::wstring& children) {
    Engine::writeTextFile("Effects/FinishLevelSaluts.xml",
                          L"<Saluts Visible=\"1\" Enable=\"1\" random_delay=\"0.5 1.5\">" + children + L"</Saluts>");
    return new cFinishLevelSaluts(nullptr, "Effects/FinishLevelSaluts.xml");
  }
  // The salutes fired so far (the hidden prototype is not one).
  static size_t fired(const cFinishLevelSaluts& saluts) { return saluts.getChildren().size() - 1; }

  test::GameConfigRig data;
  test::UiInputRig ui;
};

} // namespace

TEST_F(FinishLevelSalutsTest, FiresAtOnceThenAtRandomGapsOncePerPoint) {
  cFinishLevelSaluts* saluts =
      make(L"<Effect Visible=\"1\" LiveTime=\"9\" pyro_file=\"Effects/fire.ptfx\"/><PtList><P position=\"10 20\"/><P position=\"30 40\"/>"
           L"<P position=\"50 60\"/></PtList>");
  EXPECT_FALSE(saluts->getPrototype()->getVisibleFlag());
  ui.frame();
  ASSERT_EQ(fired(*saluts), 1u);
  std::vector<int> gaps;
  int since = 0;
  for (int frame = 0; frame < 60; ++frame) {
    const size_t before = fired(*saluts);
    ui.frame();
    ++since;
    if (fired(*saluts) != before) {
      gaps.push_back(since);
      since = 0;
    }
  }
  ASSERT_EQ(gaps.size(), 2u) << "one salute per point";
  for (int gap : gaps) {
    // A gap of t seconds takes ceil(t / 0.1) frames of countdown and fires in the next.
    EXPECT_GE(gap, 6);
    EXPECT_LE(gap, 16);
  }
  std::vector<Engine::cVector2> places;
  for (Engine::cView* child : saluts->getChildren()) {
    if (child == saluts->getPrototype()) continue;
    auto* salute = dynamic_cast<Engine::cPyro*>(child);
    ASSERT_NE(salute, nullptr);
    EXPECT_TRUE(salute->getVisibleFlag());
    places.push_back(salute->getPosition());
  }
  std::sort(places.begin(), places.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
  EXPECT_EQ(places, (std::vector<Engine::cVector2>{{10, 20}, {30, 40}, {50, 60}}));
  Engine::cView::deleteLater(saluts);
}

TEST_F(FinishLevelSalutsTest, WithoutPointsNothingFires) {
  cFinishLevelSaluts* saluts = make(L"");
  ui.frame(3);
  EXPECT_EQ(fired(*saluts), 0u);
  EXPECT_TRUE(saluts->getPoints().empty());
  Engine::cView::deleteLater(saluts);
}
