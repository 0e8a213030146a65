#pragma once
// Engine::cTextAnimButton: the text-animated button. At every state change its
// label takes that state's colour, text size and (unless "UseTextPosition")
// offset from the button's position; the glyphs wave while hovered.

#include "engine/ui/TextAnimButtonBase.h"

namespace Engine {

class cTextAnimButton : public cTextAnimButtonBase {
public:
  explicit cTextAnimButton(cView* parent = nullptr) : cTextAnimButtonBase(parent) {}

  // The base's state handling, then the label's look for the state.
  void setState(int state) override;
};

} // namespace Engine
