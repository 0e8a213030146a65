#pragma once
// A script for a game run in a real window, advanced once per frame after the
// game's update: queued input runs one action per frame, and while none is
// pending the current step is polled, each within a bound of frames. Input
// goes through SDL's queue at the data's ".positions" points.
#include <cstdint>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "host/SdlEventInjector.h"

namespace test {

class FrameScript {
public:
  using Action = std::function<void()>;
  using Point = std::pair<int, int>;
  using Points = std::map<std::string, Point>;
  enum class Outcome { Running, Finished, Stuck };

  explicit FrameScript(Points clickPoints) : points(std::move(clickPoints)) {}

  // The data root's ".positions": "name x y" per line; comment and blank lines skipped.
  static Points readPositions(const std::string& dataRoot) {
    Points read;
    std::ifstream file(dataRoot + ".positions");
    std::string line;
    while (std::getline(file, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream fields(line);
      std::string name;
      int x = 0, y = 0;
      if (fields >> name >> x >> y) read[name] = {x, y};
    }
    return read;
  }

  // Input needs the window, which exists only once the game has started.
  void attach(host::SdlEventInjector& injector) { injector_ = &injector; }
  // Without a window manager a pointer warp may hand the X focus around: the
  // input layer takes nothing without it, so a run can regain it before moves.
  void refocusBeforeMoves(bool on) { refocus_ = on; }

  void later(Action action) { pending_.push_back(std::move(action)); }
  void idle(int frames) {
    for (int i = 0; i < frames; ++i) later([] {});
  }
  void stroke(uint32_t usage) {
    later([this, usage] { injector_->keyDown(usage); });
    later([this, usage] { injector_->keyUp(usage); });
    idle(1);
  }
  void moveTo(Point point) {
    later([this, point] {
      if (refocus_) injector_->windowEvent(host::SdlEventInjector::WindowEvent::FocusGained);
      injector_->mouseMove(point.first, point.second);
    });
    idle(1);
  }
  void moveTo(const std::string& name) { moveTo(points.at(name)); }
  // The left button pressed at the point, held for some frames, released.
  void click(Point point, int held = 1) {
    moveTo(point);
    later([this] { injector_->mouseButton(1, true); });
    idle(held - 1);
    later([this] { injector_->mouseButton(1, false); });
    idle(2);
  }
  void click(const std::string& name, int held = 1) { click(points.at(name), held); }
  void step(std::string name, int bound, std::function<bool()> poll) {
    steps_.push_back({std::move(name), bound, std::move(poll)});
  }

  // This frame's share of the script.
  Outcome advance() {
    if (!pending_.empty()) {
      Action action = std::move(pending_.front());
      pending_.pop_front();
      action();
      return Outcome::Running;
    }
    if (current_ == steps_.size()) return Outcome::Finished;
    const Step& now = steps_[current_];
    if (now.poll()) {
      reached_.push_back(now.name);
      ++current_;
      stepFrames_ = 0;
    } else if (++stepFrames_ > now.bound) {
      return Outcome::Stuck;
    }
    return Outcome::Running;
  }

  // The step being polled ("" once all are done).
  std::string currentStep() const { return current_ < steps_.size() ? steps_[current_].name : std::string(); }
  size_t stepIndex() const { return current_; }
  size_t stepCount() const { return steps_.size(); }
  const std::vector<std::string>& reached() const { return reached_; }

  const Points points;

private:
  struct Step {
    std::string name;
    int bound;
    std::function<bool()> poll;
  };

  host::SdlEventInjector* injector_ = nullptr;
  bool refocus_ = false;
  std::deque<Action> pending_;
  std::vector<Step> steps_;
  size_t current_ = 0;
  int stepFrames_ = 0;
  std::vector<std::string> reached_;
};

}  // namespace test
