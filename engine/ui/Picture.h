#pragma once
// Engine::cPicture: the plain drawn control and the base of most controls and
// widgets. Its one addition to the control: while it is active and its content
// says PlayAnimation, its clock advances by the timer's scaled frame time.

#include "engine/ui/Control.h"

namespace Engine {

class cPicture : public cControl {
public:
  explicit cPicture(cView* parent = nullptr);
  cPicture(const cPicture& other) = default;
  // The control's assignment.
  cPicture& operator=(const cPicture& other) = default;
  ~cPicture() override;

  int getKind() const override { return KIND_PICTURE; }
  // Adds the scaled frame time to the clock when the content plays, then the
  // control's update.
  void update() override;
};

} // namespace Engine
