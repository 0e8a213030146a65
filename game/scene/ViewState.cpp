// View states: parsing a state node into prototypes and answering the unit view.
#include "game/scene/ViewState.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/core/FromString.h"
#include "game/model/Direction.h"
#include "game/scene/UnitView.h"

namespace {

using Engine::cVector2;
using Engine::XmlNodePtr;

// A prototype: a parentless button loaded from node, hidden unless told not to.
ViewState::ButtonPtr makePrototype(const XmlNodePtr& node, bool hide) {
  ViewState::ButtonPtr button(new Engine::cButton(nullptr), &Engine::cView::deferredDeleter);
  button->loadXML(node);
  if (hide) button->hide();
  return button;
}

bool readFlag(const XmlNodePtr& node, const wchar_t* name) {
  bool flag = false;
  Engine::fromString(flag, node->getAttribute(name));
  return flag;
}

cVector2 readVector(const XmlNodePtr& node, const wchar_t* name) {
  cVector2 value;
  Engine::fromString(value, node->getAttribute(name));
  return value;
}

// Toward zero; a value an int cannot hold (or no number at all) counts as 0.
int truncated(float value) {
  // Converting a float outside int's range is undefined, hence the test before the cast. The
  // largest int rounds up to 2147483648 as a float, so >= is needed to reject that value. For
  // example, -3.7 gives -3 and infinity gives 0.
  if (!std::isfinite(value) || value <= static_cast<float>(std::numeric_limits<int>::min()) ||
      value >= static_cast<float>(std::numeric_limits<int>::max())) {
    return 0;
  }
  return static_cast<int>(value);
}

} // namespace

void ViewState::setNode(const XmlNodePtr& node, bool parseNow) {
  node_ = node;
  // The node is dropped only after loadXML returns true. If a loader throws, node_ stays and the
  // next query parses again.
  if (parseNow && loadXML(node)) node_.reset();
}

void ViewState::parseIfWaiting() {
  // A "ById" state keeps its node, so each query passes here again; that only rereads a few
  // attributes and builds nothing.
  if (node_ && loadXML(node_)) node_.reset();
}

// Chooses the kind of state by the first test that fits: no children (or particle effects) makes a
// single control, then "ById", "ByAngles", a first angle for directions, and otherwise a group.
bool ViewState::loadXML(const XmlNodePtr& node) {
  Engine::XmlNodeList children;
  XmlNodePtr effects;
  // Particle effects belong to the button made from the node itself.
  if (!node->getChild(L"PyroEffects", effects)) node->getChildren(children);
  Engine::fromString(soundId, node->getAttribute(L"sound_id"));
  if (children.empty()) return loadSingle(node);

  Engine::fromString(byId_, node->getAttribute(L"ById"));
  Engine::fromString(deepOffset_, node->getAttribute(L"deep_offset"));
  if (byId_) {
    Engine::fromString(playBack_, node->getAttribute(L"PlayBack"));
    // False keeps node_ alive, which getById needs to build its alternatives later.
    return false;
  }
  // -1 stands for an attribute that was not given, so a node that writes -1 itself is loaded as a
  // group too.
  float firstStateAngle = -1.0f;
  Engine::fromString(firstStateAngle, node->getAttribute(L"FirstStateAngle"));
  Engine::fromString(byAngles_, node->getAttribute(L"ByAngles"));
  Engine::fromString(posOffset_, node->getAttribute(L"posoffset"));
  if (byAngles_) return loadByAngles(node, children);
  if (firstStateAngle != -1.0f) return loadDirections(node, children);
  return loadGroup(node, children);
}

bool ViewState::loadSingle(const XmlNodePtr& node) {
  controls_[0] = makePrototype(node, true);
  Engine::fromString(posOffset_, node->getAttribute(L"posoffset"));
  Engine::fromString(deepOffset_, node->getAttribute(L"deep_offset"));
  Engine::fromString(startFrame_, node->getAttribute(L"start_frame"));
  cVector2 cycles;
  Engine::fromString(cycles, node->getAttribute(L"Cycles"));
  // The two cycle bounds are read as one vector and cut to whole numbers, so 2.9 becomes 2.
  cyclesMin = truncated(cycles.x);
  cyclesMax = truncated(cycles.y);
  return true;
}

