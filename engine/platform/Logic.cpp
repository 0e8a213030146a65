// The frame core and its view sets; see Logic.h.
#include "engine/platform/Logic.h"

#include <cmath>
#include <vector>

#include "engine/platform/Graphics.h"
#include "engine/platform/Input.h"
#include "engine/platform/NetClient.h"
#include "engine/platform/TimedCall.h"
#include "engine/platform/Timer.h"
#include "engine/ui/Control.h"
#include "engine/ui/View.h"
#include "host/Window.h"

namespace Engine {
namespace {

// One update set with the changes that wait for the end of its pass.
struct UpdateList {
  cViewSet members;
  cViewSet pendingAdds;
  cViewSet pendingRemovals;
  bool walking = false;
};

// Function-local, so no static of another file depends on their construction order.
UpdateList& updateList() {
  static UpdateList list;
  return list;
}

UpdateList& preUpdateList() {
  static UpdateList list;
  return list;
}

void join(UpdateList& list, cView* view) {
  if (!list.walking) {
    list.members.insert(view);
    return;
  }
  list.pendingRemovals.erase(view);
  list.pendingAdds.insert(view);
}

void leave(UpdateList& list, cView* view) {
  if (!list.walking) {
    list.members.erase(view);
    return;
  }
  list.pendingAdds.erase(view);
  list.pendingRemovals.insert(view);
}

// Visits the members in address order, skipping those that left during the
// pass. The pending changes are applied when the pass ends, also when an update
// throws, so the set never stays in its walking state.
void runPass(UpdateList& list, void (cView::*slot)()) {
  struct EndOfPass {
    UpdateList& list;
    ~EndOfPass() {
      for (cView* view : list.pendingAdds) list.members.insert(view);
      for (cView* view : list.pendingRemovals) list.members.erase(view);
      list.pendingAdds.clear();
      list.pendingRemovals.clear();
      list.walking = false;
    }
  };
  list.walking = true;
  EndOfPass end{list};
  for (cView* view : list.members)
    if (list.pendingRemovals.count(view) == 0) (view->*slot)();
}

// Depth order with a NaN depth after every number (the draw set's order,
// Logic.h, for the depths a view may hold): the plain < finds a NaN
// neither below nor above anything, which is no strict order, and a set built
// on it loses track of its members.
bool lowerDepth(float a, float b) {
  if (std::isnan(a)) return false;
  return std::isnan(b) || a < b;
}

} // namespace

bool cDrawOrder::operator()(const cView* a, const cView* b) const {
  const float deepA = a->getDeep();
  const float deepB = b->getDeep();
  if (lowerDepth(deepA, deepB)) return true;
  if (lowerDepth(deepB, deepA)) return false;
  return a->getIdentity() < b->getIdentity();
}

void addToUpdateList(cView* view) { join(updateList(), view); }
void removeFromUpdateList(cView* view) { leave(updateList(), view); }
void addToPreUpdateList(cView* view) { join(preUpdateList(), view); }
void removeFromPreUpdateList(cView* view) { leave(preUpdateList(), view); }

const cViewSet& getUpdateSet() { return updateList().members; }
const cViewSet& getPreUpdateSet() { return preUpdateList().members; }

cDrawSet& getDrawSet() {
  static cDrawSet set;
  return set;
}

cViewSet& getFadingSet() {
  static cViewSet set;
  return set;
}

void drawViews(const std::function<void(cView*)>& draw) {
  cDrawSet& set = getDrawSet();
  std::vector<cView*> hidden;
  for (cView* control : set) {
    if (control->isVisible())
      draw(control);
    else
      hidden.push_back(control);
  }
  for (cView* control : hidden) set.erase(control);
}

cLogic::cLogic(host::Window* window) : window_(window) {
  if (cInput* input = cInput::getInstance())
    screenshotConnection_ = input->connectKey(SCREENSHOT_KEY, [this] { takeScreenshot(); });
}

cLogic::~cLogic() {
  screenshotConnection_.disconnect();
  frameCallback_ = nullptr;
}

void cLogic::setFrameCallback(FrameCallback callback) { frameCallback_ = std::move(callback); }

void cLogic::frame() {
  cTimer* timer = cTimer::getInstance();
  if (netClient_ != nullptr) netClient_->tick(scaledFrameTime());
  if (minimised_) {
    cView::processDeferredDeletes();
    return;
  }
  updateMousePosition();
  if (timer != nullptr) timer->tick();
  if (cInput* input = cInput::getInstance()) input->poll();
  if (!paused_) {
    ++updatesSinceSample_;
    runPass(preUpdateList(), &cView::absoluteUpdate);
    runPass(updateList(), &cView::update);
    fadePass();
    cTimedCall::tickAll();
    if (frameCallback_) {
      // A copy, so that the callback may replace itself while it runs.
      const FrameCallback callback = frameCallback_;
      callback();
    }
  }
  if (timer != nullptr) {
    sampleUpdateRate();
    if (timer->takeRenderFlag()) render();
  }
  cView::processDeferredDeletes();
}

void cLogic::render() {
  cGraphics* graphics = cGraphics::getInstance();
  if (graphics != nullptr) graphics->beginFrame();
  untexturedDraws_.clear();
  drawViews([this](cView* control) { drawView(control); });
  if (graphics != nullptr) graphics->endFrame();
}

void cLogic::quit() {
  if (window_ != nullptr) window_->close();
}

void cLogic::drawView(cView* control) {
  if (control->getKind() == cView::KIND_PARTICLE_EFFECT) {
    if (control->getEnabledFlag() && control->isPlaying()) drawParticleEffect(*control);
    return;
  }
  drawControl(*control);
}

void cLogic::drawParticleEffect(cView& effect) {
  cGraphics* graphics = cGraphics::getInstance();
  cParticleRecord* record = effect.getParticleRecord();
  if (graphics != nullptr && record != nullptr) graphics->drawParticles(record);
}

void cLogic::drawControl(cView& view) {
  cGraphics* graphics = cGraphics::getInstance();
  auto* control = dynamic_cast<cControl*>(&view);
  if (graphics == nullptr || control == nullptr) return;
  const uint32_t renderType = control->getRenderType();
  if (control->getMesh()) {
    graphics->drawMesh(control->getMeshRecord(), renderType);
    return;
  }
  const TextureFramePtr texture = control->getFrame();
  if (!texture && control->getSize().x > 0.0f && control->getSize().y > 0.0f) untexturedDraws_.push_back(control);
  if (control->isMultiSprites()) {
    for (const cSprite& sprite : control->getMultiSprites()) graphics->drawSprite(sprite, texture, renderType);
    return;
  }
  // getSprite brings the second sprite up to date as well.
  graphics->drawSprite(*control->getSprite(), texture, renderType);
  if (control->isDoubleAnimRender()) graphics->drawSprite(*control->getBlendSprite(), texture, renderType);
}

void cLogic::takeScreenshot() {
  if (cGraphics* graphics = cGraphics::getInstance())
    graphics->captureScreen(SCREENSHOT_FILE, 0.0f, 0.0f, 0.0f, 0.0f);
}

cVector2 cLogic::screenToVirtual(const cVector2& point) {
  cVector2 out = point;
  if (cGraphics* graphics = cGraphics::getInstance()) graphics->screenToVirtual(point, out);
  return out;
}

void cLogic::updateMousePosition() {
  const host::Point cursor = window_ != nullptr ? window_->cursorPosition() : host::Point{};
  // NOTE: getWindowRect leaves the rectangle alone when it fails, so it must
  // start out zeroed rather than hold whatever the stack had.
  float rect[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  if (cGraphics* graphics = cGraphics::getInstance()) graphics->getWindowRect(rect);
  mousePosition_ = screenToVirtual(
      cVector2(static_cast<float>(cursor.x) - rect[0], static_cast<float>(cursor.y) - rect[1]));
}

void cLogic::fadePass() {
  cViewSet& fading = getFadingSet();
  std::vector<cView*> finished;
  for (cView* view : fading) {
    view->fadeStep();
    if (view->getFadeMode() == cView::FADE_NONE) finished.push_back(view);
  }
  for (cView* view : finished) fading.erase(view);
}

void cLogic::sampleUpdateRate() {
  const float now = cTimer::getInstance()->getTime();
  const float elapsed = now - lastSampleTime_;
  if (elapsed <= 0.2f) return;
  updateRate_ = static_cast<float>(updatesSinceSample_) / elapsed;
  lastSampleTime_ = now;
  updatesSinceSample_ = 0;
}

} // namespace Engine
