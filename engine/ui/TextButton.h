#pragma once
// Engine::cTextButton: a state-image button with a text label drawn over it (a
// child at the button's depth + 1). The label waves its glyphs while the button
// is hovered. The list box builds its items by copying one.

#include "engine/ui/Button.h"
#include "engine/ui/TextButtonLabel.h"

namespace Engine {

class cTextButton : public cButton {
public:
  // Depth of the label above the button.
  static constexpr float LABEL_DEPTH_OFFSET = 1.0f;

  explicit cTextButton(cView* parent = nullptr);
  // The button's copy, with its own copy of the label as its child.
  cTextButton(const cTextButton& other);
  cTextButton& operator=(const cTextButton&) = delete;

  // The button's loader; the child "Text" into the label; "UseTextPosition" 0
  // (the default) puts the label on the button's position.
  void loadXML(const XmlNodePtr& node) override;
  // The button's state; hover starts the label's wave, other states stop it.
  void setState(int state) override;
  // The button's alpha, and the label's.
  void setAlpha(float alpha) override;

  bool useTextPosition() const { return useTextPosition_; }
  // Owned through the view tree (a child of the button).
  cTextButtonLabel& getLabel() { return *label_; }

private:
  bool useTextPosition_ = false;
  cTextButtonLabel* label_;
};

} // namespace Engine
