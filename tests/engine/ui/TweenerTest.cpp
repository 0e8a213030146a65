// Stepping tweens: values over time with and without a delay, the order of
// hooks and signals, duplicates, and tweens added and removed by hooks and
// slots in the middle of a step.
#include "engine/ui/Tweener.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Easing.h"

namespace {

using Engine::tween::TweenerParam;
using Engine::tween::Tweener;
using TweenPtr = Tweener::TweenPtr;
using Journal = std::vector<std::string>;

TweenPtr linear(float* value, float to, float duration, float delay = 0) {
  auto tween = std::make_shared<TweenerParam>(duration, Engine::tween::LINEAR, Engine::tween::EASE_IN, delay);
  tween->addProperty(value, to);
  return tween;
}

// A linear tween of one value toward 10 that writes its hooks into a journal.
class JournalTween : public TweenerParam {
public:
  JournalTween(std::string name, Journal& journal, float duration, float delay)
      : TweenerParam(duration, Engine::tween::LINEAR, Engine::tween::EASE_IN, delay),
        name(std::move(name)), journal(journal) {
    addProperty(&value, 10);
  }
  void onStart() override { journal.push_back(name + " onStart"); }
  void onStep() override { journal.push_back(name + " onStep " + std::to_string(int(std::lround(value * 10)))); }
  void onComplete() override { journal.push_back(name + " onComplete"); }

