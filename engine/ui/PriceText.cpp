// The digit-grouping text; see PriceText.h.
#include "engine/ui/PriceText.h"

#include "engine/core/FromString.h"

namespace Engine {

cPriceText::cPriceText(cView* parent) : cText(parent) {}

cPriceText::~cPriceText() = default;

void cPriceText::loadXML(const XmlNodePtr& node) {
  cText::loadXML(node);
  const float before = degreeOffset_;
  fromString(degreeOffset_, node->getAttribute(L"DegreeOffset"));
  // The text's loader laid the glyphs out with the old offset.
  if (degreeOffset_ != before) {
    dirty_ = true;
    layoutGlyphs();
  }
}

void cPriceText::setDegreeOffset(float points) {
  if (points == degreeOffset_) return;
  degreeOffset_ = points;
  dirty_ = true;
}

void cPriceText::fillMultiSprites(std::vector<cSprite>& records, unsigned frame, float weight) {
  cText::fillMultiSprites(records, frame, weight);
  if (records.size() < 4) return;
  // Shifting is done here rather than after the layout so that every rebuild
  // of the records (also one asked for by the renderer) keeps the gaps.
  unsigned k = 0;
  size_t r = records.size();
  size_t ch = text_.size();
  while (r > 0 && ch > 0) {
    --r;
    --ch;
    const wchar_t c = text_[ch];
    if (c >= L'0' && c <= L'9') {
      const float shift = static_cast<float>(k % 3) / 3.0f * degreeOffset_;
      for (cSpriteCorner& corner : records[r].corner) corner.x += shift;
      ++k;
    } else {
      k = 0;
    }
  }
}

} // namespace Engine
