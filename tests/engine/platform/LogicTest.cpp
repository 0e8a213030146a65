// The frame core with fake views, a scripted clock, scripted input, a fake
// window and a device-less graphics object: the order of a frame's steps, the
// two update passes and the changes made during them, the fade pass, the draw
// walk and its dispatch, the paused and minimised frames, the mouse position,
// quitting and the screenshot key.
#include "engine/platform/Logic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/Input.h"
#include "engine/platform/TimedCall.h"
#include "engine/platform/Timer.h"
#include "host/FakeClock.h"
#include "host/FakeWindow.h"
#include "host/ScriptedInputBackend.h"
#include "support/FakeGraphics.h"
#include "support/FakeView.h"

namespace {

using Engine::cLogic;
using Engine::cView;
using test::FakeView;
using Journal = std::vector<std::string>;

// The frame core with its drawing written into the journal.
class RecordingLogic : public cLogic {
public:
  RecordingLogic(host::Window* window, Journal& journal) : cLogic(window), journal_(journal) {}

protected:
  void drawParticleEffect(cView& effect) override {
    journal_.push_back("particles " + static_cast<FakeView&>(effect).name);
  }
  void drawControl(cView& control) override {
    journal_.push_back("draw " + static_cast<FakeView&>(control).name);
  }

private:
  Journal& journal_;
};

void journalTimedCall(void* journal) { static_cast<Journal*>(journal)->push_back("timed"); }

class Logic : public testing::Test {
protected:
  void SetUp() override {
    auto backend = std::make_unique<host::ScriptedInputBackend>();
    devices = backend.get();
    input = std::make_unique<Engine::cInput>(Engine::cApplicationParams{}, std::move(backend));
    ASSERT_TRUE(input->acquire());
    ASSERT_TRUE(window.create(L"frame core", true));
    logic = std::make_unique<RecordingLogic>(&window, journal);
  }

  void TearDown() override {
    for (cView* view : alive) cView::deleteLater(view);
    cView::processDeferredDeletes();
    while (!Engine::cTimedCall::registry().empty()) delete *Engine::cTimedCall::registry().begin();
    logic.reset();
    input.reset();
    EXPECT_TRUE(Engine::getUpdateSet().empty());
    EXPECT_TRUE(Engine::getPreUpdateSet().empty());
    EXPECT_TRUE(Engine::getDrawSet().empty());
    EXPECT_TRUE(Engine::getFadingSet().empty());
  }

  // A view deleted at the end of the test unless the test had it deleted.
  FakeView& view(const std::string& name, float deep = 0.0f) {
    auto* made = new FakeView(name, journal, deep);
    alive.insert(made);
    made->onDelete = [this, made] { alive.erase(made); };
    return *made;
  }
  // Two views, returned lower address first.
  std::pair<FakeView*, FakeView*> twoViews() {
    FakeView* p = &view("p");
    FakeView* q = &view("q");
    return std::less<FakeView*>()(p, q) ? std::make_pair(p, q) : std::make_pair(q, p);
  }

  // Runs one frame and hands back what it journaled.
  Journal frame() {
    journal.clear();
    logic->frame();
    return journal;
  }

