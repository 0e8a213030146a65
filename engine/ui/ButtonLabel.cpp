// The text label of text buttons and its hover wave; see ButtonLabel.h.
#include "engine/ui/ButtonLabel.h"

#include "engine/core/FloatMath.h"
#include "engine/core/FromString.h"
#include "engine/platform/Timer.h"
#include "engine/ui/ButtonPrototype.h"

namespace Engine {

// Loads a button's text with its values for each state and moves the glyphs in a wave while the
// button is hovered. startHover and stopHover only record the direction and set changed_; update
// then shifts the glyph records step by step until they all rest. The state colours, offsets and
// multipliers are stored here for reading through the getters, and followState does not apply
// them.
cButtonLabel::cButtonLabel(cView* parent) : cText(parent) {
  stateColors_.fill(getColor());
  stateOffsets_.fill(cVector2());
  stateMultipliers_.fill(getMultiplier());
}

// changed_ starts false even when hovered_ is copied as true, so the wave waits for the next
// startHover or stopHover.
cButtonLabel::cButtonLabel(const cButtonLabel& other)
    : cText(other),
      hovered_(other.hovered_),
      waveOffset_(other.waveOffset_),
      waveSpeed_(other.waveSpeed_),
      changed_(false),
      stateColors_(other.stateColors_),
      stateOffsets_(other.stateOffsets_),
      stateMultipliers_(other.stateMultipliers_) {}

void cButtonLabel::loadLabel(const XmlNodePtr& node) {
  cText::loadXML(node);
  // "Offset" is the wave's height, while the lower-case "offset" read below is the position offset
  // of the states.
  fromString(waveOffset_, node->getAttribute(L"Offset"));
  fromString(waveSpeed_, node->getAttribute(L"Speed"));

  stateColors_.fill(getColor());
  fromString(stateColors_[0], node->getAttribute(L"color_disabled"));
  fromString(stateColors_[2], node->getAttribute(L"color_hover"));
  fromString(stateColors_[3], node->getAttribute(L"color_pressed"));

  cVector2 offset;
  fromString(offset, node->getAttribute(L"offset"));
  // Filled before the state forms are read, so each form replaces only its own entry: offset (0,
  // 2) with offset_pressed (0, 4) gives (0, 2) for states 0 to 2 and (0, 4) for state 3.
  stateOffsets_.fill(offset);
  fromString(stateOffsets_[0], node->getAttribute(L"offset_disabled"));
  fromString(stateOffsets_[2], node->getAttribute(L"offset_hover"));
  fromString(stateOffsets_[3], node->getAttribute(L"offset_pressed"));

  // Without "Multiplier" the states keep the text's own size: a default of 0
  // would shrink the label to nothing at its first state change.
  float multiplier = getMultiplier();
  fromString(multiplier, node->getAttribute(L"Multiplier"));
  stateMultipliers_.fill(multiplier);
  fromString(stateMultipliers_[0], node->getAttribute(L"Multiplier_disabled"));
  fromString(stateMultipliers_[2], node->getAttribute(L"Multiplier_hover"));
  fromString(stateMultipliers_[3], node->getAttribute(L"Multiplier_pressed"));
}

void cButtonLabel::startHover() {
  hovered_ = true;
  changed_ = true;
}

void cButtonLabel::stopHover() {
  hovered_ = false;
  changed_ = true;
}

void cButtonLabel::update() {
  cText::update();
  if (!changed_) return;
  const float step = scaledFrameTime() * waveSpeed_;
  bool moved = false;
  float side = 1.0f;
  // The wave moves the records only; the label's position and size stay.
  for (cSprite& glyph : multiSprites_) {
    const float target = hovered_ ? position_.y + side * waveOffset_ : position_.y;
    side = -side;
    const float centre = (glyph.corner[1].y + glyph.corner[2].y) / 2.0f;
    if (centre == target) continue;
    moved = true;
    const float direction = sign(target - centre);
    for (cSpriteCorner& corner : glyph.corner) corner.y += step * direction;
    const float reached = (glyph.corner[1].y + glyph.corner[2].y) / 2.0f;
    // With a step of 4, a centre at 98 and a target of 100, the glyph reaches 102, the sign flips,
    // and back = -2 returns it to 100.
    if (sign(target - reached) != direction) {
      // Reached or passed: rest exactly on the target.
      const float back = target - reached;
      for (cSpriteCorner& corner : glyph.corner) corner.y += back;
    }
  }
  // A glyph that lands in this update still counts as moved, so the wave ends in a later update
  // that finds every centre on its target.
  changed_ = moved;
}

void cButtonLabel::loadForButton(const XmlNodePtr& buttonNode, const cControl& button, float depthOffset,
                                 bool& useTextPosition) {
  XmlNodePtr text;
  if (buttonNode->getChild(L"Text", text)) loadLabel(text);
  fromString(useTextPosition, buttonNode->getAttribute(L"UseTextPosition"));
  // Runs after loadLabel, so the button's position replaces one loaded from the text node.
  if (!useTextPosition) setPosition(button.getPosition());
  setDeep(button.getDeep() + depthOffset);
}

// Any other value, such as STATE_NONE, leaves the wave as it is.
void cButtonLabel::followState(int state) {
  if (state == cButtonPrototype::STATE_HOVER)
    startHover();
  else if (state == cButtonPrototype::STATE_DISABLED || state == cButtonPrototype::STATE_NORMAL ||
           state == cButtonPrototype::STATE_PRESSED)
    stopHover();
}

} // namespace Engine
