// The control base: place, appearance, depth, clock and draw records; see Control.h.
#include "engine/ui/Control.h"

#include <algorithm>
#include <cmath>

#include "engine/core/FromString.h"
#include "engine/core/String.h"
#include "engine/platform/Animation.h"
#include "engine/platform/Logic.h"
#include "engine/platform/Mesh.h"
#include "engine/platform/Timer.h"
#include "engine/ui/Pyro.h"

namespace Engine {
namespace {

// Tells whether the value changed, so the setters can OR the result into dirty_: storing an equal
// value then cannot clear a rebuild that is already pending.
template <class T>
bool store(T& field, const T& value) {
  if (field == value) return false;
  field = value;
  return true;
}

bool sameColor(const cColor& a, const cColor& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// The controls below view, looking through plain views: a plain view in the
// tree (a panel, a unit's effects view) is not moved or re-depthed itself, but
// its own control descendants are.
template <class Action>
void forChildControls(const cView& view, const Action& action) {
  const cView::ChildList& children = view.getChildList();
  if (children.empty()) return;
  // The walk runs over a copy, as an action may re-parent views. It sits on the
  // stack for the usual few children: every move of every control comes here.
  constexpr size_t kOnStack = 8;
  cView* onStack[kOnStack];
  std::vector<cView*> onHeap;
  cView** copy = onStack;
  if (children.size() > kOnStack) {
    onHeap.assign(children.begin(), children.end());
    copy = onHeap.data();
  } else {
    std::copy(children.begin(), children.end(), onStack);
  }
  const size_t count = children.size();
  for (size_t i = 0; i < count; ++i) {
    if (copy[i]->isControl())
      action(static_cast<cControl&>(*copy[i]));
    else
      forChildControls(*copy[i], action);
  }
}

// The fade scales the alpha alone; red, green and blue pass through unchanged.
host::gfx::ColorValue materialColor(const cColor& color, float fadeAlpha) {
  host::gfx::ColorValue value;
  value.r = color.r;
  value.g = color.g;
  value.b = color.b;
  value.a = color.a * fadeAlpha;
  return value;
}

cMatrix diagonal(float a, float b, float c) {
  cMatrix m = cMatrix::identity();
  m.m[0][0] = a;
  m.m[1][1] = b;
  m.m[2][2] = c;
  return m;
}

} // namespace

uint32_t cControl::packColor(float r, float g, float b, float a) {
  return Engine::packColor(cColor(r, g, b, a));
}

// forChildControls tests this flag before its static_cast to cControl, so it has to be true for as
// long as the object really is a control.
cControl::cControl(cView* parent) : cView(parent) {
  alpha_ = 1.0f;
  control_ = true;
}

cControl::cControl(const cControl& other)
    : cView(other),
      cPictureContent(other),
      angle_(other.angle_),
      position_(other.position_),
      size_(other.size_),
      tile_(other.tile_),
      renderType_(other.renderType_),
      animTime_(other.animTime_),
      userValue_(other.userValue_),
      inverceX_(other.inverceX_),
      inverceY_(other.inverceY_),
      doubleAnimRender_(other.doubleAnimRender_),
      multiSpritesFlag_(other.multiSpritesFlag_),
      lightingEnable_(other.lightingEnable_),
      scale_(other.scale_),
      yaw_(other.yaw_),
      pitch_(other.pitch_),
      lightTable_(other.lightTable_),
      ambientColor_(other.ambientColor_),
      specularColor_(other.specularColor_),
      emissiveColor_(other.emissiveColor_),
      power_(other.power_),
      color_(other.color_),
      animBlendTime_(other.animBlendTime_),
      isAniblend_(other.isAniblend_),
      deep_(other.deep_) {
  // The body runs once the depth and the other fields are set. The effects are copied without a
  // depth shift, because this control has taken over the other's depth as well.
  control_ = true;
  copyPyroEffects(other);
}

cControl& cControl::operator=(const cControl& other) {
  if (this == &other) return *this;
  assign(other);
  angle_ = other.angle_;
  // Of the colour just the alpha is copied here, not red, green and blue.
  color_.a = other.color_.a;
  position_ = other.position_;
  size_ = other.size_;
  renderType_ = other.renderType_;
  animTime_ = other.animTime_;
  inverceX_ = other.inverceX_;
  inverceY_ = other.inverceY_;
  pitch_ = other.pitch_;
  yaw_ = other.yaw_;
  scale_ = other.scale_;
  lightingEnable_ = other.lightingEnable_;
  lightTable_ = other.lightTable_;
  ambientColor_ = other.ambientColor_;
  specularColor_ = other.specularColor_;
  emissiveColor_ = other.emissiveColor_;
  power_ = other.power_;
  // With its own depth kept, the control shifts the copied effects by the difference, so they stay
  // as far from it as they were from the source. Source at 5 with an effect at 6, this control at
  // 10: the shift is 5 and the copy lands at 11.
  if (keepDepthOnAssign_) {
    copyPyroEffects(other, deep_ - other.deep_);
  } else {
    // The depth is set before the effects are copied. The copies become children of this control,
    // and a later setDeep would shift them a second time.
    setDeep(other.deep_);
    copyPyroEffects(other);
  }
  dirty_ = true;
  return *this;
}

// The draw set finds its members by depth and address, so the control has to leave it while deep_
// still exists. Clearing pyroEffects_ drops pointers and deletes nothing. After this body just the
// cView part is left, so control_ is reset to keep tree walks from casting it to a control.
cControl::~cControl() {
  onHidden();
  getDrawSet().erase(this);
  pyroEffects_.clear();
  control_ = false;
}

// --- hooks -----------------------------------------------------------------

void cControl::onShown() {
  getDrawSet().insert(this);
  cView::onShown();
}

void cControl::onHidden() {
  getDrawSet().erase(this);
  cView::onHidden();
}

// The fade alpha is baked into the corner colours and materials, so a change of it means the
// records must be built again.
void cControl::onAlphaChanged() {
  dirty_ = true;
  cView::onAlphaChanged();
}

// Counts the blend time down to 0 and writes the remaining share into the mesh record: with a
// blend time of 0.4 s and 0.1 s left, the blend is 0.25. The record is written directly, so no
// rebuild is needed for it.
void cControl::update() {
  if (!isAniblend_) return;
  if (animBlend_ > 0.0f) {
    animBlend_ -= scaledFrameTime();
    if (animBlend_ < 0.0f) animBlend_ = 0.0f;
  }
  meshRecord_.blend = animBlendTime_ > 0.0f ? animBlend_ / animBlendTime_ : 0.0f;
}

// --- loading ---------------------------------------------------------------

void cControl::loadXML(const XmlNodePtr& node) {
  cView::loadXML(node);

  float deep = 0.0f;
  fromString(deep, node->getAttribute(L"deep"));
  // Goes through setDeep rather than into the field, so that child controls and the draw set
  // follow the new depth.
  setDeep(deep);

  fromString(position_, node->getAttribute(L"position"));
  const std::wstring& relpos = node->getAttribute(L"relpos");
  // A relative position replaces the one read above. It is worked out once, from where the parent
  // is now, so the parent's position must be loaded first: parent at (100, 50) and offset (10, -5)
  // give (110, 45). The field is written directly, so no child is moved and movedSignal does not
  // fire.
  if (getParent() != nullptr && !relpos.empty()) {
    cVector2 offset;
    fromString(offset, relpos);
    // A parent that is not a control has no position: the offset counts from (0, 0).
    const auto* parentControl = dynamic_cast<const cControl*>(getParent());
    position_ = (parentControl != nullptr ? parentControl->position_ : cVector2()) + offset;
  }

  fromString(size_, node->getAttribute(L"size"));
  fromString(angle_, node->getAttribute(L"angle"));
  fromString(tile_, node->getAttribute(L"tile"));
  fromString(color_, node->getAttribute(L"color"));
  fromString(color_.a, node->getAttribute(L"alpha"));
  unsigned long renderType = renderType_;
  fromString(renderType, node->getAttribute(L"RenderType"));
  renderType_ = static_cast<uint32_t>(renderType);
  // Runs after "RenderType" is read, so the tile bit is added to whatever that attribute gave.
  // Both tile sides must be positive.
  if (tile_.x > 0.0f && tile_.y > 0.0f) renderType_ |= RT_TILE;

  fromString(inverceX_, node->getAttribute(L"InverceX"));
  fromString(inverceY_, node->getAttribute(L"InverceY"));
  fromString(doubleAnimRender_, node->getAttribute(L"DoubleAnimRender"));
  fromString(multiSpritesFlag_, node->getAttribute(L"MultiSprites"));

  const std::wstring& pitch = node->getAttribute(L"pitch");
  if (!pitch.empty()) {
    // The layout gives degrees while the field holds radians, so the current value is converted,
    // offered as the default and converted back: 90 is stored as about 1.571.
    float degrees = pitch_ / DEGREES_TO_RADIANS;
    fromString(degrees, pitch);
    pitch_ = degrees * DEGREES_TO_RADIANS;
  }
  const std::wstring& yaw = node->getAttribute(L"yaw");
  if (!yaw.empty()) {
    float degrees = yaw_ / DEGREES_TO_RADIANS;
    fromString(degrees, yaw);
    yaw_ = degrees * DEGREES_TO_RADIANS;
  }

  FloatTriple scale = {scale_[0], scale_[1], scale_[2]};
  fromString(scale, node->getAttribute(L"scale"));
  scale_ = {scale[0], scale[1], scale[2]};
  fromString(lightingEnable_, node->getAttribute(L"LightingEnable"));
  fromString(lightTable_, node->getAttribute(L"LightTable"));
  fromString(ambientColor_, node->getAttribute(L"AmbientColor"));
  fromString(specularColor_, node->getAttribute(L"SpecularColor"));
  fromString(emissiveColor_, node->getAttribute(L"EmissiveColor"));
  fromString(power_, node->getAttribute(L"Power"));
  fromString(animBlendTime_, node->getAttribute(L"AnimBlendTime"));
  fromString(isAniblend_, node->getAttribute(L"IsAniblend"));

  // Loaded before the size check below, which depends on the first frame and the frame count.
  cPictureContent::loadXML(node);

  const TextureFramePtr first = getFrame(0);
  cFrameSource* source = cFrameSource::get();
  // A size of exactly (1, 1) counts as not chosen, even when the layout spells it out: a
  // single-frame picture then takes the size of its frame. Edges at 10 and 41 give 41 - 10 + 1 =
  // 32.
  if (first && source != nullptr && size_ == cVector2(1.0f, 1.0f) && framesCount_ == 1) {
    const cFrameGeometry frame = source->getGeometry(*first);
    size_ = cVector2(std::trunc(frame.right - frame.left + 1.0f), std::trunc(frame.bottom - frame.top + 1.0f));
  }

  XmlNodePtr effects;
  if (node->getChild(L"PyroEffects", effects)) {
    XmlNodeList elements;
    effects->getChildren(elements);
    for (const XmlNodePtr& element : elements) {
      pyroEffects_.push_back(cPyro::createPlaying(this, element));
    }
  }

  dirty_ = true;
}

// --- setters ---------------------------------------------------------------

void cControl::setAngle(float degrees) { dirty_ |= store(angle_, degrees); }
void cControl::setAlpha(float alpha) { dirty_ |= store(color_.a, alpha); }
void cControl::setSize(const cVector2& size) { dirty_ |= store(size_, size); }
// The time is stored as given, even outside the animation; rebuild brings it into range.
void cControl::setAnimTime(float seconds) { dirty_ |= store(animTime_, seconds); }
void cControl::setTile(const cVector2& tile) { dirty_ |= store(tile_, tile); }
void cControl::setInverceX(bool inverce) { dirty_ |= store(inverceX_, inverce); }
void cControl::setInverceY(bool inverce) { dirty_ |= store(inverceY_, inverce); }
void cControl::setDoubleAnimRender(bool on) { dirty_ |= store(doubleAnimRender_, on); }
void cControl::setMultiSprites(bool on) { dirty_ |= store(multiSpritesFlag_, on); }
void cControl::setScale(const Scale& scale) { dirty_ |= store(scale_, scale); }
void cControl::setYaw(float radians) { dirty_ |= store(yaw_, radians); }
void cControl::setPitch(float radians) { dirty_ |= store(pitch_, radians); }
void cControl::setLightingEnable(bool on) { dirty_ |= store(lightingEnable_, on); }
void cControl::setLightTable(int32_t table) { dirty_ |= store(lightTable_, table); }
void cControl::setPower(float power) { dirty_ |= store(power_, power); }

void cControl::setColor(const cColor& color) {
  if (sameColor(color_, color)) return;
  color_ = color;
  dirty_ = true;
}

void cControl::setAmbientColor(const cColor& color) {
  if (sameColor(ambientColor_, color)) return;
  ambientColor_ = color;
  dirty_ = true;
}

void cControl::setSpecularColor(const cColor& color) {
  if (sameColor(specularColor_, color)) return;
  specularColor_ = color;
  dirty_ = true;
}

void cControl::setEmissiveColor(const cColor& color) {
  if (sameColor(emissiveColor_, color)) return;
  emissiveColor_ = color;
  dirty_ = true;
}

void cControl::addAnimTime(float seconds) {
  animTime_ += seconds;
  dirty_ = true;
}

// Without now the records are refreshed when one of the getters next asks for them.
void cControl::invalidate(bool now) {
  dirty_ = true;
  if (now) rebuild();
}

// --- place and depth -------------------------------------------------------

void cControl::setPosition(const cVector2& position) {
  const cVector2 offset = position - position_;
  forChildControls(*this, [&](cControl& child) { child.moveBy(offset); });
  position_ = position;
  movedSignal(this);
  dirty_ = true;
}

// Child controls keep their distance in depth: going from 5 to 8 takes a child at 6 to 9. The
// delta has to be computed before deep_ is overwritten.
void cControl::setDeep(float deep) {
  const float delta = deep - deep_;
  forChildControls(*this, [&](cControl& child) {
    child.setDeep(child.deep_ + delta);
    child.dirty_ = true;
  });
  dirty_ = true;
  // The same depth keeps a visible control's place in the draw set (ordered
  // by depth, then address): placing a unit sets its depth on every move.
  if (deep == deep_ && isVisible()) return;
  // The draw set is ordered by depth: a member must leave it before its depth
  // changes, also when it is hidden but not yet dropped by the draw walk.
  // The node is moved, not freed and allocated again.
  cDrawSet& drawSet = getDrawSet();
  cDrawSet::node_type node = drawSet.extract(this);
  deep_ = deep;
  // The node is empty when the control was not in the set, and then nothing is inserted; such a
  // control enters through onShown. A hidden control's node is not put back, which removes it from
  // the set.
  if (node && isVisible()) drawSet.insert(std::move(node));
}

// Turns the point back by the control's angle, the inverse of the turn in placeCorners, and tests
// it against the unturned rectangle. For a 100 by 20 control at (0, 0) turned by 90 degrees, the
// point (0, 40) becomes (-40, 0) and hits. Points on the edge count as inside.
bool cControl::hitTest(const cVector2& point) const {
  cVector2 d = point - position_;
  if (angle_ != 0.0f) {
    const float a = angle_ * DEGREES_TO_RADIANS;
    const float c = std::cos(a);
    const float s = std::sin(a);
    d = cVector2(d.x * c - d.y * s, d.x * s + d.y * c);
  }
  const float halfW = size_.x / 2.0f;
  const float halfH = size_.y / 2.0f;
  return -halfW <= d.x && d.x <= halfW && -halfH <= d.y && d.y <= halfH;
}

// --- mesh blend ------------------------------------------------------------

void cControl::setMesh(const MeshPtr& mesh) {
  // The saved pose belongs to the old mesh's bones, so a blend in progress is cancelled when the
  // mesh changes.
  if (mesh != mesh_) {
    animBlend_ = 0.0f;
    meshRecord_.blend = 0.0f;
  }
  cPictureContent::setMesh(mesh);
}

void cControl::setAnimation(const AnimationPtr& animation) {
  // Blending needs an outgoing animation and a mesh in the record. The record gets its mesh in
  // rebuild, so a mesh that was set but not yet built switches without a blend.
  if (!isAniblend_ || !animation_ || !meshRecord_.mesh) {
    cPictureContent::setAnimation(animation);
    meshRecord_.blend = 0.0f;
    return;
  }
  if (isVisible()) {
    const std::vector<cMatrix>* bones = meshRecord_.mesh->getBindPoses();
    const size_t boneCount = bones != nullptr ? bones->size() : 0;
    // The outgoing pose fits the mesh only if there is one track per bone; otherwise the new
    // animation takes over at once. On a match the blend starts at 1 and update lowers it to 0.
    if (boneCount == animation_->getTracks().size()) {
      animBlend_ = animBlendTime_;
      meshRecord_.blend = 1.0f;
    } else {
      animBlend_ = 0.0f;
      meshRecord_.blend = 0.0f;
    }
    // Captures the pose of the outgoing animation, 0.01 past its last time, as the start of the
    // blend. This has to precede the base call below, which replaces the animation.
    animation_->getMatrices(animation_->lastTime() + 0.01f, bones);
    meshRecord_.previousPose = animation_->matrices();
  } else {
    animBlend_ = 0.0f;
    meshRecord_.blend = 0.0f;
  }
  cPictureContent::setAnimation(animation);
}

// --- clock -----------------------------------------------------------------

float cControl::normalisedAnimTime(float t) const {
  const float length = animLength_;
  // Without a positive length there is nothing to wrap into: the clock stays at 0.
  if (!(length > 0.0f)) return 0.0f;
  // A time beyond the end wraps when looping and otherwise stops at the length. With length 1, 2.5
  // becomes 0.5 or 1. A time equal to the length is left alone.
  if (t > length) t = animLoop_ ? t - std::trunc(t / length) * length : length;
  // A negative time wraps from the end when looping: with length 1, -0.3 becomes -0.3 - (0 - 1) *
  // 1 = 0.7. Without looping it becomes 0.
  if (t < 0.0f) t = animLoop_ ? t - (std::trunc(t / length) - 1.0f) * length : 0.0f;
  return t;
}

// Expects framesCount_ to be at least 1. With 8 frames over 2 s, a time of 0.75 gives frame 3. The
// clock is read as it stands, so a looping time past the end gives the last frame until rebuild
// has wrapped it.
unsigned cControl::getCurrentFrame() const {
  if (!(animLength_ > 0.0f) || !(animTime_ > 0.0f)) return 0;
  if (animTime_ >= animLength_) return framesCount_ - 1;
  const unsigned frame = static_cast<unsigned>(std::trunc(framesCount_ * animTime_ / animLength_));
  return frame < framesCount_ ? frame : framesCount_ - 1;
}

// Puts the clock at the start of the frame: frame 3 of 8 over 2 s gives 0.75. Asking for the
// current frame changes nothing, so the time already spent in it is kept. A frame past the end is
// held at the animation's length.
void cControl::setFrame(unsigned frame) {
  if (frame == getCurrentFrame()) return;
  float t = static_cast<float>(frame) * animLength_ / static_cast<float>(framesCount_);
  if (t > animLength_) t = animLength_;
  if (!(t > 0.0f)) t = 0.0f;
  animTime_ = t;
  dirty_ = true;
}

// --- records ---------------------------------------------------------------

cSprite* cControl::getSprite() {
  rebuild();
  if (multiSpritesFlag_ && !multiSprites_.empty()) return &multiSprites_[0];
  return &sprite_;
}

std::vector<cSprite>& cControl::getMultiSprites() {
  rebuild();
  return multiSprites_;
}

cMeshRecord* cControl::getMeshRecord() {
  rebuild();
  return &meshRecord_;
}

void cControl::rebuild() {
  if (!dirty_) return;
  // Tested before the clock is clamped, as the overrun is gone afterwards. A length of 2 and a
  // time of 2.3 call onAnimationEnd and leave the clock at 2, which is no longer greater, so the
  // next rebuild does not repeat the call.
  if (animTime_ > animLength_ && !animLoop_) onAnimationEnd();
  animTime_ = normalisedAnimTime(animTime_);
  // A mesh takes precedence: the sprite records are then left untouched.
  if (mesh_) {
    fillMeshRecord(meshRecord_);
    dirty_ = false;
    return;
  }
  const unsigned frame = getCurrentFrame();
  if (!doubleAnimRender_) {
    if (multiSpritesFlag_)
      fillMultiSprites(multiSprites_, frame, 1.0f);
    else
      fillSpriteRecord(sprite_, frame, 1.0f);
  } else {
    // Cross-fades two neighbouring frames. A quarter into a frame the current one has weight 1 and
    // the next 0.5; at three quarters it is 0.5 and 1. Halfway both are at full weight.
    const float frameLength = animLength_ / static_cast<float>(framesCount_);
    const float inFrame = frameLength > 0.0f ? (animTime_ - frame * frameLength) / frameLength : 0.0f;
    fillSpriteRecord(sprite_, frame, std::min(2.0f * (1.0f - inFrame), 1.0f));
    unsigned next = frame + 1;
    // Past the last frame a loop continues with frame 0. A single run repeats the last frame, so
    // at its end, where the current weight is 0 and the next is 1, the picture stays visible.
    if (next >= framesCount_) next = animLoop_ ? next % framesCount_ : framesCount_ - 1;
    fillSpriteRecord(blendSprite_, next, std::min(2.0f * inFrame, 1.0f));
  }
  dirty_ = false;
}

void cControl::fillMultiSprites(std::vector<cSprite>& records, unsigned frame, float weight) {
  records.resize(1);
  fillSpriteRecord(records[0], frame, weight);
}

void cControl::fillSpriteRecord(cSprite& record, unsigned frameIndex, float weight) {
  const bool tiling = tile_.x > 0.0f && tile_.y > 0.0f;
  const float halfW = size_.x / 2.0f;
  const float halfH = size_.y / 2.0f;
  float left = -halfW, right = halfW, top = -halfH, bottom = halfH;
  float uL, vT, uR, vB;

  cFrameSource* source = cFrameSource::get();
  const TextureFramePtr first = getFrame(0);
  // Frames of an atlas description carry their own rectangles; a plain image
  // is cut into the sheet's cells.
  if (first && source != nullptr && source->getGeometry(*first).fromAtlas) {
    const cFrameGeometry f = source->getGeometry(*getFrame(frameIndex));
    const float tw = f.textureWidth, th = f.textureHeight;
    // A texture without a width or height yields coordinates of 0 instead of a division by zero.
    uL = tw > 0.0f ? f.left / tw : 0.0f;
    uR = tw > 0.0f ? f.right / tw : 0.0f;
    vT = th > 0.0f ? f.top / th : 0.0f;
    vB = th > 0.0f ? f.bottom / th : 0.0f;
    const float sx = f.sourceWidth > 0.0f ? size_.x / f.sourceWidth : 0.0f;
    const float sy = f.sourceHeight > 0.0f ? size_.y / f.sourceHeight : 0.0f;
    // The trimmed margins are scaled from source units to the control's size: a width of 200 for a
    // source of 100 with 10 trimmed on the left puts the left edge at -100 + 2 * 10 = -80.
    // Mirroring swaps the margins, so the empty border changes sides with the image.
    left = -halfW + sx * (inverceX_ ? f.trimRight : f.trimLeft);
    right = halfW - sx * (inverceX_ ? f.trimLeft : f.trimRight);
    top = -halfH + sy * (inverceY_ ? f.trimBottom : f.trimTop);
    bottom = halfH - sy * (inverceY_ ? f.trimTop : f.trimBottom);
  } else {
    // Cells are counted row by row, and the column and row counts must not be 0. In a sheet of 4
    // columns, frame 5 is row 1, column 1, with u from 0.25 to 0.5. When tiling, the span is the
    // number of repeats: a size of 256 with a tile of 64 gives 4.
    const unsigned row = frameIndex / animColumns_;
    const unsigned column = frameIndex % animColumns_;
    const float spanU = tiling ? size_.x / tile_.x : 1.0f;
    const float spanV = tiling ? size_.y / tile_.y : 1.0f;
    const float cellW = spanU / static_cast<float>(animColumns_);
    const float cellH = spanV / static_cast<float>(animRows_);
    uL = column * cellW;
    uR = uL + cellW;
    vT = row * cellH;
    vB = vT + cellH;
  }
  // Swapping the coordinates mirrors the image while the corners stay in place.
  if (inverceX_) std::swap(uL, uR);
  if (inverceY_) std::swap(vT, vB);
  record.uStart = uL;
  record.vStart = vT;
  record.uEnd = uR;
  record.vEnd = vB;

  placeCorners(record, left, top, right, bottom,
               packColor(color_.r, color_.g, color_.b, color_.a * getFadeAlpha() * weight));
}

// Turns the corners about the control's centre and then moves them to its position. At 90 degrees
// the offset (10, 0) becomes (0, -10). hitTest undoes this same turn, so the two must change
// together.
void cControl::placeCorners(cSprite& record, float left, float top, float right, float bottom,
                            uint32_t color) const {
  const float a = angle_ * DEGREES_TO_RADIANS;
  const float c = std::cos(a);
  const float s = std::sin(a);
  const float corners[4][2] = {{left, top}, {right, top}, {left, bottom}, {right, bottom}};
  for (int i = 0; i < 4; ++i) {
    const float x = corners[i][0];
    const float y = corners[i][1];
    record.corner[i].x = x * c + y * s + position_.x;
    record.corner[i].y = -x * s + y * c + position_.y;
    record.corner[i].color = color;
  }
}

void cControl::fillMeshRecord(cMeshRecord& record) {
  record.mesh = mesh_;
  record.animation = animation_;
  record.texture = getFrame(0);
  record.texture2.reset();
  // Maps the control's clock onto the animation's own length: 0.5 s of a 2 s clock is time 1 in an
  // animation of length 4.
  if (animation_)
    record.animationTime = animLength_ > 0.0f ? animation_->getLength() * animTime_ / animLength_ : 0.0f;

  const cMatrix flip = diagonal(1.0f, -1.0f, -1.0f);
  const cMatrix scale = diagonal(scale_[0], scale_[1], scale_[2]);
  static const float kYawAxis[3] = {0.0f, 1.0f, 0.0f};
  static const float kPitchAxis[3] = {1.0f, 0.0f, 0.0f};
  cMatrix yaw;
  yaw.setRotation(kYawAxis, -yaw_);
  cMatrix pitch;
  pitch.setRotation(kPitchAxis, -pitch_);
  cMatrix translate = cMatrix::identity();
  translate.m[3][0] = position_.x;
  translate.m[3][1] = position_.y;
  translate.m[3][2] = deep_;
  // The factors apply from left to right, as the translation sits in the last row: flip, scale,
  // yaw, pitch, then the move. With the translation last, position and depth are neither scaled
  // nor turned.
  record.world = flip * scale * yaw * pitch * translate;

  const float fade = getFadeAlpha();
  record.reserved = 0;
  record.lighting = lightingEnable_;
  record.lightTable = lightTable_;
  record.material.diffuse = materialColor(color_, fade);
  record.material.ambient = materialColor(ambientColor_, fade);
  record.material.specular = materialColor(specularColor_, fade);
  record.material.emissive = materialColor(emissiveColor_, fade);
  record.material.power = power_;
  record.packedColor = packColor(color_.r, color_.g, color_.b, fade * color_.a);
}

// --- effects ---------------------------------------------------------------

void cControl::copyPyroEffects(const cControl& source, float depthShift) {
  for (cControl* effect : pyroEffects_) deleteLater(effect);
  pyroEffects_.clear();
  for (cControl* effect : source.pyroEffects_) {
    const auto* pyro = dynamic_cast<const cPyro*>(effect);
    if (pyro == nullptr) continue;
    auto* copy = new cPyro(*pyro);
    if (depthShift != 0.0f) copy->setDeep(copy->deep_ + depthShift);
    copy->setParent(this);
    copy->play();
    pyroEffects_.push_back(copy);
  }
}

// The replacement takes over the old effect's slot, and null removes the slot. An effect that is
// not in the list is ignored, and nothing is deleted here.
void cControl::replacePyroEffect(cControl* effect, cControl* replacement) {
  auto found = std::find(pyroEffects_.begin(), pyroEffects_.end(), effect);
  if (found == pyroEffects_.end()) return;
  if (replacement != nullptr)
    *found = replacement;
  else
    pyroEffects_.erase(found);
}

void setAlphaBelow(cView& view, float alpha) {
  view.forEachChild(&cControl::setAlpha, alpha);
  // The recursion also passes through plain views, so controls below them are reached. It walks a
  // copy, so a change to the child list meanwhile does not disturb the loop.
  const std::vector<cView*> children(view.getChildren().begin(), view.getChildren().end());
  for (cView* child : children) setAlphaBelow(*child, alpha);
}

// A null control is treated like a missing child: it throws when an error text is given and
// otherwise returns quietly.
void loadChildControl(cView* control, const XmlNodePtr& node, const std::wstring& childName,
                      const wchar_t* error) {
  XmlNodePtr child;
  if (control != nullptr && node && node->getChild(childName.c_str(), child)) {
    control->loadXML(child);
    return;
  }
  if (error != nullptr) throw cString<std::string>(error);
}

// Without an error text a missing child gives a null pointer, which the caller has to check.
XmlNodePtr getRequiredChild(const XmlNodePtr& node, const wchar_t* childName, const wchar_t* error) {
  XmlNodePtr child;
  if (node && node->getChild(childName, child)) return child;
  if (error != nullptr) throw cString<std::string>(error);
  return XmlNodePtr();
}

} // namespace Engine