bool ViewState::loadByAngles(const XmlNodePtr& node, const Engine::XmlNodeList& children) {
  Engine::fromString(startFrame_, node->getAttribute(L"start_frame"));
  Engine::fromString(deepOffset_, node->getAttribute(L"deep_offset"));
  for (const XmlNodePtr& child : children) {
    int angle = 0;
    Engine::fromString(angle, child->getAttribute(L"Angle"));
    if (readFlag(child, L"Complex")) {
      Ptr state(new ViewState());
      // Parsed at once and without setting node_, because applyAngleComplex and detachViews read
      // the sub-state's fields directly and would not trigger a waiting parse.
      state->loadXML(child);
      state->angle_ = angle;
      state->angleChild_ = true;
      subStates_.emplace(child->getAttribute(L"Name"), state);
    } else if (controls_.count(angle) == 0) {
      // The first plain child with a given angle wins; later ones are skipped together with their
      // offset.
      controls_[angle] = makePrototype(child, true);
      posOffsets_[angle] = readVector(child, L"posoffset");
    }
  }
  return true;
}

// Children are laid out from the first angle downwards in equal steps. Five "Simmetric" children
// give 2 * 5 - 2 = 8 directions of 45 degrees: starting at 90 they cover 90, 45, 0, -45 and -90,
// and the other three are mirrored copies.
bool ViewState::loadDirections(const XmlNodePtr& node, const Engine::XmlNodeList& children) {
  float angle = -1.0f;
  Engine::fromString(angle, node->getAttribute(L"FirstStateAngle"));
  const bool simmetric = readFlag(node, L"Simmetric");
  const int n = static_cast<int>(children.size());
  // One child drawn "Simmetric" would give no directions at all: it serves every angle.
  const int count = std::max(1, simmetric ? 2 * n - 2 : n);
  const float step = 360.0f / static_cast<float>(count);
  for (const XmlNodePtr& child : children) {
    const int direction = angleToDirection(angle, count);
    controls_[direction] = makePrototype(child, true);
    posOffsets_[direction] = readVector(child, L"posoffset");
    angle -= step;
    // Wraps the angle to stay above -180: -135 less 45 gives -180, which becomes 180.
    if (angle <= -180.0f) angle += 360.0f;
  }
  if (!simmetric) return true;
  // Direction i mirrors count - i, so with 8 directions 1 pairs with 7 and 3 with 5. Direction 0
  // is left out because its partner would be 8, which is no direction.
  for (int i = 1; i < count; ++i) {
    const int source = count - i;
    const auto found = controls_.find(source);
    // A gap whose mirror image is missing too stays empty.
    if (controls_.count(i) != 0 || found == controls_.end()) continue;
    ButtonPtr copy(new Engine::cButton(*found->second), &Engine::cView::deferredDeleter);
    copy->setInverceX(true);
    copy->hide();
    controls_[i] = copy;
    const cVector2 offset = posOffsets_[source];
    // The picture is flipped along x, so its offset must be too: (12, -5) becomes (-12, -5).
    posOffsets_[i] = cVector2(-offset.x, offset.y);
  }
  return true;
}

// A "Complex" node becomes one look with numbered parts that are shown together; any other node
// becomes a set of sub-states, from which getSubState picks one.
bool ViewState::loadGroup(const XmlNodePtr& node, const Engine::XmlNodeList& children) {
  Engine::fromString(rotate_, node->getAttribute(L"Rotate"));
  Engine::fromString(playCycles_, node->getAttribute(L"PlayCycles"));
  Engine::fromString(deepOffset_, node->getAttribute(L"deep_offset"));
  Engine::fromString(complex_, node->getAttribute(L"Complex"));
  if (complex_) {
    complexControl_ = makePrototype(node, true);
    Engine::fromString(posOffset_, node->getAttribute(L"posoffset"));
    Engine::fromString(deepOffset_, node->getAttribute(L"deep_offset"));
    Engine::fromString(startFrame_, node->getAttribute(L"start_frame"));
    int part = 0;
    for (const XmlNodePtr& child : children) {
      // Parts are numbered in child order, and the same number keys controls_, posOffsets_ and
      // deepOffsets_; applyComplex relies on the three agreeing.
      controls_[part] = makePrototype(child, true);
      posOffsets_[part] = readVector(child, L"posoffset");
      float deep = 0.0f;
      Engine::fromString(deep, child->getAttribute(L"deep_offset"));
      deepOffsets_[part] = deep;
      ++part;
    }
    return true;
  }
  for (const XmlNodePtr& child : children) {
    const std::wstring& name = child->getAttribute(L"Name");
    // Nameless children are accepted only in a "Rotate" group. They share the empty key, so
    // emplace keeps just the first of them.
    if (name.empty() && !rotate_) continue;
    // Remembers the first non-empty name as the fallback of getSubState.
    if (firstName_.empty()) firstName_ = name;
    Ptr state(new ViewState());
    // The child waits unparsed until it is queried itself, so loading a group builds no buttons.
    state->setNode(child, false);
    subStates_.emplace(name, state);
  }
  return true;
}