  Journal journal;
  std::set<cView*> alive;
  host::FakeClock clock{1000};
  Engine::cTimer timer{clock};
  test::FakeGraphics graphics{&journal};
  host::FakeWindow window;
  host::ScriptedInputBackend* devices = nullptr;
  std::unique_ptr<Engine::cInput> input;
  std::unique_ptr<RecordingLogic> logic;
};

TEST_F(Logic, FrameRunsItsStepsInOrder) {
  FakeView& absolute = view("absolute");
  FakeView& active = view("active");
  FakeView& fading = view("fading");
  FakeView& shown = view("shown");
  FakeView& doomed = view("doomed", 1.0f);
  Engine::addToPreUpdateList(&absolute);
  Engine::addToUpdateList(&active);
  fading.fadeMode = cView::FADE_IN;
  fading.fadeSteps = 1;
  Engine::getFadingSet().insert(&fading);
  Engine::getDrawSet().insert(&shown);
  Engine::getDrawSet().insert(&doomed);
  Engine::cTimedCall::schedule(0.0f, journalTimedCall, &journal);
  auto key = input->connectKey(Engine::INPUT_KEY_PRESSED + 0x1E, [this] { journal.push_back("key"); });
  logic->setFrameCallback([&] {
    journal.push_back("callback");
    cView::deleteLater(&doomed);
  });
  devices->key(0x1E, true);

  // A fresh timer renders its first frame; deletion waits until after it.
  EXPECT_EQ(frame(), (Journal{"key", "absolute absolute", "update active", "fade fading", "timed",
                              "callback", "begin", "draw shown", "draw doomed", "end",
                              "delete doomed"}));
  key.disconnect();
}

TEST_F(Logic, UpdatePassesVisitMembersInAddressOrder) {
  FakeView& a = view("a");
  FakeView& b = view("b");
  FakeView& c = view("c");
  for (FakeView* v : {&c, &a, &b}) {
    Engine::addToPreUpdateList(v);
    Engine::addToUpdateList(v);
  }
  Journal expected;
  for (const std::string& name : test::inAddressOrder({&a, &b, &c})) expected.push_back("absolute " + name);
  for (const std::string& name : test::inAddressOrder({&a, &b, &c})) expected.push_back("update " + name);
  Journal got = frame();
  got.erase(std::remove_if(got.begin(), got.end(),
                           [](const std::string& s) { return s == "begin" || s == "end"; }),
            got.end());
  EXPECT_EQ(got, expected);
}

// The two update sets follow the same rules; each case runs over both.
struct UpdateSet {
  const char* name;
  void (*add)(cView*);
  void (*remove)(cView*);
  const Engine::cViewSet& (*members)();
  const char* entry;   // journal prefix of its pass
  std::function<void()> FakeView::*hook;
};

TEST_F(Logic, ChangesDuringAPassWaitForItsEnd) {
  const UpdateSet sets[] = {
      {"update set", Engine::addToUpdateList, Engine::removeFromUpdateList, Engine::getUpdateSet,
       "update ", &FakeView::onUpdate},
      {"pre-update set", Engine::addToPreUpdateList, Engine::removeFromPreUpdateList,
       Engine::getPreUpdateSet, "absolute ", &FakeView::onAbsoluteUpdate},
  };
  // first and second: two views, first at the lower address. Both are members
  // unless the case says otherwise; the change runs once, in the first frame.
  struct Case {
    const char* name;
    bool secondMember;
    bool changeInSecond;   // the change runs in second's update, else in first's
    std::function<void(const UpdateSet&, FakeView*, FakeView*)> change;
    std::vector<int> frame1;   // 1 = first, 2 = second
    std::vector<int> frame2;
  };
  const Case cases[] = {
      {"joining again from its own update gives no second update", false, false,
       [](const UpdateSet& s, FakeView* first, FakeView*) { s.add(first); }, {1}, {1}},
      {"a view that joins during the pass starts next frame", false, false,
       [](const UpdateSet& s, FakeView*, FakeView* second) { s.add(second); }, {1}, {1, 2}},
      {"a view that leaves before its turn is skipped", true, false,
       [](const UpdateSet& s, FakeView*, FakeView* second) { s.remove(second); }, {1}, {1}},
      {"leaving and joining again before its turn keeps its update", true, false,
       [](const UpdateSet& s, FakeView*, FakeView* second) {
         s.remove(second);
         s.add(second);
       },
       {1, 2}, {1, 2}},
      {"a view that leaves during its own update goes after the pass", true, false,
       [](const UpdateSet& s, FakeView* first, FakeView*) { s.remove(first); }, {1, 2}, {2}},
      {"leaving after its turn takes effect after the pass", true, true,
       [](const UpdateSet& s, FakeView* first, FakeView*) { s.remove(first); }, {1, 2}, {2}},
      {"joining and leaving again during the pass leaves no trace", false, false,
       [](const UpdateSet& s, FakeView*, FakeView* second) {
         s.add(second);
         s.remove(second);
       },
       {1}, {1}},
  };
  for (const UpdateSet& set : sets) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(set.name) + ": " + c.name);
      // Plain names: lambdas below capture them (a structured binding cannot be captured before C++20).
      const std::pair<FakeView*, FakeView*> views = twoViews();
      FakeView* first = views.first;
      FakeView* second = views.second;
      set.add(first);
      if (c.secondMember) set.add(second);
      bool armed = true;
      FakeView* changer = c.changeInSecond ? second : first;
      changer->*set.hook = [&, first = first, second = second] {
        if (!armed) return;
        armed = false;
        c.change(set, first, second);
      };
      auto expected = [&](const std::vector<int>& who) {
        Journal names;
        for (int w : who) names.push_back(set.entry + (w == 1 ? first : second)->name);
        return names;
      };
      auto pass = [&](const Journal& all) {
        Journal mine;
        for (const std::string& line : all)
          if (line.rfind(set.entry, 0) == 0) mine.push_back(line);
        return mine;
      };
      EXPECT_EQ(pass(frame()), expected(c.frame1));
      EXPECT_EQ(pass(frame()), expected(c.frame2));
      set.remove(first);
      set.remove(second);
      EXPECT_TRUE(set.members().empty());
    }
  }
}

