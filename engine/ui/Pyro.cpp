// Particle-effect control: effect-file cache, run life cycle and sliced simulation.
#include "engine/ui/Pyro.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "engine/core/FileSystem.h"
#include "engine/core/FromString.h"
#include "engine/platform/Graphics.h"
#include "engine/platform/PyroFileStream.h"
#include "engine/platform/ResourceManager.h"
#include "engine/platform/Timer.h"
#include "host/FxEffectFile.h"
#include "host/FxEmitter.h"
#include "host/FxException.h"
#include "host/FxInstance.h"
#include "host/FxLibrary.h"

namespace Engine {

namespace {

// The files loaded so far, by effect file name, and the library that owns them.
struct EffectFileCache {
  host::fx::Library* library = nullptr;
  std::map<std::string, host::fx::EffectFile*> files;
  // Without a library no file loads; these were found once (a missing one
  // still throws each time), so copies of their controls need not open them.
  std::set<std::string> foundWithoutLibrary;
};

EffectFileCache& effectFileCache() {
  static EffectFileCache cache;
  return cache;
}

host::fx::Library* particleLibrary() {
  cGraphics* graphics = cGraphics::getInstance();
  return graphics != nullptr ? graphics->getParticleLibrary() : nullptr;
}

// Where the kit's refusals go. A refused effect is simply not shown, so the
// message is dropped on purpose: effects are decoration, and a screen must not
// fail for one.
void noteRefusedEffect(const std::string& /*fileName*/, const std::string& /*message*/) {}

} // namespace

// --- effect files ----------------------------------------------------------

void cPyro::clearEffectFileCache() {
  EffectFileCache& cache = effectFileCache();
  cache.files.clear();
  cache.foundWithoutLibrary.clear();
  cache.library = nullptr;
}

host::fx::EffectFile* cPyro::getEffectFile(const std::string& name) {
  EffectFileCache& cache = effectFileCache();
  host::fx::Library* library = particleLibrary();
  if (library != cache.library) {
    // Files of another library died with it.
    cache.files.clear();
    cache.foundWithoutLibrary.clear();
    cache.library = library;
  }
  auto found = cache.files.find(name);
  if (found != cache.files.end()) return found->second;
  if (library == nullptr && cache.foundWithoutLibrary.count(name) != 0) return nullptr;

  cFileSystem* files = getFileSystem();
  if (files == nullptr) return nullptr;
  // A path the file system does not know throws here, out of the loader.
  cPyroFileStream stream(files->open(name));
  if (library == nullptr) {
    cache.foundWithoutLibrary.insert(name);
    return nullptr;
  }
  host::fx::EffectFile* file = nullptr;
  try {
    file = library->loadFile(stream);
    file->prepare();
  } catch (const host::fx::Exception& e) {
    // Not cached: the file stays refused only as long as it is refused.
    noteRefusedEffect(name, e.message());
    return nullptr;
  }
  cache.files.emplace(name, file);
  return file;
}

host::fx::Instance* cPyro::createEffect(const std::string& name) {
  host::fx::EffectFile* file = getEffectFile(name);
  if (file == nullptr) return nullptr;
  const host::fx::Emitter* first = file->emitter(0);
  if (first == nullptr) return nullptr;
  return file->createInstance(first->name());
}

// --- life ------------------------------------------------------------------

cPyro::cPyro(cView* parent, const std::string& layoutPath) : cControl(parent) {
  if (layoutPath.empty()) return;
  cResourceManager* resources = getResourceManager();
  if (resources == nullptr) return;
  loadXML(resources->getDocument(layoutPath, false));
}

cPyro::cPyro(const cPyro& other)
    : cControl(other),
      fileName_(other.fileName_),
      liveTime_(other.liveTime_),
      timeDelta_(other.timeDelta_),
      loop_(other.loop_),
      startDelay_(other.startDelay_),
      recreate_(other.recreate_),
      useOffset_(other.useOffset_) {
  // A control that never named a file has nothing to copy (and nothing to open).
  if (!fileName_.empty()) effect_ = createEffect(fileName_);
  if (effect_ != nullptr) {
    record_.x = other.record_.x;
    record_.y = other.record_.y;
    record_.z = other.record_.z;
    record_.offsetX = other.record_.offsetX;
    record_.offsetY = other.record_.offsetY;
    record_.depth = other.record_.depth;
    record_.scale = other.record_.scale;
    record_.effect = effect_;
  }
  if (other.isVisible()) show();
}

cPyro::~cPyro() {
  if (effect_ != nullptr) effect_->release();
  effect_ = nullptr;
  record_.effect = nullptr;
}

void cPyro::loadXML(const XmlNodePtr& node) {
  cControl::loadXML(node);
  fromString(fileName_, node->getAttribute(L"pyro_file"));

  host::fx::Instance* effect = createEffect(fileName_);
  if (effect_ != nullptr) effect_->release();
  effect_ = effect;
  record_.effect = effect_;
  playing_ = playing_ && effect_ != nullptr;
  if (effect_ == nullptr) return;

  record_.x = position_.x;
  record_.y = position_.y;
  record_.changed = true;
  fromString(liveTime_, node->getAttribute(L"LiveTime"));
  fromString(timeDelta_, node->getAttribute(L"TimeDelta"));
  fromString(loop_, node->getAttribute(L"Loop"));
  fromString(startDelay_, node->getAttribute(L"StartDelay"));
  fromString(recreate_, node->getAttribute(L"Recreate"));
  fromString(record_.scale, node->getAttribute(L"PyroScale"));
  fromString(useOffset_, node->getAttribute(L"UseOffset"));
}

// --- placement -------------------------------------------------------------

void cPyro::setPosition(const cVector2& position) {
  cControl::setPosition(position);
  record_.x = position_.x;
  record_.y = position_.y;
  record_.changed = true;
}

void cPyro::setScale(float scale) {
  record_.scale = scale;
  record_.changed = true;
}

void cPyro::setOffset(const cVector2& offset) {
  record_.offsetX = offset.x;
  record_.offsetY = offset.y;
  record_.changed = true;
}

// --- runs ------------------------------------------------------------------

cPyro* cPyro::createPlaying(cView* parent, const XmlNodePtr& element) {
  auto* effect = new cPyro(parent, std::string());
  effect->loadXML(element);
  effect->play();
  if (effect->isUseOffset()) {
    const cVector2 former = effect->getPosition();
    effect->setPosition(cVector2());
    effect->setOffset(former);
  }
  return effect;
}

void cPyro::play(bool deleteWhenDone, float life, EndCallback callback, void* argument) {
  requestedLife_ = life;
  deleteWhenDone_ = deleteWhenDone;
  startDelayLeft_ = startDelay_;
  if (effect_ != nullptr) {
    playing_ = true;
    lifeLeft_ = life > 0.0f ? life : (liveTime_ > 0.0f ? liveTime_ : 0.0f);
    record_.time = 0.0f;
    record_.changed = true;
    gathered_ = 0.0f;
  }
  if (deleteWhenDone && lifeLeft_ > 0.0f) {
    callback_ = callback;
    callbackArgument_ = argument;
  }
}

void cPyro::update() {
  cControl::update();
  if (!playing_) return;
  const float dt = scaledFrameTime();
  // NOTE: a step that is no number would poison the effect time for good.
  if (!std::isfinite(dt)) return;
  if (startDelayLeft_ > 0.0f) {
    startDelayLeft_ -= dt;
    return;
  }
  advance(dt, false);
  if (lifeLeft_ > 0.0f) {
    lifeLeft_ -= dt;
    if (lifeLeft_ <= 0.0f) endRun();
  }
}

void cPyro::advance(float dt, bool forced) {
  gathered_ += dt;
  if (!forced && gathered_ < timeDelta_) return;
  if (gathered_ <= 0.0f) {
    record_.time += gathered_;
    gathered_ = 0.0f;
    return;
  }
  float t = record_.time;
  float rest = gathered_;
  while (rest > 0.0f) {
    const float step = std::min(rest, kMaxStep);
    effect_->advance(t, step);
    effect_->emit(record_.x, record_.y, record_.z, t, step, true);
    t += step;
    rest -= step;
  }
  record_.time += gathered_;
  gathered_ = 0.0f;
}

void cPyro::endRun() {
  lifeLeft_ = 0.0f;
  if (gathered_ > 0.0f) advance(0.0f, true);
  playing_ = false;
  if (callback_ != nullptr) callback_(callbackArgument_);

  auto* owner = dynamic_cast<cControl*>(getParent());
  if (loop_) {
    play(false, requestedLife_, callback_, callbackArgument_);
  } else if (recreate_) {
    auto* copy = new cPyro(*this);
    copy->play(false, requestedLife_, callback_, callbackArgument_);
    copy->setParent(getParent());
    // The owner that listed this effect lists its replacement instead, so it
    // never holds the control deleted below.
    if (owner != nullptr) owner->replacePyroEffect(this, copy);
    deleteLater(this);
  } else if (deleteWhenDone_) {
    if (owner != nullptr) owner->replacePyroEffect(this, nullptr);
    deleteLater(this);
  }
}

} // namespace Engine
