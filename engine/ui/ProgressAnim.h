#pragma once
// Engine::cProgressAnim: a plain picture that carries a maximum and a current
// value for its owner, which decides what they mean; the picture itself draws
// as any picture.

#include "engine/ui/Picture.h"

namespace Engine {

class cProgressAnim : public cPicture {
public:
  explicit cProgressAnim(cView* parent = nullptr);
  ~cProgressAnim() override;

  // The picture's attributes, then "ProgressMaxValue" and
  // "ProgressCurrentValue"; marks the picture dirty.
  void loadXML(const XmlNodePtr& node) override;

  float getMaxValue() const { return maxValue_; }
  void setMaxValue(float value) { maxValue_ = value; }
  float getValue() const { return currentValue_; }
  void setValue(float value) { currentValue_ = value; }

private:
  float maxValue_ = 100.0f;
  float currentValue_ = 0.0f;
};

} // namespace Engine
