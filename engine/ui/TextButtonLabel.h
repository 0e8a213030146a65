#pragma once
// Engine::cTextButtonLabel: the label of the plain text button. The same label as
// the text-animated button's; the text button uses only its hover wave.

#include "engine/ui/ButtonLabel.h"

namespace Engine {

class cTextButtonLabel : public cButtonLabel {
public:
  explicit cTextButtonLabel(cView* parent = nullptr) : cButtonLabel(parent) {}
  cTextButtonLabel(const cTextButtonLabel& other) = default;
  cTextButtonLabel& operator=(const cTextButtonLabel&) = delete;
};

} // namespace Engine
