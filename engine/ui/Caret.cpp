// The glyph quad; see Caret.h.
#include "engine/ui/Caret.h"

namespace Engine {

cCaret::cCaret(cView* parent) : cPicture(parent) {}

cCaret::~cCaret() = default;

void cCaret::setQuadColor(uint32_t color) {
  if (color == quadColor_) return;
  quadColor_ = color;
  dirty_ = true;
}

void cCaret::setTextureRect(const cTextureRect& rect) {
  if (rect == textureRect_) return;
  textureRect_ = rect;
  dirty_ = true;
}

void cCaret::rebuild() {
  if (!dirty_) return;
  sprite_.uStart = textureRect_.left;
  sprite_.vStart = textureRect_.top;
  sprite_.uEnd = textureRect_.right;
  sprite_.vEnd = textureRect_.bottom;

  const float x = position_.x;
  const float y = position_.y;
  const float halfW = size_.x / 2.0f;
  const float halfH = size_.y / 2.0f;
  const float corners[4][2] = {{x - halfW, y - halfH}, {x + halfW, y - halfH}, {x - halfW, y + halfH}, {x + halfW, y + halfH}};
  // The root's fade alpha, not a product along the chain: a glyph fades with
  // the screen it is on.
  const uint32_t alpha = packColor(0.0f, 0.0f, 0.0f, getFadeAlpha() * color_.a) & 0xFF000000u;
  const uint32_t color = (quadColor_ & 0x00FFFFFFu) | alpha;
  for (int i = 0; i < 4; ++i) {
    sprite_.corner[i].x = corners[i][0];
    sprite_.corner[i].y = corners[i][1];
    sprite_.corner[i].color = color;
  }
  dirty_ = false;
}

} // namespace Engine
