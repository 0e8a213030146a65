#pragma once
// Engine::cProgressFloat: a picture that shows the part of itself proportional
// to a value in 0..maximum, growing from one edge (0 left, 1 right, 2 top,
// 3 bottom moves; the opposite edge stays), with an optional lid picture riding
// on the moving edge. The texture is cut with the quad, never squeezed.

#include <cstdint>

#include "engine/ui/Picture.h"

namespace Engine {

class cProgressFloat : public cPicture {
public:
  // Edge that moves as the value changes.
  enum eSide : uint32_t { SIDE_LEFT = 0, SIDE_RIGHT = 1, SIDE_TOP = 2, SIDE_BOTTOM = 3 };

  // Maximum 100, value 0, side SIDE_TOP, no lid.
  explicit cProgressFloat(cView* parent = nullptr);
  // Takes the other's values and appearance; the copy has no lid (the other's
  // lid is the other's child).
  cProgressFloat(const cProgressFloat& other);
  // The picture's assignment and the values; the own lid stays.
  cProgressFloat& operator=(const cProgressFloat& other);
  ~cProgressFloat() override;

  // The picture's attributes, then "ProgressMaxValue", "ProgressCurrentValue",
  // "Side" (SIDE_LEFT when missing) and a child element "Lid" loaded into a new
  // lid picture; then redraws.
  void loadXML(const XmlNodePtr& node) override;

  const uint32_t& getSide() const { return side_; }
  // Stores the side; shows after the next redraw (value, maximum or any change).
  virtual void setSide(uint32_t side) { side_ = side; }

  float getMaxValue() const { return maxValue_; }
  void setMaxValue(float maxValue);
  // The value shown; clamped into 0..maximum at each redraw.
  float getValue() const { return currentValue_; }
  void setValue(float value);
  // Rebuilds the bar at once and puts the lid on the middle of the moving edge.
  void refresh();

  // The lid picture (a child of the bar), or null.
  cPicture* getLid() const { return lid_; }

protected:
  // Fills the single sprite with the cut quad; the mesh, the multi-sprite and
  // the cross-fade records are not used by a bar.
  void rebuild() override;

private:
  float maxValue_ = 100.0f;
  float currentValue_ = 0.0f;
  uint32_t side_ = SIDE_TOP;
  cPicture* lid_ = nullptr;  // owned through the view tree
};

} // namespace Engine