TEST_F(Logic, JoiningTwiceOrLeavingWhenAbsentChangesNothing) {
  FakeView& a = view("a");
  Engine::addToUpdateList(&a);
  Engine::addToUpdateList(&a);
  EXPECT_EQ(Engine::getUpdateSet().size(), 1u);
  Engine::removeFromPreUpdateList(&a);
  EXPECT_TRUE(Engine::getPreUpdateSet().empty());
  Engine::removeFromUpdateList(&a);
  Engine::removeFromUpdateList(&a);
  EXPECT_TRUE(Engine::getUpdateSet().empty());
}

TEST_F(Logic, AnUpdateThatThrowsStillEndsItsPass) {
  auto [first, second] = twoViews();
  FakeView& later = view("later");
  Engine::addToUpdateList(first);
  first->onUpdate = [&, second = second] {
    Engine::addToUpdateList(second);
    throw std::runtime_error("update failed");
  };
  EXPECT_THROW(logic->frame(), std::runtime_error);
  // The change made before the throw is applied, and the set takes changes at
  // once again.
  EXPECT_EQ(Engine::getUpdateSet().count(second), 1u);
  Engine::addToUpdateList(&later);
  EXPECT_EQ(Engine::getUpdateSet().count(&later), 1u);
  first->onUpdate = nullptr;
  Engine::removeFromUpdateList(first);
  Engine::removeFromUpdateList(second);
  Engine::removeFromUpdateList(&later);
}

TEST_F(Logic, FadePassStepsEveryFadingViewAndDropsThoseThatEnded) {
  FakeView& quick = view("quick");
  FakeView& slow = view("slow");
  quick.fadeMode = cView::FADE_OUT_HIDE;
  quick.fadeSteps = 1;
  slow.fadeMode = cView::FADE_IN;
  slow.fadeSteps = 2;
  Engine::getFadingSet().insert(&quick);
  Engine::getFadingSet().insert(&slow);
  auto fades = [](const Journal& all) {
    Journal mine;
    for (const std::string& line : all)
      if (line.rfind("fade ", 0) == 0) mine.push_back(line);
    return mine;
  };
  Journal both;
  for (const std::string& name : test::inAddressOrder({&quick, &slow})) both.push_back("fade " + name);
  EXPECT_EQ(fades(frame()), both);
  EXPECT_EQ(Engine::getFadingSet().count(&quick), 0u);

  logic->setPaused(true);
  EXPECT_TRUE(fades(frame()).empty());
  logic->setPaused(false);

  EXPECT_EQ(fades(frame()), Journal{"fade slow"});
  EXPECT_TRUE(Engine::getFadingSet().empty());
  EXPECT_TRUE(fades(frame()).empty());
}

