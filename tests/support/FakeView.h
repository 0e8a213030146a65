#pragma once
// A view for frame-core tests: it writes what the frame does with it into a
// shared journal ("update a", "fade b", "delete c"), runs what the test gives it
// from its update, and leaves every frame-core set when it is deleted.

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/View.h"

namespace test {

class FakeView : public Engine::cView {
public:
  FakeView(std::string name, std::vector<std::string>& journal, float deep = 0.0f)
      : name(std::move(name)), journal(journal), deep(deep) {}
  ~FakeView() override;

  int getKind() const override { return kind; }
  void update() override;
  void absoluteUpdate() override;
  bool isVisible() const override { return visible; }
  bool isEnabled() const override { return enabled; }
  // Counts fadeSteps down; the fade ends (mode 0) when it reaches 0.
  void fadeStep() override;
  int getFadeMode() const override { return fadeMode; }
  float getDeep() const override { return deep; }
  bool isPlaying() const override { return playing; }

  const std::string name;
  std::vector<std::string>& journal;
  float deep;
  int kind = 1;
  bool visible = true;
  bool enabled = true;
  bool playing = false;
  int fadeMode = FADE_NONE;
  int fadeSteps = 0;
  std::function<void()> onUpdate;
  std::function<void()> onAbsoluteUpdate;
  // Runs last in the destructor.
  std::function<void()> onDelete;
};

// The names of views in the order of their addresses: the order in which the
// frame core walks its update, pre-update and fading sets.
std::vector<std::string> inAddressOrder(std::vector<const FakeView*> views);

} // namespace test