ViewState::ButtonPtr ViewState::getControl(int index) {
  parseIfWaiting();
  if (controls_.size() == 1) return controls_.begin()->second;
  const auto found = controls_.find(index);
  return found != controls_.end() ? found->second : ButtonPtr();
}

cVector2 ViewState::getControlOffset(int index) {
  parseIfWaiting();
  // A lone prototype takes the node's own offset, even when it was made from a child with an
  // offset of its own.
  if (controls_.size() == 1) return posOffset_;
  const auto found = posOffsets_.find(index);
  return found != posOffsets_.end() ? found->second : cVector2();
}

bool ViewState::keyForAngle(float angle, int& key) const {
  if (controls_.empty()) return false;
  if (!byAngles_) {
    // The number of prototypes serves as the number of directions, which matches loadDirections
    // when every direction was filled: five mirrored children end up as 8 prototypes.
    key = angleToDirection(angle, static_cast<int>(controls_.size()));
    return true;
  }
  // Held as long long so that the difference of two far-apart ints cannot overflow. With keys 0,
  // 90 and 180, an angle of 45.8 is cut to 45 and picks 0 on the tie, while 350 picks 180, as
  // distances do not wrap.
  const long long wanted = truncated(angle);
  long long best = -1;
  for (const auto& entry : controls_) {
    const long long difference = std::llabs(entry.first - wanted);
    // Keys ascend, so a tie keeps the smaller key.
    if (best < 0 || difference < best) {
      best = difference;
      key = entry.first;
    }
  }
  return true;
}

ViewState::ButtonPtr ViewState::getControlForAngle(float angle) {
  parseIfWaiting();
  if (controls_.size() == 1) return controls_.begin()->second;
  int key = 0;
  if (!keyForAngle(angle, key)) return ButtonPtr();
  if (!byAngles_) return getControl(key);
  // at cannot throw here, since keyForAngle took the key from controls_ itself; a direction key
  // has no such guarantee and goes through getControl.
  return controls_.at(key);
}

// Makes the same choice as getControlForAngle, step by step; change both together or a picture
// gets another one's offset.
cVector2 ViewState::getOffsetForAngle(float angle) {
  parseIfWaiting();
  if (controls_.size() == 1) return posOffset_;
  int key = 0;
  if (!keyForAngle(angle, key)) return cVector2();
  if (!byAngles_) return getControlOffset(key);
  const auto found = posOffsets_.find(key);
  return found != posOffsets_.end() ? found->second : cVector2();
}

ViewState::Ptr ViewState::getSubState(const std::wstring& name) {
  parseIfWaiting();
  // shared_from_this needs the state to be owned by a shared_ptr already, so create states through
  // Ptr and not on the stack.
  if (subStates_.empty()) return shared_from_this();
  auto found = subStates_.find(name);
  // Only loadGroup sets firstName_. In a "ByAngles" state it stays empty, so the fallback finds
  // just a sub-state stored without a name.
  if (found == subStates_.end()) found = subStates_.find(firstName_);
  return found != subStates_.end() ? found->second : Ptr();
}

bool ViewState::isComplex() {
  // Before parsing, the flag still has its default of false, so reading it directly would misjudge
  // a waiting state.
  parseIfWaiting();
  return complex_;
}

bool ViewState::isRotate() {
  parseIfWaiting();
  return rotate_;
}

