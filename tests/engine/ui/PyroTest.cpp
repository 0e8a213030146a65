// The particle-effect control: loading through the effect-file cache, refused and
// missing files, runs (life, start delay, slices, gathered time), their ends
// (callback, loop, recreate, delete) and effects that ride on their owner.
#include "engine/ui/Pyro.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/FileSystem.h"
#include "engine/platform/Logic.h"
#include "engine/platform/ResourceManager.h"
#include "engine/ui/Composite.h"
#include "host/FakeClock.h"
#include "host/FxInstance.h"
#include "host/FxLibrary.h"
#include "host/Utf.h"
#include "support/FakeFrameSource.h"
#include "support/FakeGraphics.h"
#include "support/FxFakes.h"
#include "support/ParticleGraphics.h"
#include "support/ScopedDataHome.h"
#include "support/StepTimer.h"
#include "support/TempDir.h"

namespace {

using Engine::cControl;
using Engine::cPyro;
using Engine::cVector2;
using Engine::cView;
using test::StepTimer;

// One emitter, no texture: 100 particles a second that live 0.05 s, so the
// count alive tells how a frame was sliced.
const char* const kSparks =
    "<?xml version='1.0' encoding='UTF-8'?><effect version='1'>"
    "<emitter name='sparks' rate='100' life='0.05' seed='7'/>"
    "<emitter name='second' rate='1'/></effect>";
// The same with a texture, which the file's preparation loads once.
const char* const kTextured =
    "<effect version='1'><emitter name='dots' texture='fx/dot.png' rate='10'/></effect>";

// Counts the calls that come without an argument too, which a test's own counter would miss. It is
// global, so SetUp has to clear it or one test's calls would show up in the next.
int g_calls = 0;
// The run callback used by the tests. The argument must be null or point to an int that outlives
// the run, since it is incremented when the run ends, not when play is called.
void countCall(void* argument) {
  ++g_calls;
  if (argument != nullptr) ++*static_cast<int*>(argument);
}

// Every test gets its own data folder, file system, resource manager, stepped timer and particle
// graphics. The effect-file cache and the delete queue are static and outlast a fixture, so
// TearDown has to empty both. Tests call update on a control directly, so no frame loop is needed
// and the controls need be neither visible nor enabled.
class Pyro : public ::testing::Test {
protected:
  void SetUp() override {
    g_calls = 0;
    const std::string root = dir_.file("Data");
    test::writeConstants(root);
    dir_.write("Data/fx/sparks.ptfx", kSparks);
    dir_.write("Data/fx/textured.ptfx", kTextured);
    // The rate is not a number, so the file can be opened but not accepted as an effect. It stands
    // for the refused files, as opposed to one that does not exist.
    dir_.write("Data/fx/broken.ptfx", "<effect version='1'><emitter name='x' rate='lots'/></effect>");
    dir_.write("Data/fx/empty.ptfx", "");
    dir_.write("Data/fx/notexture.ptfx", "<effect version='1'><emitter name='x' texture='fx/none.png'/></effect>");
    dir_.write("Data/fx/flash.xml", "<Flash position='40 50' pyro_file='fx/sparks.ptfx' LiveTime='3'/>");
    files_ = std::make_unique<Engine::cFileSystem>(host::utf8ToWide(root), "pack");
    resources_ = std::make_unique<Engine::cResourceManager>();
    timer_ = std::make_unique<StepTimer>(clock_, 0.0f);
    graphics_ = std::make_unique<test::ParticleGraphics>();
    // Makes the device refuse this one texture, which is what turns notexture.ptfx into a file
    // whose preparation fails.
    graphics_->device.missing.insert("fx/none.png");
  }
  void TearDown() override {
    // The order matters: queued controls go first, while the library behind their effect instances
    // still exists, then the cached files, and the graphics after both. The remaining members are
    // released in the reverse of the order SetUp built them.
    cView::processDeferredDeletes();
    cPyro::clearEffectFileCache();
    graphics_.reset();
    timer_.reset();
    resources_.reset();
    files_.reset();
  }

