#pragma once
// Engine::cPriceText: a loaded (multi-sprite) text that shows a number with its
// digits grouped by threes: counting digits from the right, the two digits
// before each group's last are pulled right by one and two thirds of
// DegreeOffset points, which leaves a gap between groups.

#include "engine/ui/Text.h"

namespace Engine {

class cPriceText : public cText {
public:
  explicit cPriceText(cView* parent = nullptr);
  ~cPriceText() override;

  // The text's attributes, then "DegreeOffset" (points, default 4).
  void loadXML(const XmlNodePtr& node) override;

  float getDegreeOffset() const { return degreeOffset_; }
  void setDegreeOffset(float points);

protected:
  // The text's glyph records, then the grouping shift when there are at least
  // four records. Records and characters are paired from the last backwards,
  // one per character; a non-digit restarts the count.
  void fillMultiSprites(std::vector<cSprite>& records, unsigned frame, float weight) override;

private:
  float degreeOffset_ = 4.0f;
};

} // namespace Engine