TEST_F(Logic, DrawWalkGoesByDepthThenTheOrderViewsWereMadeInAndDropsHiddenControls) {
  FakeView& top = view("top", 2.0f);
  // Equal depths: "b" is made first; "c" is made after a freed view of the same
  // size, so the heap usually hands it the freed, lower address. Either way the
  // walk draws them in the order they were made, run after run.
  delete &view("freed", 1.0f);
  FakeView& b = view("b", 1.0f);
  delete &view("freed again", 1.0f);
  FakeView& c = view("c", 1.0f);
  FakeView& bottom = view("bottom", -3.0f);
  FakeView& hidden = view("hidden", 0.5f);
  hidden.visible = false;
  for (FakeView* v : {&top, &c, &b, &bottom, &hidden}) Engine::getDrawSet().insert(v);

  journal.clear();
  logic->render();
  EXPECT_EQ(journal, (Journal{"begin", "draw bottom", "draw b", "draw c", "draw top", "end"}));
  EXPECT_EQ(Engine::getDrawSet().count(&hidden), 0u);
  EXPECT_EQ(Engine::getDrawSet().size(), 4u);

  // Shown again, it takes its place by depth.
  hidden.visible = true;
  Engine::getDrawSet().insert(&hidden);
  Journal order;
  Engine::drawViews([&](cView* v) { order.push_back(static_cast<FakeView*>(v)->name); });
  EXPECT_EQ(order, (Journal{"bottom", "hidden", "b", "c", "top"}));
}

TEST_F(Logic, EqualDepthsDrawInTheOrderTheirViewsWereMadeWhereverTheHeapPutsThem) {
  // Views made, some freed, more made into the freed places: the addresses of
  // the survivors are in no particular order, their identities are.
  std::vector<FakeView*> kept;
  for (int i = 0; i < 24; ++i) {
    FakeView& made = view("v" + std::to_string(i), 4.0f);
    if (i % 3 == 1) {
      delete &made;
    } else {
      kept.push_back(&made);
    }
    if (i % 5 == 4) delete &view("gap", 4.0f);
  }
  for (auto it = kept.rbegin(); it != kept.rend(); ++it) Engine::getDrawSet().insert(*it);
  Journal made;
  for (FakeView* v : kept) made.push_back(v->name);
  Journal order;
  Engine::drawViews([&](cView* v) { order.push_back(static_cast<FakeView*>(v)->name); });
  EXPECT_EQ(order, made);
}

TEST_F(Logic, DrawSetKeepsItsOrderWhateverTheDepths) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  std::vector<FakeView*> views;
  for (float deep : {1.0f, nan, -inf, 2.0f, nan, inf, 0.0f, nan, -1.0f, nan}) {
    views.push_back(&view(std::to_string(deep), deep));
    Engine::getDrawSet().insert(views.back());
  }
  ASSERT_EQ(Engine::getDrawSet().size(), views.size());
  Journal order;
  Engine::drawViews([&](cView* v) { order.push_back(static_cast<FakeView*>(v)->name); });
  const Journal numbers(order.begin(), order.begin() + 6);
  EXPECT_EQ(numbers, (Journal{std::to_string(-inf), "-1.000000", "0.000000", "1.000000", "2.000000",
                              std::to_string(inf)}));
  // A view whose depth is not a number is still found, so it can leave the set.
  for (FakeView* v : views) {
    EXPECT_EQ(Engine::getDrawSet().count(v), 1u) << v->name;
    EXPECT_EQ(Engine::getDrawSet().erase(v), 1u) << v->name;
  }
  EXPECT_TRUE(Engine::getDrawSet().empty());
}

