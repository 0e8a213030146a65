// Cost of one mouse move delivered to 300 toolkit buttons standing in for a
// level's unit views (a 20 x 15 grid of 40 x 40 buttons, each listening to the
// pointer while shown and enabled): a frame of the frame core whose input poll
// hands the move to every listener, which hit-tests and changes hover. Three
// moves: within one button (no state changes), from one button to another (an
// unhover and a hover), and over no button at all; and the same frame without a
// move, whose cost (the update passes over the buttons) the move adds to. Ends
// with the worst move's cost and its share of the 16.7 ms frame budget.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/View.h"
#include "support/FakeFrameSource.h"
#include "support/UiInputRig.h"

namespace {

constexpr int kColumns = 20;
constexpr int kRows = 15;
constexpr float kSide = 40.0f;

class ButtonField {
public:
  ButtonField() {
    rig_.moveTo(1000, 1000);
    rig_.frame();
    for (int row = 0; row < kRows; ++row) {
      for (int column = 0; column < kColumns; ++column) {
        auto button = std::make_unique<Engine::cButton>();
        const std::string xml = "<b Visible=\"1\" Enable=\"1\" position=\"" + std::to_string(column * kSide) + " " +
                                std::to_string(row * kSide) + "\" size=\"" + std::to_string(kSide - 2) + " " +
                                std::to_string(kSide - 2) + "\"/>";
        button->loadXML(test::layout(xml));
        buttons_.push_back(std::move(button));
      }
    }
  }
  ~ButtonField() { buttons_.clear(); }

  // One frame; the pointer first moves to (x, y) unless x is negative.
  void frame(float x, float y) {
    if (x >= 0.0f) rig_.moveTo(x, y);
    rig_.frame();
  }
  size_t hovered() const {
    return static_cast<size_t>(std::count_if(buttons_.begin(), buttons_.end(), [](const auto& button) {
      return button->getState() == Engine::cButtonPrototype::STATE_HOVER;
    }));
  }

private:
  test::UiInputRig rig_;
  test::FakeFrameSource frames_;
  std::vector<std::unique_ptr<Engine::cButton>> buttons_;
};

// range(0): 0 within one button, 1 from button to button, 2 over no button,
// 3 no move at all.
void BM_FrameWithMouseMove(benchmark::State& state) {
  ButtonField field;
  const int mode = static_cast<int>(state.range(0));
  const float a[4][2] = {{105, 105}, {105, 105}, {1000, 900}, {-1, -1}};
  const float b[4][2] = {{110, 108}, {505, 305}, {1010, 905}, {-1, -1}};
  bool odd = false;
  for (auto _ : state) {
    const float* to = odd ? b[mode] : a[mode];
    field.frame(to[0], to[1]);
    odd = !odd;
  }
  state.counters["hovered"] = static_cast<double>(field.hovered());
}

BENCHMARK(BM_FrameWithMouseMove)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

class Reporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median") {
        cpuNs_[run.run_name.args] = run.GetAdjustedCPUTime() * 1000.0;  // reported in us
      }
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto still = cpuNs_.find("3");
    if (still == cpuNs_.end()) return;
    double worst = 0.0;
    for (const char* mode : {"0", "1", "2"}) {
      const auto it = cpuNs_.find(mode);
      if (it != cpuNs_.end()) worst = std::max(worst, it->second - still->second);
    }
    std::printf("frame without a move: %.1f us; one mouse move over 300 buttons adds at worst %.1f us, "
                "%.3f%% of the 16.7 ms frame budget\n",
                still->second / 1000.0, worst / 1000.0, 100.0 * worst / 16.7e6);
  }

private:
  std::map<std::string, double> cpuNs_;
};

} // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
