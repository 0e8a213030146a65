#pragma once
// Engine::cCaret: the glyph quad. A picture that shows one rectangle of its
// texture on a quad centred on its position, all four corners in one colour
// whose alpha is the tree root's fade alpha times the control's own alpha.
// Texts keep one per visible glyph; the text box one more as its caret.

#include <cstdint>

#include "engine/ui/Picture.h"

namespace Engine {

// A rectangle of a texture in texture coordinates (0 to 1, v from the top).
struct cTextureRect {
  float left = 0.0f;
  float top = 0.0f;
  float right = 1.0f;
  float bottom = 1.0f;

  bool operator==(const cTextureRect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
  bool operator!=(const cTextureRect& o) const { return !(*this == o); }
};

class cCaret : public cPicture {
public:
  // The whole texture in opaque white.
  explicit cCaret(cView* parent = nullptr);
  ~cCaret() override;

  // A8R8G8B8; the alpha byte is replaced when the quad is drawn.
  virtual uint32_t getQuadColor() const { return quadColor_; }
  // A different colour is stored and marks the quad dirty.
  virtual void setQuadColor(uint32_t color);
  virtual const cTextureRect& getTextureRect() const { return textureRect_; }
  // A rectangle that differs in any value is stored and marks the quad dirty.
  virtual void setTextureRect(const cTextureRect& rect);

protected:
  // The single sprite: the texture rectangle on an unturned quad of the
  // control's size around its position.
  void rebuild() override;

private:
  cTextureRect textureRect_;
  uint32_t quadColor_ = 0xFFFFFFFFu;
};

} // namespace Engine