  // A control loaded from a layout of attributes.
  std::unique_ptr<cPyro> effect(const std::string& attributes, cView* parent = nullptr) {
    // With a parent the control also becomes the parent's child, and a parent deletes its
    // children. The caller must then release the returned pointer, or two owners would delete the
    // same control.
    auto pyro = std::make_unique<cPyro>(parent);
    pyro->loadXML(test::layout("<Effect pyro_file='fx/sparks.ptfx' " + attributes + "/>"));
    return pyro;
  }

  // frames updates of step seconds each.
  void run(cPyro& pyro, int frames, float step) {
    // The step stays in force after the call, so a later direct update uses the last one set. Each
    // update counts as one whole frame of that length.
    timer_->step = step;
    for (int i = 0; i < frames; ++i) pyro.update();
  }

  test::ScopedDataHome home_;
  test::TempDir dir_;
  host::FakeClock clock_{1000};
  std::unique_ptr<Engine::cFileSystem> files_;
  std::unique_ptr<Engine::cResourceManager> resources_;
  std::unique_ptr<StepTimer> timer_;
  std::unique_ptr<test::ParticleGraphics> graphics_;
};

// A queued control still exists until processDeferredDeletes runs, so tests may read it after its
// run has ended. The lookup uses only the address.
bool queuedForDeletion(cView* view) { return cView::getDeleteQueue().count(view) != 0; }

TEST_F(Pyro, LoadsAnInstanceOfTheFirstEmitterAtItsPosition) {
  auto pyro = effect("position='120 80' LiveTime='2' TimeDelta='0.1' Loop='1' StartDelay='0.5' Recreate='1' "
                     "PyroScale='2' UseOffset='1'");
  EXPECT_EQ(pyro->getKind(), cView::KIND_PARTICLE_EFFECT);
  ASSERT_NE(pyro->getEffect(), nullptr);
  EXPECT_EQ(pyro->getFileName(), "fx/sparks.ptfx");
  const Engine::cParticleRecord* record = pyro->getParticleRecord();
  EXPECT_EQ(record->effect, pyro->getEffect());
  EXPECT_FLOAT_EQ(record->x, 120.0f);
  EXPECT_FLOAT_EQ(record->y, 80.0f);
  EXPECT_FLOAT_EQ(record->scale, 2.0f);
  EXPECT_TRUE(record->changed);
  EXPECT_FLOAT_EQ(pyro->getLiveTime(), 2.0f);
  EXPECT_FLOAT_EQ(pyro->getTimeDelta(), 0.1f);
  EXPECT_FLOAT_EQ(pyro->getStartDelay(), 0.5f);
  EXPECT_TRUE(pyro->isLoop());
  EXPECT_TRUE(pyro->isRecreate());
  EXPECT_TRUE(pyro->isUseOffset());
  // The first emitter, "sparks", emits 100 a second; "second" only 1.
  pyro->setStartDelay(0.0f);
  // The layout's delay of 0.5 s and gathering step of 0.1 s would both swallow a frame of 0.01 s.
  // With both at 0 that frame is simulated at once: 100 x 0.01 gives one particle, where the
  // second emitter would have made only a hundredth of one.
  pyro->setTimeDelta(0.0f);
  pyro->play();
  run(*pyro, 1, 0.01f);
  EXPECT_EQ(pyro->getEffect()->particleCount(), 1u);
}

TEST_F(Pyro, CompositeStartsEverySubPyroEffectAtOnce) {
  Engine::cComposite card;
  card.loadXML(test::layout("<card position='10 10'><SubPyro>"
                            "<e pyro_file='fx/sparks.ptfx' position='1 2' LiveTime='3'/>"
                            "<e pyro_file='fx/sparks.ptfx' position='5 6'/></SubPyro></card>"));
  std::vector<cPyro*> effects;
  for (cView* child : card.getChildren())
    if (auto* pyro = dynamic_cast<cPyro*>(child)) effects.push_back(pyro);
  ASSERT_EQ(effects.size(), 2u);
  for (cPyro* pyro : effects) {
    EXPECT_TRUE(pyro->isPlaying());
    ASSERT_NE(pyro->getEffect(), nullptr);
  }
  // Each keeps its own layout's values (the children are not in load order).
  EXPECT_EQ(effects[0]->getLiveTime() + effects[1]->getLiveTime(), 3.0f);
  // Playing from the load on: the first update already emits.
  run(*effects[1], 1, 0.01f);
  EXPECT_EQ(effects[1]->getEffect()->particleCount(), 1u);
}

TEST_F(Pyro, ConstructorLoadsTheLayoutOfItsPath) {
  cControl owner;
  // The control lives on the stack yet has a parent, so it must be declared after the owner. It is
  // then destroyed first and the owner never gets to delete it.
  cPyro pyro(&owner, "fx/flash.xml");
  EXPECT_EQ(pyro.getParent(), &owner);
  ASSERT_NE(pyro.getEffect(), nullptr);
  EXPECT_EQ(pyro.getPosition(), cVector2(40.0f, 50.0f));
  EXPECT_FLOAT_EQ(pyro.getLiveTime(), 3.0f);
}

TEST_F(Pyro, EffectFileIsLoadedOncePerRunAndEachControlHasItsOwnInstance) {
  auto a = std::make_unique<cPyro>();
  a->loadXML(test::layout("<E pyro_file='fx/textured.ptfx'/>"));
  auto b = std::make_unique<cPyro>();
  b->loadXML(test::layout("<E pyro_file='fx/textured.ptfx'/>"));
  ASSERT_NE(a->getEffect(), nullptr);
  ASSERT_NE(b->getEffect(), nullptr);
  // Both controls are alive here, so different addresses really mean two instances and not one
  // freed and reused.
  EXPECT_NE(a->getEffect(), b->getEffect());
  // Preparing the file loads its texture; a second parse would load it again.
  EXPECT_EQ(graphics_->device.loaded, std::vector<std::string>{"fx/dot.png"});
}

// A file that is there but cannot be used is a quiet failure: the load returns normally, the
// control has no instance, and play and update do nothing. A missing file behaves differently and
// throws.
TEST_F(Pyro, FileTheKitRefusesLeavesNoEffectAndNoError) {
  const struct {
    const char* name;
    const char* file;
  } cases[] = {
      {"malformed attribute", "fx/broken.ptfx"},
      {"empty file", "fx/empty.ptfx"},
      {"texture that cannot be loaded", "fx/notexture.ptfx"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cPyro pyro;
    EXPECT_NO_THROW(pyro.loadXML(test::layout(std::string("<E pyro_file='") + c.file +
                                              "' LiveTime='4' Loop='1'/>")));
    EXPECT_EQ(pyro.getEffect(), nullptr);
    EXPECT_EQ(pyro.getParticleRecord()->effect, nullptr);
    // Without an instance the run keys are not read.
    EXPECT_FLOAT_EQ(pyro.getLiveTime(), 0.0f);
    EXPECT_FALSE(pyro.isLoop());
    pyro.play();
    EXPECT_FALSE(pyro.isPlaying());
    run(pyro, 3, 0.1f);
    EXPECT_FALSE(pyro.isPlaying());
  }
}

TEST_F(Pyro, MissingFilePassesTheFileSystemExceptionOut) {
  cPyro pyro;
  // The exception is a plain std::string, not a type derived from std::exception, so a handler for
  // the latter would not see it. The text must name the file as the layout wrote it.
  try {
    pyro.loadXML(test::layout("<E pyro_file='fx/none.ptfx'/>"));
    FAIL() << "no exception";
  } catch (const std::string& text) {
    EXPECT_NE(text.find("fx/none.ptfx"), std::string::npos) << text;
    EXPECT_NE(text.find("not found"), std::string::npos) << text;
  }
  EXPECT_EQ(pyro.getEffect(), nullptr);
}

TEST_F(Pyro, ControlWithoutParticleLibraryHasNoEffect) {
  graphics_.reset();
  // The cache outlives the library, so it is emptied here; otherwise a file kept from earlier
  // could stand in for the missing library and the result would depend on what ran before.
  cPyro::clearEffectFileCache();
  auto pyro = effect("");
  EXPECT_EQ(pyro->getEffect(), nullptr);
  pyro->play();
  EXPECT_FALSE(pyro->isPlaying());
}

// Without a library the control remembers which files it found, so copies need
// not open them again; that memory must neither hide a missing file nor keep a
// library that comes later from loading the file.
TEST_F(Pyro, WithoutLibraryMissingFileStillThrowsAndALaterLibraryLoadsTheFile) {
  graphics_.reset();
  cPyro::clearEffectFileCache();
  // The first pass fills the memory of found files and the second one runs against it, so the same
  // two answers are required with and without it.
  for (int load = 0; load < 2; ++load) {
    SCOPED_TRACE(load);
    EXPECT_EQ(effect("")->getEffect(), nullptr);
    cPyro missing;
    EXPECT_THROW(missing.loadXML(test::layout("<E pyro_file='fx/none.ptfx'/>")), std::string);
  }
  // The cache is deliberately left as it is: sparks.ptfx is already remembered as found, and the
  // load must still produce an instance now that a library exists.
  graphics_ = std::make_unique<test::ParticleGraphics>();
  EXPECT_NE(effect("")->getEffect(), nullptr);
}

// Each finite case plays for framesPlaying frames and ends on the next one. LiveTime 2 takes four
// frames of 0.5 s, so three are survived; a delay of 1 s adds two more, giving five. Halves are
// exact in floating point, so the last frame lands on zero without a rounding remainder.
TEST_F(Pyro, RunLastsItsLifeOrForEver) {
  const struct {
    const char* name;
    const char* attributes;
    float life;
    int framesPlaying;  // of 0.5 s; -1: never ends
  } cases[] = {
      {"LiveTime decides", "LiveTime='2'", 0.0f, 3},
      {"life given overrides LiveTime", "LiveTime='2'", 1.0f, 1},
      {"endless without LiveTime", "", 0.0f, -1},
      {"start delay comes first", "LiveTime='2' StartDelay='1'", 0.0f, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto pyro = effect(c.attributes);
    // A life of 0 means "not given" and falls back to LiveTime; if that is 0 as well, the run has
    // no end. The first argument leaves the control in place when the run is over.
    pyro->play(false, c.life);
    if (c.framesPlaying < 0) {
      run(*pyro, 200, 0.5f);
      EXPECT_TRUE(pyro->isPlaying());
      EXPECT_FLOAT_EQ(pyro->getLifeLeft(), 0.0f);
      continue;
    }
    run(*pyro, c.framesPlaying, 0.5f);
    EXPECT_TRUE(pyro->isPlaying());
    run(*pyro, 1, 0.5f);
    EXPECT_FALSE(pyro->isPlaying());
    EXPECT_FALSE(queuedForDeletion(pyro.get()));
  }
}

TEST_F(Pyro, LongFrameIsSimulatedInSlicesOfAtMostFiftyMilliseconds) {
  auto pyro = effect("");
  pyro->play();
  run(*pyro, 1, 0.12f);
  // Slices 0.05, 0.05, 0.02: the first slice's particles die in the second, the
  // second's five and the third's two are alive. One 0.12 s step would leave 12.
  EXPECT_EQ(pyro->getEffect()->particleCount(), 7u);
  // The clock would read the same for a single long step, so only the particle count above can
  // tell whether the frame was sliced.
  EXPECT_FLOAT_EQ(pyro->getEffectTime(), 0.12f);
}

// Three frames gather 0.09 s, which is below 0.1, so nothing is simulated. The fourth brings the
// sum to 0.12 and the whole of it is used, not just 0.1: slices of 0.05, 0.05 and 0.02 leave the
// same seven particles as one frame of 0.12 s.
TEST_F(Pyro, TimeDeltaGathersFrameTimeBeforeSimulating) {
  auto pyro = effect("TimeDelta='0.1'");
  pyro->play();
  run(*pyro, 3, 0.03f);
  EXPECT_EQ(pyro->getEffect()->particleCount(), 0u);
  EXPECT_FLOAT_EQ(pyro->getEffectTime(), 0.0f);
  run(*pyro, 1, 0.03f);
  EXPECT_EQ(pyro->getEffect()->particleCount(), 7u);
  EXPECT_NEAR(pyro->getEffectTime(), 0.12f, 1e-6f);
}

TEST_F(Pyro, StartDelayHoldsTheSimulationOfEveryRun) {
  auto pyro = effect("StartDelay='1' LiveTime='0.5' Loop='1'");
  pyro->play();
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    // The loop variable hides the fixture's method of the same name, hence the explicit this. Four
    // frames of 0.25 s use up the delay exactly, and none of that time may reach the effect's
    // clock. In the second pass this also shows that the replay starts with a full delay and a
    // clock set back to 0.
    this->run(*pyro, 4, 0.25f);
    EXPECT_FLOAT_EQ(pyro->getEffectTime(), 0.0f);
    EXPECT_FLOAT_EQ(pyro->getStartDelayLeft(), 0.0f);
    this->run(*pyro, 1, 0.25f);
    EXPECT_FLOAT_EQ(pyro->getEffectTime(), 0.25f);
    this->run(*pyro, 1, 0.25f);  // the run ends and Loop starts the next
    EXPECT_TRUE(pyro->isPlaying());
  }
}

TEST_F(Pyro, DeleteWhenDoneCallsBackThenQueuesTheControl) {
  int argument = 0;
  auto pyro = effect("");
  // A life of 3 s is six frames of 0.5 s: after five nothing has happened yet, and in the sixth
  // the callback is made and the control is queued.
  pyro->play(true, 3.0f, countCall, &argument);
  run(*pyro, 5, 0.5f);
  EXPECT_EQ(argument, 0);
  EXPECT_FALSE(queuedForDeletion(pyro.get()));
  run(*pyro, 1, 0.5f);
  EXPECT_EQ(argument, 1);
  EXPECT_FALSE(pyro->isPlaying());
  EXPECT_TRUE(queuedForDeletion(pyro.get()));
  cView::processDeferredDeletes();
  pyro.release();  // deleted by the flush
}

TEST_F(Pyro, EndlessRunStoresNoCallback) {
  int argument = 0;
  auto pyro = effect("");
  // Life 0 without a LiveTime makes the run endless, so its end can never come and the callback is
  // dropped when play is called.
  pyro->play(true, 0.0f, countCall, &argument);
  run(*pyro, 100, 0.5f);
  EXPECT_TRUE(pyro->isPlaying());
  // A later finite run without deletion does not pick the callback up either.
  pyro->play(false, 1.0f);
  run(*pyro, 2, 0.5f);
  EXPECT_FALSE(pyro->isPlaying());
  EXPECT_EQ(argument, 0);
  // The argument could have been lost while the function was kept. This count would show such a
  // call, the argument's own counter would not.
  EXPECT_EQ(g_calls, 0);
}

TEST_F(Pyro, LoopReplaysWithTheSameLifeAndCallback) {
  int argument = 0;
  auto pyro = effect("Loop='1' LiveTime='5'");
  // The life of 1 s given here differs from the layout's 5 s, so the life left after the first end
  // tells which one the replay took. Deletion is requested too, but looping wins: the control is
  // not queued after either end.
  pyro->play(true, 1.0f, countCall, &argument);
  run(*pyro, 2, 0.5f);
  EXPECT_EQ(argument, 1);
  EXPECT_TRUE(pyro->isPlaying());
  EXPECT_FLOAT_EQ(pyro->getLifeLeft(), 1.0f);
  EXPECT_FLOAT_EQ(pyro->getEffectTime(), 0.0f);
  run(*pyro, 2, 0.5f);
  EXPECT_EQ(argument, 2);
  EXPECT_FALSE(queuedForDeletion(pyro.get()));
}

// With Recreate a finished effect is queued for deletion and a copy takes its place at once, both
// among the owner's children and in the same slot of its effect list. Code that keeps a pointer to
// the effect must fetch it again from the owner, because the old one dies at the next flush.
TEST_F(Pyro, RecreateLeavesAFreshCopyInTheParentAndItsOwnersList) {
  cControl owner;
  owner.loadXML(test::layout("<Owner position='100 100' Visible='1' Enable='1'><PyroEffects>"
                             "<A pyro_file='fx/sparks.ptfx' position='120 90' LiveTime='1' Recreate='1' "
                             "Visible='1' Enable='1' PyroScale='3'/>"
                             "</PyroEffects></Owner>"));
  ASSERT_EQ(owner.getPyroEffects().size(), 1u);
  auto* first = dynamic_cast<cPyro*>(owner.getPyroEffects()[0]);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->isPlaying());
  EXPECT_TRUE(first->isVisible());

  timer_->step = 0.5f;
  first->update();
  // Two frames of 0.5 s use up the LiveTime of 1 s, so the replacement is made inside this call.
  first->update();
  EXPECT_TRUE(queuedForDeletion(first));
  ASSERT_EQ(owner.getPyroEffects().size(), 1u);
  auto* second = dynamic_cast<cPyro*>(owner.getPyroEffects()[0]);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(second->getParent(), &owner);
  EXPECT_TRUE(second->isPlaying());
  EXPECT_TRUE(second->isVisible());
  EXPECT_NE(second->getEffect(), nullptr);
  // The old control is only queued, so its instance still exists and can be compared with the new
  // one.
  EXPECT_NE(second->getEffect(), first->getEffect());
  EXPECT_FLOAT_EQ(second->getLifeLeft(), 1.0f);
  EXPECT_EQ(second->getPosition(), cVector2(120.0f, 90.0f));
  EXPECT_FLOAT_EQ(second->getParticleRecord()->scale, 3.0f);

  // After the flush the owner's entry is the live replacement, which recreates
  // itself in turn.
  cView::processDeferredDeletes();
  // From here on the old pointer may only be compared or looked up, not followed.
  EXPECT_FALSE(cView::isLive(first));
  ASSERT_TRUE(cView::isLive(owner.getPyroEffects()[0]));
  second->update();
  second->update();
  EXPECT_TRUE(queuedForDeletion(second));
  EXPECT_NE(owner.getPyroEffects()[0], second);
  EXPECT_TRUE(cView::isLive(owner.getPyroEffects()[0]));
}

TEST_F(Pyro, RecreatedCopyKeepsNoCallback) {
  int argument = 0;
  cControl owner;
  // The owner deletes its children, so the unique_ptr has to give the control up.
  auto* pyro = effect("Recreate='1'", &owner).release();
  pyro->play(true, 1.0f, countCall, &argument);
  run(*pyro, 2, 0.5f);
  EXPECT_EQ(argument, 1);
  // Until the flush the finished control and its copy are both children; afterwards the copy is
  // the only one, so taking the first child is unambiguous.
  ASSERT_EQ(owner.getChildren().size(), 2u);
  cView::processDeferredDeletes();
  ASSERT_EQ(owner.getChildren().size(), 1u);
  auto* copy = dynamic_cast<cPyro*>(*owner.getChildren().begin());
  ASSERT_NE(copy, nullptr);
  // The layout has no LiveTime, so a copy that forgot the life would play for ever. Ending after 1
  // s shows that it kept the life given to play, while the unchanged counter shows that it did not
  // keep the callback.
  run(*copy, 2, 0.5f);
  EXPECT_EQ(argument, 1);
  EXPECT_FALSE(copy->isPlaying());
  EXPECT_TRUE(queuedForDeletion(copy));  // it recreates itself again
}

TEST_F(Pyro, EffectThatDeletesItselfLeavesItsOwnersList) {
  cControl owner;
  owner.loadXML(test::layout("<Owner><PyroEffects><A pyro_file='fx/sparks.ptfx'/>"
                             "<B pyro_file='fx/sparks.ptfx'/></PyroEffects></Owner>"));
  ASSERT_EQ(owner.getPyroEffects().size(), 2u);
  auto* a = dynamic_cast<cPyro*>(owner.getPyroEffects()[0]);
  cControl* b = owner.getPyroEffects()[1];
  // The load has already started this effect without an end, and this call replaces that run with
  // one of a single frame.
  a->play(true, 0.5f);
  run(*a, 1, 0.5f);
  EXPECT_TRUE(queuedForDeletion(a));
  // The entry goes as soon as the run ends, not at the flush, so the owner never lists an effect
  // that is about to be deleted. Without Recreate nothing takes its slot and the next effect moves
  // up.
  EXPECT_EQ(owner.getPyroEffects(), std::vector<cControl*>{b});
}

TEST_F(Pyro, EffectFollowsItsMovingOwner) {
  cControl owner;
  // Effects are listed in the order of their element names.
  owner.loadXML(test::layout("<Owner position='100 100'><PyroEffects>"
                             "<A pyro_file='fx/sparks.ptfx' position='130 100'/>"
                             "<B pyro_file='fx/sparks.ptfx' position='130 100' UseOffset='1'/>"
                             "</PyroEffects></Owner>"));
  ASSERT_EQ(owner.getPyroEffects().size(), 2u);
  auto* plain = dynamic_cast<cPyro*>(owner.getPyroEffects()[0]);
  auto* offset = dynamic_cast<cPyro*>(owner.getPyroEffects()[1]);
  ASSERT_TRUE(plain && offset);
  // UseOffset: placed at (0, 0), its former place kept as the offset.
  EXPECT_EQ(offset->getPosition(), cVector2(0.0f, 0.0f));
  EXPECT_EQ(offset->getOffset(), cVector2(130.0f, 100.0f));

  // The load leaves the marks set, so they are cleared first; otherwise the checks below would
  // pass even if the move touched nothing.
  plain->getParticleRecord()->changed = false;
  offset->getParticleRecord()->changed = false;
  // The owner moves by (100, 50) and its effects by the same amount, from (130, 100) to (230,
  // 150). They keep their distance from the owner instead of jumping onto it.
  owner.setPosition(cVector2(200.0f, 150.0f));
  const Engine::cParticleRecord* p = plain->getParticleRecord();
  const Engine::cParticleRecord* o = offset->getParticleRecord();
  EXPECT_TRUE(p->changed);
  EXPECT_TRUE(o->changed);
  EXPECT_FLOAT_EQ(p->x, 230.0f);
  EXPECT_FLOAT_EQ(p->y, 150.0f);
  // Drawn at position plus offset: the same place.
  EXPECT_FLOAT_EQ(o->x + o->offsetX, 230.0f);
  EXPECT_FLOAT_EQ(o->y + o->offsetY, 150.0f);

  // New particles are born where the emitter now is (16-pixel squares).
  timer_->step = 0.01f;
  plain->update();
  ASSERT_EQ(plain->getEffect()->particleCount(), 1u);
  plain->getEffect()->render();
  // One particle makes one draw with one quad. Corners 0 and 2 lie opposite each other, 8 pixels
  // to either side of the emitter at (230, 150).
  ASSERT_EQ(graphics_->device.draws.size(), 1u);
  const host::fx::Quad& quad = graphics_->device.draws[0].quads.at(0);
  EXPECT_FLOAT_EQ(quad.x[0], 222.0f);
  EXPECT_FLOAT_EQ(quad.y[0], 142.0f);
  EXPECT_FLOAT_EQ(quad.x[2], 238.0f);
  EXPECT_FLOAT_EQ(quad.y[2], 158.0f);
}

TEST_F(Pyro, CopyOfAnOwnerPlaysItsOwnCopiesOfTheEffects) {
  cControl owner;
  owner.loadXML(test::layout("<Owner Visible='1'><PyroEffects>"
                             "<A pyro_file='fx/sparks.ptfx' position='10 20' Visible='1' LiveTime='4' "
                             "PyroScale='2'/></PyroEffects></Owner>"));
  auto* source = dynamic_cast<cPyro*>(owner.getPyroEffects()[0]);
  // Set after the load and absent from the layout, so the copy can only have it from the live
  // effect and not by reading the layout again.
  source->setOffset(cVector2(5.0f, 6.0f));
  cControl copy(owner);
  ASSERT_EQ(copy.getPyroEffects().size(), 1u);
  auto* effect = dynamic_cast<cPyro*>(copy.getPyroEffects()[0]);
  ASSERT_NE(effect, nullptr);
  EXPECT_NE(effect, source);
  EXPECT_EQ(effect->getParent(), &copy);
  EXPECT_TRUE(effect->isPlaying());
  EXPECT_FLOAT_EQ(effect->getLifeLeft(), 4.0f);
  ASSERT_NE(effect->getEffect(), nullptr);
  EXPECT_NE(effect->getEffect(), source->getEffect());
  EXPECT_FLOAT_EQ(effect->getParticleRecord()->x, 10.0f);
  EXPECT_FLOAT_EQ(effect->getParticleRecord()->y, 20.0f);
  EXPECT_EQ(effect->getOffset(), cVector2(5.0f, 6.0f));
  EXPECT_FLOAT_EQ(effect->getParticleRecord()->scale, 2.0f);
}

// An owner that keeps its depth across an assignment, as a unit view taking a
// new look does.
class DepthKeepingOwner : public cControl {
public:
  // The flag is on only for this one assignment. Left on, it would make every later plain
  // assignment keep the depth as well.
  void assignKeepingDepth(const cControl& other) {
    setKeepDepthOnAssign(true);
    cControl::operator=(other);
    setKeepDepthOnAssign(false);
  }
};

// Keeping the depth must end where taking the other's depth and setting the own
// back would: the owner and its child where they were, the copied effects at
// their depth shifted by the owners' difference, every one findable in the draw
// set (whose order is the depth).
TEST_F(Pyro, AnOwnerKeepingItsDepthOnAssignmentEndsWhereADepthRoundTripWould) {
  cControl prototype;
  prototype.loadXML(test::layout("<Owner deep='12.3' Visible='1'><PyroEffects>"
                                 "<A pyro_file='fx/sparks.ptfx' deep='13.7' Visible='1'/>"
                                 "</PyroEffects></Owner>"));
  DepthKeepingOwner kept;
  cControl roundTrip;
  // Both owners start out identical, so any difference at the end comes from the way the
  // assignment was done. The child is there before the assignment, which must neither remove it
  // nor, in the kept owner, move it.
  for (cControl* owner : {static_cast<cControl*>(&kept), &roundTrip}) {
    owner->setDeep(4321.9f);
    owner->show();
    auto* child = new cControl(owner);
    child->setDeep(4322.1f);
    child->show();
  }
  kept.assignKeepingDepth(prototype);
  // The reference way: the assignment takes depth 12.3 along with the effect at 13.7, and setting
  // 4321.9 then shifts the effect by the difference, to about 4323.3.
  roundTrip = prototype;
  roundTrip.setDeep(4321.9f);

  EXPECT_EQ(kept.getDeep(), 4321.9f);
  ASSERT_EQ(kept.getPyroEffects().size(), 1u);
  ASSERT_EQ(roundTrip.getPyroEffects().size(), 1u);
  // Compared exactly, not within a tolerance: the short way must round as the long one does, and
  // the fractions used here are not exact in floating point.
  EXPECT_EQ(kept.getPyroEffects()[0]->getDeep(), roundTrip.getPyroEffects()[0]->getDeep());
  // Without this the comparison above would also hold if neither way had shifted the effect.
  EXPECT_NE(kept.getPyroEffects()[0]->getDeep(), 13.7f);
  const Engine::cDrawSet& drawSet = Engine::getDrawSet();
  // The set is ordered by depth, so a view whose depth changed while it was in the set could no
  // longer be found there. A count of 1 shows that its place and its depth agree.
  EXPECT_EQ(drawSet.count(&kept), 1u);
  EXPECT_EQ(drawSet.count(kept.getPyroEffects()[0]), 1u);
  for (cView* child : kept.getChildren()) {
    if (child == kept.getPyroEffects()[0]) continue;
    EXPECT_EQ(child->getDeep(), 4322.1f);
    EXPECT_EQ(drawSet.count(child), 1u);
  }
}

} // namespace