TEST_F(Logic, DrawViewDrawsParticleEffectsWhilePlayingUnlessDisabledThemselves) {
  struct Case {
    const char* name;
    int kind;
    bool enabled;        // the view's own flag
    bool parentEnabled;  // the flag of the view it hangs under
    bool playing;
    Journal expected;
  } cases[] = {
      {"playing effect", cView::KIND_PARTICLE_EFFECT, true, true, true, {"particles v"}},
      {"disabled effect", cView::KIND_PARTICLE_EFFECT, false, true, true, {}},
      // A tree disabled as a whole is held still (a paused level under its
      // menu): its effects stay on screen with its pictures.
      {"effect in a disabled tree", cView::KIND_PARTICLE_EFFECT, true, false, true, {"particles v"}},
      {"disabled effect in a disabled tree", cView::KIND_PARTICLE_EFFECT, false, false, true, {}},
      {"effect not playing", cView::KIND_PARTICLE_EFFECT, true, true, false, {}},
      {"view", 0, true, true, false, {"draw v"}},
      {"control", 1, false, true, false, {"draw v"}},
      {"picture", 2, true, true, true, {"draw v"}},
  };
  FakeView& parent = view("parent");
  FakeView& v = view("v");
  v.setParent(&parent);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    v.kind = c.kind;
    c.parentEnabled ? parent.enable() : parent.disable();
    c.enabled ? v.enable() : v.disable();
    v.enabled = c.enabled && c.parentEnabled;  // what the effective query answers
    v.playing = c.playing;
    journal.clear();
    logic->drawView(&v);
    EXPECT_EQ(journal, c.expected);
  }
}

TEST_F(Logic, PausedFrameKeepsInputAndRenderingButRunsNoUpdates) {
  FakeView& absolute = view("absolute");
  FakeView& active = view("active");
  FakeView& fading = view("fading");
  Engine::addToPreUpdateList(&absolute);
  Engine::addToUpdateList(&active);
  fading.fadeMode = cView::FADE_IN;
  fading.fadeSteps = 1;
  Engine::getFadingSet().insert(&fading);
  Engine::cTimedCall::schedule(0.0f, journalTimedCall, &journal);
  logic->setFrameCallback([this] { journal.push_back("callback"); });
  auto key = input->connectKey(Engine::INPUT_KEY_PRESSED + 0x1E, [this] { journal.push_back("key"); });
  devices->key(0x1E, true);

  logic->setPaused(true);
  EXPECT_TRUE(logic->isPaused());
  const float before = timer.getTime();
  EXPECT_EQ(frame(), (Journal{"key", "begin", "end"}));
  EXPECT_GT(timer.getTime(), before);

  logic->setPaused(false);
  EXPECT_EQ(frame(), (Journal{"absolute absolute", "update active", "fade fading", "timed", "callback"}));
  key.disconnect();
}

TEST_F(Logic, UpdateRateCountsUnpausedFramesAndFallsToZeroWhilePaused) {
  EXPECT_EQ(logic->getUpdateRate(), 0.0f);
  // The timer paces each frame to 5 ms; a sample is taken after 0.2 s.
  int frames = 0;
  while (logic->getUpdateRate() == 0.0f && frames < 1000) {
    logic->frame();
    ++frames;
  }
  EXPECT_NEAR(logic->getUpdateRate(), 200.0f, 10.0f);

  logic->setPaused(true);
  for (int i = 0; i < 60; ++i) logic->frame();
  EXPECT_EQ(logic->getUpdateRate(), 0.0f);
  EXPECT_GT(timer.getFps(), 0.0f);
}

