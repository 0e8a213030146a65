#pragma once
// cFlyingIconText: a resource's icon with a short text that flies up from a
// point and fades, then goes; owned by the view tree.

#include <string>

#include "engine/core/Vector2.h"
#include "engine/ui/View.h"

class cFlyingIconText : public Engine::cView {
public:
  cFlyingIconText(Engine::cView* parent, const Engine::cVector2& position, const std::wstring& text, int resourceId,
                  bool scatter, const std::string& layout);
};
