#pragma once
// cClouds: the level map's cloud layer. Up to three types of cloud prototypes
// (hidden children that never move); it places a number of clouds when the map is
// built and spawns new ones at the entry edge at random intervals per type, all
// drifting one way chosen at each load. Random numbers come from the engine's
// 15-bit generator, so a seeded test sees the same clouds.

#include <array>
#include <vector>

#include "engine/core/Vector2.h"
#include "engine/ui/View.h"

class cCloud;

class cClouds : public Engine::cView {
public:
  static constexpr int TYPE_COUNT = 3;

  explicit cClouds(Engine::cView* parent = nullptr);
  ~cClouds() override;

  // Per type: a spawn when its interval is up, then its clock advances.
  void update() override;
  // The view's keys, the direction, then per type "MaxStartClouds", "Period" and
  // "YInterval" followed by the type digit, and one prototype per child element.
  // A type without prototype throws "All cloud types not found."; a prototype
  // whose type is 3 or more throws a text naming its element.
  void loadXML(const Engine::XmlNodePtr& node) override;
  // Scatters the start clouds over the screen.
  void start();

  bool isLeftward() const { return leftward_; }
  const std::vector<cCloud*>& getPrototypes(int type) const { return prototypes_[type]; }
  float getNextSpawn(int type) const { return nextSpawn_[type]; }

private:
  // A shown copy of a random prototype of the type at height y range's random pick.
  cCloud* spawn(int type);

  bool leftward_ = false;
  std::array<std::vector<cCloud*>, TYPE_COUNT> prototypes_;
  std::array<float, TYPE_COUNT> elapsed_{};
  std::array<float, TYPE_COUNT> nextSpawn_{};
  std::array<float, TYPE_COUNT> startCount_{};
  std::array<Engine::cVector2, TYPE_COUNT> period_{};
  std::array<Engine::cVector2, TYPE_COUNT> yRange_{};
};