  std::string name;
  Journal& journal;
  float value = 0;
};

std::string nameOf(const TweenPtr& tween) { return static_cast<JournalTween&>(*tween).name; }

TEST(Tweener, ValuesFollowTheClockStepByStep) {
  struct Case {
    const char* name;
    float duration;
    float delay;
    std::vector<float> steps;
    std::vector<float> values;      // after each step
    std::vector<size_t> listSizes;  // after each step
  };
  const Case cases[] = {
      {"linear over two seconds in half seconds", 2, 0, {0.5f, 0.5f, 0.5f, 0.5f}, {2.5f, 5, 7.5f, 10}, {1, 1, 1, 0}},
      {"a step longer than the tween ends it", 2, 0, {3}, {10}, {0}},
      {"the step that ends the delay moves nothing", 2, 1, {0.6f, 0.6f, 0.6f}, {0, 0, 3}, {1, 1, 1}},
      {"a delay ending on the step's last instant still waits", 2, 1, {1, 0.5f}, {0, 0}, {1, 1}},
      {"a zero-length tween jumps to its end", 0, 0, {0.1f}, {10}, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    float value = 0;
    Tweener tweener;
    tweener.addTween(linear(&value, 10, c.duration, c.delay));
    for (size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE("step " + std::to_string(i + 1));
      tweener.step(c.steps[i]);
      EXPECT_FLOAT_EQ(value, c.values[i]);
      EXPECT_EQ(tweener.size(), c.listSizes[i]);
    }
  }
}

TEST(Tweener, DelayedTweenStartsAtOnceButWaitsToMove) {
  float value = 0;
  Tweener tweener;
  const TweenPtr tween = linear(&value, 10, 2, 1);
  EXPECT_FALSE(tween->isRunning());
  tweener.addTween(tween);
  tweener.step(0.6f);
  EXPECT_TRUE(tween->isStarted());
  EXPECT_FALSE(tween->isRunning());
  EXPECT_FLOAT_EQ(tween->getElapsed(), 0.6f);
  tweener.step(0.6f);
  EXPECT_TRUE(tween->isRunning());
  EXPECT_EQ(tween->getElapsed(), 0);  // the 0.2 s beyond the delay are dropped
}

TEST(Tweener, HooksAndSignalsRunInOrder) {
  Journal journal;
  Tweener tweener;
  tweener.startSignal().connect([&](const TweenPtr& t) { journal.push_back("tweener start " + nameOf(t)); });
  tweener.stepSignal().connect([&](const TweenPtr& t) { journal.push_back("tweener step " + nameOf(t)); });
  tweener.completeSignal().connect([&](const TweenPtr& t) { journal.push_back("tweener complete " + nameOf(t)); });
  auto make = [&](const char* name, float duration, float delay) {
    auto tween = std::make_shared<JournalTween>(name, journal, duration, delay);
    // The signal hands over the tween itself.
    tween->startSignal().connect([&, raw = tween.get()](const TweenPtr& t) {
      journal.push_back(nameOf(t) + " start" + (t.get() == raw ? "" : " of another tween"));
    });
    tween->stepSignal().connect([&](const TweenPtr& t) { journal.push_back(nameOf(t) + " step"); });
    tween->completeSignal().connect([&](const TweenPtr& t) { journal.push_back(nameOf(t) + " complete"); });
    tweener.addTween(tween);
  };
  make("A", 1, 0);
  make("B", 0.5f, 0.25f);

  tweener.step(0.5f);
  tweener.step(0.5f);
  tweener.step(0.5f);
  const Journal expected = {
      // step 1: A starts and moves at once; B starts and ends its delay
      "A onStart", "A start", "tweener start A", "A onStep 50", "A step", "tweener step A",
      "B onStart", "B start", "tweener start B",
      // step 2: A ends; B shows its end value at the same time
      "A onStep 100", "A step", "tweener step A", "A onComplete", "A complete", "tweener complete A",
      "B onStep 100", "B step", "tweener step B", "B onComplete", "B complete", "tweener complete B",
      // step 3: nothing is left
  };
  EXPECT_EQ(journal, expected);
  EXPECT_TRUE(tweener.empty());
}

TEST(Tweener, TweenAddedTwiceRunsTwicePerStepAndCompletesOnce) {
  float value = 0;
  int completions = 0;
  Tweener tweener;
  const TweenPtr tween = linear(&value, 10, 2);
  tween->completeSignal().connect([&](const TweenPtr&) { ++completions; });
  tweener.addTween(tween);
  tweener.addTween(tween);
  tweener.step(0.5f);
  EXPECT_FLOAT_EQ(value, 5);  // 0.5 s twice
  EXPECT_EQ(tweener.size(), 2u);
  tweener.step(0.5f);  // the first run ends it and removes both entries
  EXPECT_FLOAT_EQ(value, 10);
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(tweener.empty());
}

// Three tweens toward 10 listed A, B, C: A lasts 0.5 s and ends in the one
// step of 0.5 s; B and C last 1 s and reach 5. The wiring adds slots that
// change the list in the middle of that step.
struct Scene {
  Tweener tweener;
  float a = 0, b = 0, c = 0;
  TweenPtr tweenA = linear(&a, 10, 0.5f);
  TweenPtr tweenB = linear(&b, 10, 1);
  TweenPtr tweenC = linear(&c, 10, 1);

  Scene() {
    tweener.addTween(tweenA);
    tweener.addTween(tweenB);
    tweener.addTween(tweenC);
  }
  static std::string names(const std::vector<TweenPtr>& tweens, const Scene& s) {
    std::string names;
    for (const TweenPtr& t : tweens) names += t == s.tweenA ? "A" : t == s.tweenB ? "B" : "C";
    return names;
  }
  std::string list() const { return names(tweener.getTweens(), *this); }
  std::string started() const {
    std::vector<TweenPtr> tweens;
    for (const TweenPtr& t : {tweenA, tweenB, tweenC})
      if (t->isStarted()) tweens.push_back(t);
    return names(tweens, *this);
  }
};

TEST(Tweener, SlotsMayRemoveAndAddTweensDuringAStep) {
  struct Case {
    const char* name;
    std::function<void(Scene&)> wire;
    std::string listAfter;
    std::string started;
    float a, b, c;
  };
  const Case cases[] = {
      {"nothing changes", [](Scene&) {}, "BC", "ABC", 10, 5, 5},
      {"A's step slot removes B, which is not run",
       [](Scene& s) { s.tweenA->stepSignal().connect([&s](const TweenPtr&) { s.tweener.removeTween(s.tweenB); }); },
       "C", "AC", 10, 0, 5},
      {"A's complete slot removes B, as a bound callback",
       [](Scene& s) {
         s.tweenA->completeSignal().connect(std::bind(&Tweener::removeTween, &s.tweener, s.tweenB));
       },
       "C", "AC", 10, 0, 5},
      {"A removes itself from its complete slot, as the step does after it",
       [](Scene& s) {
         s.tweenA->completeSignal().connect([&s](const TweenPtr& t) { s.tweener.removeTween(t); });
       },
       "BC", "ABC", 10, 5, 5},
      {"C's step slot removes A and B, which already ran",
       [](Scene& s) {
         s.tweenC->stepSignal().connect([&s](const TweenPtr&) {
           s.tweener.removeTween(s.tweenA);
           s.tweener.removeTween(s.tweenB);
         });
       },
       "C", "ABC", 10, 5, 5},
      {"A's start slot removes A, which does not move",
       [](Scene& s) { s.tweenA->startSignal().connect([&s](const TweenPtr& t) { s.tweener.removeTween(t); }); },
       "BC", "ABC", 0, 5, 5},
      {"A's step slot removes every tween; A still completes",
       [](Scene& s) {
         s.tweenA->stepSignal().connect([&s](const TweenPtr&) {
           for (const TweenPtr& t : s.tweener.getTweens()) s.tweener.removeTween(t);
         });
       },
       "", "A", 10, 0, 0},
      {"A's step slot removes B and adds it again: B waits for the next step",
       [](Scene& s) {
         s.tweenA->stepSignal().connect([&s](const TweenPtr&) {
           s.tweener.removeTween(s.tweenB);
           s.tweener.addTween(s.tweenB);
         });
       },
       "CB", "AC", 10, 0, 5},
      {"B listed twice runs twice and ends",
       [](Scene& s) { s.tweener.addTween(s.tweenB); },
       "C", "ABC", 10, 10, 5},
      {"B listed twice and removed by A's step slot does not run at all",
       [](Scene& s) {
         s.tweener.addTween(s.tweenB);
         s.tweenA->stepSignal().connect([&s](const TweenPtr&) { s.tweener.removeTween(s.tweenB); });
       },
       "C", "AC", 10, 0, 5},
      {"the Tweener's complete slot removes C",
       [](Scene& s) { s.tweener.completeSignal().connect([&s](const TweenPtr&) { s.tweener.removeTween(s.tweenC); }); },
       "B", "AB", 10, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene;
    c.wire(scene);
    scene.tweener.step(0.5f);
    EXPECT_EQ(scene.list(), c.listAfter);
    EXPECT_EQ(scene.started(), c.started);
    EXPECT_FLOAT_EQ(scene.a, c.a);
    EXPECT_FLOAT_EQ(scene.b, c.b);
    EXPECT_FLOAT_EQ(scene.c, c.c);
  }
}

TEST(Tweener, TweenAddedDuringAStepWaitsForTheNextStep) {
  float first = 0, added = 0;
  Tweener tweener;
  const TweenPtr tween = linear(&first, 10, 1);
  const TweenPtr later = linear(&added, 10, 1);
  tween->stepSignal().connect([&](const TweenPtr&) {
    if (tweener.size() == 1) tweener.addTween(later);
  });
  tweener.addTween(tween);
  tweener.step(0.5f);
  EXPECT_FALSE(later->isStarted());
  EXPECT_EQ(added, 0);
  EXPECT_EQ(tweener.size(), 2u);
  tweener.step(0.25f);
  EXPECT_TRUE(later->isStarted());
  EXPECT_FLOAT_EQ(added, 2.5f);
}

// A long list thinned out from inside a step, as a quake's shaking legs replace
// each other: the tweens left keep their order and each still runs once a step,
// and removed tweens are released at once, however many go.
TEST(Tweener, LongListThinnedOutDuringAStepKeepsItsOrder) {
  constexpr int kCount = 100;
  Journal journal;
  Tweener tweener;
  std::vector<std::weak_ptr<TweenerParam>> watched;
  for (int i = 0; i < kCount; ++i) {
    auto tween = std::make_shared<JournalTween>(std::to_string(i), journal, 10.0f, 0.0f);
    watched.push_back(tween);
    tweener.addTween(tween);
  }
  // The first tween's step removes every odd one and then adds a new tween.
  bool thinned = false;
  tweener.getTweens().front()->stepSignal().connect([&](const TweenPtr&) {
    if (thinned) return;
    thinned = true;
    const std::vector<TweenPtr> all = tweener.getTweens();
    for (int i = 1; i < kCount; i += 2) tweener.removeTween(all[static_cast<size_t>(i)]);
    tweener.addTween(std::make_shared<JournalTween>("new", journal, 10.0f, 0.0f));
  });
  tweener.step(1.0f);
  for (int i = 1; i < kCount; i += 2) EXPECT_TRUE(watched[static_cast<size_t>(i)].expired()) << i;
  ASSERT_EQ(tweener.size(), static_cast<size_t>(kCount / 2 + 1));
  Journal expected;
  for (int i = 0; i < kCount; i += 2) expected.push_back(std::to_string(i));
  expected.push_back("new");
  Journal listed;
  for (const TweenPtr& tween : tweener.getTweens()) listed.push_back(nameOf(tween));
  EXPECT_EQ(listed, expected);

  journal.clear();
  tweener.step(1.0f);
  Journal stepped;
  for (const std::string& line : journal) {
    if (line.find(" onStep ") != std::string::npos) stepped.push_back(line.substr(0, line.find(' ')));
  }
  EXPECT_EQ(stepped, expected) << "each tween left runs once, in order";
}

// A tween in the middle of a long list drops those before it and some after
// it: the list is compacted under the step's feet, and the step still runs
// each tween left after it exactly once and none of those dropped.
TEST(Tweener, ListCompactedInTheMiddleOfAStepRunsTheRestOnce) {
  constexpr int kCount = 100;
  constexpr int kMiddle = 60;
  Journal journal;
  Tweener tweener;
  for (int i = 0; i < kCount; ++i) {
    tweener.addTween(std::make_shared<JournalTween>(std::to_string(i), journal, 10.0f, 0.0f));
  }
  const std::vector<TweenPtr> all = tweener.getTweens();
  all[kMiddle]->stepSignal().connect([&](const TweenPtr&) {
    for (int i = 0; i < kMiddle; ++i) tweener.removeTween(all[static_cast<size_t>(i)]);
    for (int i = kMiddle + 2; i < kCount; i += 3) tweener.removeTween(all[static_cast<size_t>(i)]);
  });
  for (int step = 0; step < 2; ++step) {
    journal.clear();
    tweener.step(1.0f);
    Journal stepped;
    for (const std::string& line : journal) {
      if (line.find(" onStep ") != std::string::npos) stepped.push_back(line.substr(0, line.find(' ')));
    }
    Journal expected;
    for (int i = step == 0 ? 0 : kMiddle; i < kCount; ++i) {
      if (i > kMiddle && (i - kMiddle - 2) % 3 == 0) continue;
      expected.push_back(std::to_string(i));
    }
    EXPECT_EQ(stepped, expected) << "step " << step;
  }
}

// Tweens that only the Tweener holds stay alive until their turn in the step
// is over, even when a slot removes them, and are released afterwards.
TEST(Tweener, TweenRemovedWhileOnlyTheListHoldsItLivesUntilItsTurnEnds) {
  float a = 0, b = 0;
  int completions = 0;
  Tweener tweener;
  std::weak_ptr<TweenerParam> weakA, weakB;
  {
    const TweenPtr tweenA = linear(&a, 10, 0.5f);
    const TweenPtr tweenB = linear(&b, 10, 1);
    tweenA->stepSignal().connect([&](const TweenPtr& t) {
      tweener.removeTween(t);
      tweener.removeTween(weakB.lock());
    });
    tweenA->completeSignal().connect([&](const TweenPtr&) { ++completions; });
    tweener.addTween(tweenA);
    tweener.addTween(tweenB);
    weakA = tweenA;
    weakB = tweenB;
  }
  tweener.step(0.5f);
  EXPECT_EQ(completions, 1);
  EXPECT_FLOAT_EQ(a, 10);
  EXPECT_EQ(b, 0);
  EXPECT_TRUE(tweener.empty());
  EXPECT_TRUE(weakA.expired());
  EXPECT_TRUE(weakB.expired());
}

TEST(Tweener, RemovedTweenGoesOnFromWhereItStoppedWhenAddedAgain) {
  float value = 0;
  Tweener tweener;
  const TweenPtr tween = linear(&value, 10, 2);
  tweener.addTween(tween);
  tweener.step(0.5f);
  tweener.removeTween(tween);
  tweener.removeTween(tween);  // not listed: nothing happens
  tweener.step(0.5f);
  EXPECT_FLOAT_EQ(value, 2.5f);
  tweener.addTween(tween);
  tweener.step(0.5f);
  EXPECT_FLOAT_EQ(value, 5);
  tweener.step(1);
  EXPECT_TRUE(tweener.empty());

  // A complete tween added again completes again at once.
  int completions = 0;
  tween->completeSignal().connect([&](const TweenPtr&) { ++completions; });
  value = 0;
  tweener.addTween(tween);
  tweener.step(0);
  EXPECT_FLOAT_EQ(value, 10);
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(tweener.empty());
}

TEST(Tweener, PropertiesStartFromTheirValuesWhenAdded) {
  float x = 4, y = -2;
  TweenerParam tween(1, Engine::tween::QUAD, Engine::tween::EASE_OUT, 0);
  tween.addProperty(&x, 8);
  x = 100;  // the start value was taken already
  tween.addProperty(&y, 2);
  tween.addProperty(nullptr, 5);  // carried along, never written

  Tweener tweener;
  tweener.addTween(std::shared_ptr<TweenerParam>(&tween, [](TweenerParam*) {}));
  tweener.step(0.5f);
  EXPECT_FLOAT_EQ(x, 4 + 4 * 0.75f);  // quad out at half time: three quarters of the way
  EXPECT_FLOAT_EQ(y, -2 + 4 * 0.75f);
  ASSERT_EQ(tween.getProperties().size(), 3u);
  EXPECT_EQ(tween.getProperties()[2].initialValue, 0);
}

TEST(Tweener, NullTweenIsIgnored) {
  Tweener tweener;
  tweener.addTween(nullptr);
  EXPECT_TRUE(tweener.empty());
  tweener.step(1);
}

TEST(Tweener, ReleasesItsTweensWhenDestroyed) {
  float value = 0;
  std::weak_ptr<TweenerParam> weak;
  {
    Tweener tweener;
    TweenPtr tween = linear(&value, 10, 1);
    weak = tween;
    tweener.addTween(tween);
    tweener.step(0.25f);  // also the snapshot of a step must not keep it
    tween.reset();
    EXPECT_FALSE(weak.expired());
  }
  EXPECT_TRUE(weak.expired());
}

} // namespace
