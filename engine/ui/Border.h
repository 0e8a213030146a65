#pragma once
// Engine::cBorder: a nine-slice frame drawn around its children. One texture is
// cut into four corners, four edges and a middle; corners are stretched, edges
// and middle stretched or tiled (one texture pixel per point). The frame's
// rectangle is the children's bounding box at load time, grown by the outset.

#include <vector>

#include "engine/core/Vector2.h"
#include "engine/ui/Picture.h"

namespace Engine {

class cBorder : public cPicture {
public:
  // One piece of the nine: left, top, right, bottom (y grows downwards).
  struct Rect {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
  };

  explicit cBorder(cView* parent = nullptr);
  ~cBorder() override;

  // The picture's attributes, "textureSize" (replaced by the texture's own
  // size when the content has a texture), "sliceTopLeft" (used for both the
  // top-left and the bottom-right cut), "outset", "tileTop", "tileLeft",
  // "tileRight", "tileBottom", "tileMiddle"; then fits itself around its
  // children as they are now (without children: position and size 0, 0).
  void loadXML(const XmlNodePtr& node) override;

  // The nine pieces of rect (l, t, r, b) grown by outset, in the order
  // top-left, top-right, top, bottom-left, left, bottom-right, right, bottom,
  // middle.
  static std::vector<Rect> slice(const Rect& rect, const cVector2& outset, const cVector2& topLeft,
                                 const cVector2& bottomRight);

  const cVector2& getTextureSize() const { return textureSize_; }
  void setTextureSize(const cVector2& size);
  const cVector2& getSliceTopLeft() const { return sliceTopLeft_; }
  const cVector2& getSliceBottomRight() const { return sliceBottomRight_; }
  // Sets both cuts to size, as the loader does.
  void setSlice(const cVector2& size);
  const cVector2& getOutset() const { return outset_; }
  void setOutset(const cVector2& outset);
  // Tiling of the edges and the middle; corners are always stretched.
  enum eTile : unsigned { TILE_TOP = 1, TILE_LEFT = 2, TILE_RIGHT = 4, TILE_BOTTOM = 8, TILE_MIDDLE = 16 };
  unsigned getTiling() const;
  void setTiling(unsigned tiles);

  // Makes the border's rectangle the union of its control children's
  // rectangles (centre ± half size); the children do not move.
  void fitToChildren();

protected:
  // The nine pieces as records; a tiled piece as many records, the last
  // column and row cut to the destination. A tiled piece whose source is no
  // wider or no taller than 0 is stretched instead.
  void fillMultiSprites(std::vector<cSprite>& records, unsigned frame, float weight) override;

private:
  cVector2 textureSize_;
  cVector2 sliceTopLeft_;
  cVector2 sliceBottomRight_;
  cVector2 outset_;
  bool tileTop_ = false;
  bool tileLeft_ = false;
  bool tileRight_ = false;
  bool tileBottom_ = false;
  bool tileMiddle_ = false;
};

} // namespace Engine
