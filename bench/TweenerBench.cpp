// Cost of the tweens: one step over running tweens as the owner steps them
// every frame (each moving two floats, with a slot on the Tweener's step
// signal), and single easing lookups across the table.
#include "engine/ui/Easing.h"
#include "engine/ui/Tweener.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace Engine::tween;

void StepRunningTweens(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::vector<float> values(static_cast<size_t>(count) * 2);
  Tweener tweener;
  int steps = 0;
  tweener.stepSignal().connect([&](const Tweener::TweenPtr&) { ++steps; });
  for (int i = 0; i < count; ++i) {
    // Long enough never to end while measured.
    auto tween = std::make_shared<TweenerParam>(1e9f, i % TRANSITION_COUNT, i % 3, 0.0f);
    tween->addProperty(&values[size_t(i) * 2], 800);
    tween->addProperty(&values[size_t(i) * 2 + 1], 600);
    tweener.addTween(tween);
  }
  for (auto _ : state) {
    tweener.step(0.016f);
    benchmark::DoNotOptimize(values.data());
  }
  benchmark::DoNotOptimize(steps);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(StepRunningTweens)->Arg(8)->Arg(64)->Arg(512);

// Chains of short legs, each leg's complete slot adding the next and removing
// itself, all chains in step (as a quake's shaking controls): one step at 60
// frames a second, legs of 0.1 s, so a sixth of the steps replace every leg.
// The time per tween should not grow with the number of chains.
void ReplaceLegsOfChains(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::vector<float> values(static_cast<size_t>(count));
  Tweener tweener;
  std::function<void(int)> addLeg = [&](int i) {
    auto leg = std::make_shared<TweenerParam>(0.1f, 0, 0, 0.0f);
    leg->addProperty(&values[size_t(i)], values[size_t(i)] > 0.5f ? 0.0f : 1.0f);
    leg->completeSignal().connect([&tweener, &addLeg, i](const Tweener::TweenPtr& ended) {
      addLeg(i);
      tweener.removeTween(ended);
    });
    tweener.addTween(leg);
  };
  for (int i = 0; i < count; ++i) addLeg(i);
  for (auto _ : state) tweener.step(1.0f / 60.0f);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(ReplaceLegsOfChains)->Arg(100)->Arg(300)->Arg(1000);

void RunEquationAcrossTheTable(benchmark::State& state) {
  float t = 0;
  for (auto _ : state) {
    t += 0.001f;
    if (t > 1) t = 0;
    for (int transition = 0; transition < TRANSITION_COUNT; ++transition)
      for (int ease = EASE_IN; ease <= EASE_IN_OUT; ++ease)
        benchmark::DoNotOptimize(runEquation(transition, ease, t, 0, 1, 1));
  }
  state.SetItemsProcessed(state.iterations() * TRANSITION_COUNT * 3);
}
BENCHMARK(RunEquationAcrossTheTable);

} // namespace

BENCHMARK_MAIN();