TEST_F(Logic, MinimisedFrameOnlyDeletesQueuedViews) {
  FakeView& active = view("active");
  FakeView& doomed = view("doomed");
  Engine::addToUpdateList(&active);
  Engine::getDrawSet().insert(&active);
  logic->setFrameCallback([this] { journal.push_back("callback"); });
  auto key = input->connectKey(Engine::INPUT_KEY_PRESSED + 0x1E, [this] { journal.push_back("key"); });
  logic->frame();   // the fresh timer's first render out of the way

  logic->setMinimised(true);
  EXPECT_TRUE(logic->isMinimised());
  devices->key(0x1E, true);
  window.setCursorPosition({300, 200});
  const Engine::cVector2 mouse = logic->getMousePosition();
  clock.advance(500);
  const float before = timer.getTime();
  timer.setRenderFlag(true);
  cView::deleteLater(&doomed);
  EXPECT_EQ(frame(), (Journal{"delete doomed"}));
  EXPECT_EQ(timer.getTime(), before);
  EXPECT_TRUE(logic->getMousePosition() == mouse);
  EXPECT_TRUE(timer.takeRenderFlag());

  // Back from the minimised spell: the queued key arrives, the long gap is one
  // clamped step, and that frame is drawn.
  logic->setMinimised(false);
  EXPECT_EQ(frame(), (Journal{"key", "update active", "callback", "begin", "draw active", "end"}));
  EXPECT_FLOAT_EQ(timer.getDelta(), 0.1f);
  key.disconnect();
}

TEST_F(Logic, MousePositionIsTheCursorOverTheWindowsTopLeft) {
  window.setCursorPosition({100, 50});
  graphics.windowRect[0] = 10.0f;
  graphics.windowRect[1] = 20.0f;
  logic->frame();
  EXPECT_FLOAT_EQ(logic->getMousePosition().x, 90.0f);
  EXPECT_FLOAT_EQ(logic->getMousePosition().y, 30.0f);

  // A graphics object without a window leaves the rectangle alone: the
  // position is then taken from the desktop's corner, never from garbage.
  graphics.hasWindow = false;
  window.setCursorPosition({7, 8});
  logic->frame();
  EXPECT_FLOAT_EQ(logic->getMousePosition().x, 7.0f);
  EXPECT_FLOAT_EQ(logic->getMousePosition().y, 8.0f);
}

TEST_F(Logic, QuitClosesTheWindowWhoseDestroyPostsTheQuit) {
  Journal messages;
  window.setHandler([&](const host::WinMsg& msg) {
    messages.push_back(msg.type == host::WinMsgType::Close     ? "close"
                       : msg.type == host::WinMsgType::Destroy ? "destroy"
                                                               : "other");
    if (msg.type == host::WinMsgType::Destroy) window.postQuit();
    return msg.type == host::WinMsgType::Destroy;
  });
  logic->quit();
  EXPECT_EQ(messages, (Journal{"close", "destroy"}));
  EXPECT_FALSE(window.exists());
  EXPECT_FALSE(window.pump());
}

TEST_F(Logic, ScreenshotKeyCapturesOnRelease) {
  auto captures = [](const Journal& all) {
    return std::count(all.begin(), all.end(), std::string("capture screenshot.jpg 0 0 0 0"));
  };
  devices->key(0xB7, true);
  EXPECT_EQ(captures(frame()), 0);
  devices->key(0xB7, false);
  EXPECT_EQ(captures(frame()), 1);

  // Gone with the frame core.
  logic.reset();
  devices->key(0xB7, true);
  devices->key(0xB7, false);
  journal.clear();
  input->poll();
  EXPECT_EQ(captures(journal), 0);
}

TEST_F(Logic, FrameCallbackMayReplaceItselfWhileItRuns) {
  logic->setFrameCallback([this] {
    journal.push_back("first");
    logic->setFrameCallback([this] { journal.push_back("second"); });
  });
  const auto callbacks = [](const Journal& all) {
    Journal mine;
    for (const std::string& line : all)
      if (line == "first" || line == "second") mine.push_back(line);
    return mine;
  };
  EXPECT_EQ(callbacks(frame()), Journal{"first"});
  EXPECT_EQ(callbacks(frame()), Journal{"second"});
  logic->setFrameCallback(nullptr);
  EXPECT_TRUE(callbacks(frame()).empty());
}

TEST_F(Logic, SecondFrameCoreIsRefused) {
  try {
    cLogic second;
    FAIL() << "a second frame core was built";
  } catch (const std::string& text) {
    EXPECT_EQ(text, "Object already exist.");
  }
}

} // namespace
