#pragma once
// cCloud: one cloud picture of the level map's cloud layer. It drifts along x at
// its speed and queues itself for deletion once it has left the 1024-unit screen
// on the side it moves towards.

#include "engine/ui/Picture.h"

class cCloud : public Engine::cPicture {
public:
  static constexpr float SCREEN_WIDTH = 1024.0f;

  explicit cCloud(Engine::cView* parent = nullptr);
  cCloud(const cCloud& other) = default;
  ~cCloud() override;

  // The animation, then the drift; a cloud past the far edge deletes itself.
  void update() override;
  // The picture's keys, then "Speed" and "type".
  void loadXML(const Engine::XmlNodePtr& node) override;

  unsigned getType() const { return type_; }
  float getSpeed() const { return speed_; }
  // Keeps the speed's size and points it left (true) or right.
  void setDirection(bool leftward);

private:
  unsigned type_ = 0;
  float speed_ = 0.0f;
};