bool ViewState::isPlayCycles() {
  parseIfWaiting();
  return playCycles_;
}

const ViewState::SubStates& ViewState::getSubStates() {
  parseIfWaiting();
  return subStates_;
}

// Searches node_ without parsing it. Once a state of another kind has dropped its node, every id
// that was not built before ends in the throw.
ViewState::ButtonPtr ViewState::getById(const std::wstring& id) {
  const auto kept = byIdControls_.find(id);
  if (kept != byIdControls_.end()) return kept->second;
  if (node_) {
    Engine::XmlNodeList children;
    node_->getChildren(children);
    for (const XmlNodePtr& child : children) {
      if (child->getAttribute(L"Id") != id) continue;
      ButtonPtr control = makePrototype(child, false);
      byIdControls_[id] = control;
      return control;
    }
  }
  // This is a plain std::wstring, so a handler for std::exception does not catch it.
  throw std::wstring(L"ViewState::getById(): undefined state id: ") + id;
}

void ViewState::applyComplex(cUnitView& view) {
  // Nothing is parsed here: on a waiting state complexControl_ is still empty and the call does
  // nothing, so query the state first, for example with isComplex.
  if (!complexControl_) return;
  view.hideStateChildren();
  view.copyLook(*complexControl_);
  view.setPosition(cVector2());
  view.setDeep(0.0f);
  for (const auto& part : controls_) {
    part.second->setPosition(posOffsets_[part.first]);
    part.second->setDeep(deepOffsets_[part.first]);
    part.second->show();
    // The view gets a raw pointer while controls_ keeps ownership; detachViews later takes the
    // parent away again.
    view.carryPart(part.second.get());
  }
}

ViewState::ButtonPtr ViewState::angleLook() const {
  if (complexControl_) return complexControl_;
  if (!complex_ && controls_.size() == 1) return controls_.begin()->second;
  return ButtonPtr();
}

bool ViewState::applyAngleComplex(int angle, cUnitView& view) {
  // Read before copyLook and set again after it, so the view keeps its place and depth whatever
  // the copy brings along.
  const cVector2 position = view.getPosition();
  const float deep = view.getDeep();
  for (const auto& entry : getSubStates()) {
    const ViewState& state = *entry.second;
    if (!state.angleChild_ || state.angle_ != angle) continue;
    const ButtonPtr look = state.angleLook();
    // A child without a usable look does not end the search; another one with the same angle may
    // still serve.
    if (!look) continue;
    view.copyLook(*look);
    view.setPosition(position);
    view.setDeep(deep);
    if (state.complex_) {
      for (const auto& part : state.controls_) {
        const auto offset = state.posOffsets_.find(part.first);
        const auto partDeep = state.deepOffsets_.find(part.first);
        // Part offsets count from the view's place here, not from (0, 0) as in applyComplex: a
        // view at (100, 50) and an offset of (4, -6) put the part at (104, 44).
        part.second->setPosition(position + (offset != state.posOffsets_.end() ? offset->second : cVector2()));
        part.second->setDeep(deep + (partDeep != state.deepOffsets_.end() ? partDeep->second : 0.0f));
        part.second->show();
        view.carryPart(part.second.get());
      }
    }
    return true;
  }
  return false;
}

void ViewState::detachViews() {
  // Works on what has been built so far and parses nothing, so a state still waiting is left
  // alone.
  if (complex_) {
    for (const auto& part : controls_) {
      part.second->setParent(nullptr);
      part.second->hide();
    }
  }
  for (const auto& entry : subStates_) {
    for (const auto& control : entry.second->controls_) {
      control.second->hide();
      control.second->setParent(nullptr);
    }
  }
}

void ViewState::hideViews() {
  for (const auto& control : controls_) control.second->hide();
  for (const auto& control : byIdControls_) control.second->hide();
}

// A parsed state has no node to load from again, so afterwards getControl finds nothing and
// getSubState returns the state itself.
void ViewState::release() {
  controls_.clear();
  byIdControls_.clear();
  complexControl_.reset();
  // Other holders may keep a sub-state alive, so each one drops its prototypes before the map
  // forgets it.
  for (const auto& entry : subStates_) entry.second->release();
  subStates_.clear();
}
