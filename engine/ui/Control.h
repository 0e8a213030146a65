#pragma once
// Engine::cControl: the base of every view that draws. Adds to the view a place
// on the 800 x 600 virtual screen (centre, size, angle in degrees), an
// appearance (colour and alpha, mirroring, tiling, render type), a drawing depth,
// a content (frames or a mesh) with its animation clock, mesh settings, and the
// draw records the renderer asks for. Appearance setters only mark the control
// dirty; records are rebuilt when asked for. Shown controls are in the draw set.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/ui/MeshRecord.h"
#include "engine/ui/PictureContent.h"
#include "engine/ui/RenderType.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/View.h"

namespace Engine {

// Degrees to radians as the toolkit turns control angles (a float constant).
constexpr float DEGREES_TO_RADIANS = 0.0174533f;

class cControl : public cView, public cPictureContent {
public:
  using MovedSignal = boost::signals2::signal<void(cControl*)>;
  using Scale = std::array<float, 3>;

  // Fired by setPosition after the move (descendants' before their ancestor's);
  // made when a slot first connects.
  cLazySignal<void(cControl*)> movedSignal;

  // Hidden and disabled, dirty, fade alpha 1.
  explicit cControl(cView* parent = nullptr);
  // A clone of a prototype: appearance, place, clock, mesh settings and depth
  // copied (the copy is not in the draw set until shown); fresh records.
  cControl(const cControl& other);
  // Takes the other's content and most of its appearance; keeps tile, colour
  // (not alpha), double-frame and multi-sprite flags, blend settings and user
  // value. The position is stored without moving children; depth through setDeep
  // (see setKeepDepthOnAssign).
  cControl& operator=(const cControl& other);
  // Leaves the draw set (running onHidden first).
  ~cControl() override;

  int getKind() const override { return KIND_CONTROL; }
  // Runs the mesh animation blend down.
  void update() override;
  // The view's attributes, then "deep", "position", "relpos", "size", "angle",
  // "tile", "color", "alpha", "RenderType", mirroring and frame flags, mesh
  // settings, and the content; a single frame with size 1 x 1 sizes the control
  // to the frame's rectangle plus one pixel.
  void loadXML(const XmlNodePtr& node) override;
  // Joins the draw set, then the view's hook.
  void onShown() override;
  // Leaves the draw set, then the view's hook.
  void onHidden() override;
  void onAlphaChanged() override;

  // Mesh changes reset the blend; an animation change starts one when blending is on.
  void setMesh(const MeshPtr& mesh) override;
  void setAnimation(const AnimationPtr& animation) override;

  // Appearance. Setters store a different value and mark the control dirty.
  const float& getAngle() const { return angle_; }
  virtual void setAngle(float degrees);
  const float& getAlpha() const { return color_.a; }
  virtual void setAlpha(float alpha);
  const cVector2& getSize() const { return size_; }
  virtual void setSize(const cVector2& size);
  const float& getAnimTime() const { return animTime_; }
  virtual void setAnimTime(float seconds);
  const cVector2& getTile() const { return tile_; }
  virtual void setTile(const cVector2& tile);
  const bool& isInverceX() const { return inverceX_; }
  virtual void setInverceX(bool inverce);
  const bool& isInverceY() const { return inverceY_; }
  virtual void setInverceY(bool inverce);
  const bool& isDoubleAnimRender() const { return doubleAnimRender_; }
  virtual void setDoubleAnimRender(bool on);
  const bool& isMultiSprites() const { return multiSpritesFlag_; }
  virtual void setMultiSprites(bool on);
  const cColor& getColor() const { return color_; }
  virtual void setColor(const cColor& color);
  const Scale& getScale() const { return scale_; }
  virtual void setScale(const Scale& scale);
  const float& getYaw() const { return yaw_; }  // radians
  virtual void setYaw(float radians);
  const float& getPitch() const { return pitch_; }  // radians
  virtual void setPitch(float radians);
  const bool& isLightingEnable() const { return lightingEnable_; }
  virtual void setLightingEnable(bool on);
  const int32_t& getLightTable() const { return lightTable_; }
  virtual void setLightTable(int32_t table);
  const cColor& getAmbientColor() const { return ambientColor_; }
  virtual void setAmbientColor(const cColor& color);
  const cColor& getSpecularColor() const { return specularColor_; }
  virtual void setSpecularColor(const cColor& color);
  const cColor& getEmissiveColor() const { return emissiveColor_; }
  virtual void setEmissiveColor(const cColor& color);
  const float& getPower() const { return power_; }
  virtual void setPower(float power);
  // Mesh animation blend: stored, not dirty.
  const bool& isAniblend() const { return isAniblend_; }
  virtual void setAniblend(bool on) { isAniblend_ = on; }
  const float& getAnimBlend() const { return animBlend_; }
  virtual void setAnimBlend(float seconds) { animBlend_ = seconds; }
  const float& getAnimBlendTime() const { return animBlendTime_; }
  virtual void setAnimBlendTime(float seconds) { animBlendTime_ = seconds; }

  // Moves the control and its whole subtree of controls by the same offset.
  virtual void setPosition(const cVector2& position);
  void setPosition(float x, float y) { setPosition(cVector2(x, y)); }
  void moveBy(const cVector2& offset) { setPosition(position_ + offset); }
  const cVector2& getPosition() const { return position_; }

  // eRenderType bits handed to the renderer unchanged; read at every draw, so
  // setting them needs no rebuild.
  const uint32_t& getRenderType() const { return renderType_; }
  virtual void setRenderType(uint32_t renderType) { renderType_ = renderType; }

