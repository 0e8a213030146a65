#pragma once
// Engine::cTextAnimButtonBase: an animated button with a text label drawn over it
// (a child at the button's depth + 1) whose glyphs wave while the button is
// hovered. Only Engine::cTextAnimButton, which also gives the label its state
// colours, offsets and sizes, is ever made.

#include "engine/ui/AnimButton.h"
#include "engine/ui/ButtonLabel.h"

namespace Engine {

class cTextAnimButtonBase : public cAnimButton {
public:
  static constexpr float LABEL_DEPTH_OFFSET = 1.0f;

  cTextAnimButtonBase(const cTextAnimButtonBase&) = delete;
  cTextAnimButtonBase& operator=(const cTextAnimButtonBase&) = delete;

  // The animated button's loader; the child "Text" into the label;
  // "UseTextPosition" 0 (the default) puts the label on the button's position.
  void loadXML(const XmlNodePtr& node) override;
  // The button's state; hover starts the label's wave, other states stop it.
  void setState(int state) override;
  // The button's alpha, and the label's.
  void setAlpha(float alpha) override;

  bool useTextPosition() const { return useTextPosition_; }
  // Owned through the view tree (a child of the button).
  cButtonLabel& getLabel() { return *label_; }

protected:
  explicit cTextAnimButtonBase(cView* parent = nullptr);

  bool useTextPosition_ = false;
  cButtonLabel* label_;
};

} // namespace Engine
