// The level map's cloud layer; see Clouds.h.
#include "game/states/Clouds.h"

#include <algorithm>
#include <string>

#include "engine/core/FromString.h"
#include "engine/core/Random.h"
#include "engine/core/String.h"
#include "engine/platform/Timer.h"
#include "game/states/Cloud.h"

namespace {

// Where a cloud entering from the edge starts: one unit inside the screen.
float entryX(const cCloud& cloud, bool leftward) {
  const float width = cloud.getSize().x;
  return leftward ? cCloud::SCREEN_WIDTH + width / 2 - 1 : -width / 2 + 1;
}

float randomIn(const Engine::cVector2& range) { return Engine::randomFloat(range.x, range.y); }

// More clouds at the start than fill the screen are not seen, only made.
constexpr float kMostStartClouds = 64.0f;

} // namespace

cClouds::cClouds(Engine::cView* parent) : Engine::cView(parent) {}

cClouds::~cClouds() = default;

void cClouds::loadXML(const Engine::XmlNodePtr& node) {
  Engine::cView::loadXML(node);
  leftward_ = Engine::randomInRange(0, 2) == 1;
  for (int t = 0; t < TYPE_COUNT; ++t) {
    const std::wstring digit = std::to_wstring(t);
    Engine::fromString(startCount_[t], node->getAttribute(L"MaxStartClouds" + digit));
    Engine::fromString(period_[t], node->getAttribute(L"Period" + digit));
    Engine::fromString(yRange_[t], node->getAttribute(L"YInterval" + digit));
    // The number parser never gives an endless value; a huge one is cut here.
    startCount_[t] = std::min(startCount_[t], kMostStartClouds);
  }
  Engine::XmlNodePtr child;
  for (uint32_t i = 0; node->getChildAt(i, child); ++i) {
    cCloud* cloud = new cCloud(this);
    cloud->loadXML(child);
    // Only three per-type lists exist; a larger type would index past them.
    if (cloud->getType() >= TYPE_COUNT) {
      throw Engine::cString<std::string>("A cloud of Clouds has type " + std::to_string(cloud->getType()) +
                                         "; types are 0 to 2.");
    }
    cloud->setPosition(Engine::cVector2(entryX(*cloud, leftward_), randomIn(yRange_[cloud->getType()])));
    cloud->setDirection(leftward_);
    cloud->hide();
    cloud->disable();
    prototypes_[cloud->getType()].push_back(cloud);
  }
  for (const auto& list : prototypes_) {
    if (list.empty()) throw Engine::cString<std::string>("All cloud types not found.");
  }
  for (int t = 0; t < TYPE_COUNT; ++t) {
    nextSpawn_[t] = randomIn(period_[t]);
    elapsed_[t] = 0.0f;
  }
}

cCloud* cClouds::spawn(int type) {
  const std::vector<cCloud*>& list = prototypes_[type];
  cCloud* cloud = new cCloud(*list[Engine::nextRandom() % list.size()]);
  cloud->setParent(this);
  cloud->show();
  cloud->enable();
  return cloud;
}

void cClouds::start() {
  for (int t = 0; t < TYPE_COUNT; ++t) {
    if (prototypes_[t].empty()) continue;
    for (int i = 0; static_cast<float>(i) < startCount_[t]; ++i) {
      cCloud* cloud = spawn(t);
      const float y = randomIn(yRange_[t]);
      cloud->setPosition(Engine::cVector2(Engine::randomFloat(0.0f, cCloud::SCREEN_WIDTH), y));
    }
  }
}

void cClouds::update() {
  // A hidden layer spawns nothing.
  if (!isVisible() || !isEnabled()) return;
  Engine::cView::update();
  const float dt = Engine::scaledFrameTime();
  for (int t = 0; t < TYPE_COUNT; ++t) {
    // A period of 0 would add a cloud every frame, for ever with still clouds.
    if (prototypes_[t].empty() || !(period_[t].y > 0.0f)) continue;
    if (nextSpawn_[t] <= elapsed_[t]) {
      elapsed_[t] = 0.0f;
      nextSpawn_[t] = randomIn(period_[t]);
      cCloud* cloud = spawn(t);
      const float y = randomIn(yRange_[t]);
      cloud->setPosition(Engine::cVector2(entryX(*cloud, leftward_), y));
    }
    elapsed_[t] += dt;
  }
}