  // The frame the clock shows: 0 when the animation length is not positive,
  // the last frame at or after the end.
  virtual unsigned getCurrentFrame() const;
  // Moves the clock to the start of frame (clamped into the animation).
  virtual void setFrame(unsigned frame);
  void addAnimTime(float seconds);

  // Changes the depth of the whole subtree of controls by the same amount,
  // re-sorting shown controls in the draw set.
  virtual void setDeep(float deep);
  float getDeep() const override { return deep_; }

  // Whether point (virtual-screen) lies inside the turned rectangle, edges included.
  virtual bool hitTest(const cVector2& point) const;

  // Runs at a rebuild that finds a non-looping clock past the end.
  virtual void onAnimationEnd() {}

  // Sets dirty; with now, rebuilds at once.
  void invalidate(bool now = false);
  bool isDirty() const { return dirty_; }

  int32_t getUserValue() const { return userValue_; }
  void setUserValue(int32_t value) { userValue_ = value; }

  // Records, rebuilt first when dirty. getSprite: the single sprite, or the
  // first multi-sprite record when MultiSprites is set (then there is one).
  cSprite* getSprite();
  std::vector<cSprite>& getMultiSprites();
  // The second sprite of the frame cross-fade (DoubleAnimRender); up to date
  // after getSprite.
  cSprite* getBlendSprite() { return &blendSprite_; }
  cMeshRecord* getMeshRecord();

  // The fade alpha that scales this control: its tree root's view alpha.
  float getFadeAlpha() const { return getRootAlpha(); }

  // Particle-effect controls started on this control (its children).
  const std::vector<cControl*>& getPyroEffects() const { return pyroEffects_; }
  // Puts replacement in the place of effect in that list, or drops the entry
  // when replacement is null; an effect not listed changes nothing. Effects that
  // replace or delete themselves call it so the list never holds a freed one.
  void replacePyroEffect(cControl* effect, cControl* replacement);

  // Packs a colour as D3DX does: components clamped to 0..1, x 255 + 0.5
  // truncated, alpha red green blue from the high byte.
  static uint32_t packColor(float r, float g, float b, float a);

protected:
  // Rebuilds the records when dirty and clears dirty.
  virtual void rebuild();
  virtual void fillSpriteRecord(cSprite& record, unsigned frame, float weight);
  virtual void fillMultiSprites(std::vector<cSprite>& records, unsigned frame, float weight);
  virtual void fillMeshRecord(cMeshRecord& record);
  // animTime wrapped (looping) or clamped into the animation's length.
  float normalisedAnimTime(float time) const;
  // Queues the own effects for deletion and takes copies of source's, each at
  // its own depth plus depthShift.
  void copyPyroEffects(const cControl& source, float depthShift = 0.0f);
  // While set, an assignment keeps this control's depth (its children's too)
  // and puts the copied effects where a change to the other's depth and back
  // would: a look copied into a placed control then leaves the draw set and
  // comes back not at all, where it would twice.
  void setKeepDepthOnAssign(bool keep) { keepDepthOnAssign_ = keep; }
  // Sets record's corners (top-left, top-right, bottom-left, bottom-right) from a
  // rectangle given relative to the control's position, turned by the control's
  // angle about that position and placed at it; every corner gets color.
  void placeCorners(cSprite& record, float left, float top, float right, float bottom, uint32_t color) const;

  float angle_ = 0.0f;  // degrees
  cVector2 position_;
  cVector2 size_{1.0f, 1.0f};
  cVector2 tile_;
  uint32_t renderType_ = 0;
  cSprite sprite_;
  std::vector<cSprite> multiSprites_;
  cSprite blendSprite_;
  cMeshRecord meshRecord_;
  float animTime_ = 0.0f;
  int32_t userValue_ = 0;
  bool inverceX_ = false;
  bool inverceY_ = false;
  bool doubleAnimRender_ = false;
  bool multiSpritesFlag_ = false;
  bool dirty_ = true;
  bool lightingEnable_ = false;
  Scale scale_{1.0f, 1.0f, 1.0f};
  float yaw_ = 0.0f;
  float pitch_ = 0.0f;
  int32_t lightTable_ = 0;
  cColor ambientColor_{1.0f, 1.0f, 1.0f, 1.0f};
  cColor specularColor_{1.0f, 1.0f, 1.0f, 1.0f};
  cColor emissiveColor_{1.0f, 1.0f, 1.0f, 1.0f};
  float power_ = 0.0f;
  cColor color_{1.0f, 1.0f, 1.0f, 1.0f};
  std::vector<cControl*> pyroEffects_;
  float animBlend_ = 0.0f;
  float animBlendTime_ = 0.15f;
  bool isAniblend_ = false;
  float deep_ = 0.0f;
  bool keepDepthOnAssign_ = false;
};

// Runs control->loadXML on node's child element childName when both exist.
// Otherwise, with an error text, throws it as a narrow cString; without one
// does nothing.
void loadChildControl(cView* control, const XmlNodePtr& node, const std::wstring& childName,
                      const wchar_t* error = nullptr);

// node's child element childName when both exist. Otherwise, with an error
// text, throws it as a narrow cString (the text the player then reads in the
// fatal-error box); without one returns an empty pointer.
XmlNodePtr getRequiredChild(const XmlNodePtr& node, const wchar_t* childName,
                            const wchar_t* error = nullptr);

// Gives alpha to every descendant of view: each child through its own setAlpha,
// then the children's subtrees. Plain views only pass it on; view's own alpha
// is left alone.
void setAlphaBelow(cView& view, float alpha);

} // namespace Engine
