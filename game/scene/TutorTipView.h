#pragma once
// cTutorTipView: one tutorial tip as a panel with a text area and a pointer that
// swings beside the point it explains. The panel opens on the side of the point
// that faces the screen's middle and mirrors the pointer to match; the modal
// tutorial screen's view derives from it.

#include <string>

#include "engine/core/Vector2.h"
#include "engine/ui/Picture.h"

namespace Engine {
class cMultiText;
}
class TutorialTip;

class cTutorTipView : public Engine::cPicture {
public:
  explicit cTutorTipView(Engine::cView* parent = nullptr);
  cTutorTipView(const cTutorTipView&) = delete;
  cTutorTipView& operator=(const cTutorTipView&) = delete;

  // The picture's update; while the pointer is visible one swing step. A period
  // of 0 or less does not swing: the pointer stands at the middle of its ends.
  void update() override;
  // The picture's keys, the children "Text" and "Pointer" (both optional) and
  // "PointerLeftUp", "PointerRightDown", "PointerPeriod", "Offset".
  void loadXML(const Engine::XmlNodePtr& node) override;

  // Shows tip: its text laid out, the panel placed at the unit's upgrade button
  // (event type 4), at the unit's view (target (0, 0)) or at the target. Without
  // a view of the unit the panel goes to the target.
  virtual void setTip(const TutorialTip& tip);
  // Beside point (screen coordinates), toward the screen's middle (right of and
  // below the exact middle), Offset away from it; the pointer and the swing
  // ends are mirrored to match.
  virtual void placeAt(const Engine::cVector2& point);

  Engine::cMultiText& getTextArea() const { return *textArea_; }
  Engine::cPicture& getPointer() const { return *pointer_; }
  const std::wstring& getText() const { return text_; }
  const Engine::cVector2& getSwingStart() const { return swingStart_; }
  const Engine::cVector2& getSwingEnd() const { return swingEnd_; }
  float getPeriod() const { return period_; }
  float getSwingTime() const { return swingTime_; }
  const Engine::cVector2& getOffset() const { return offset_; }
  // The point the panel was last placed beside: what the tip explains.
  const Engine::cVector2& getPoint() const { return point_; }

protected:
  // Whether the panel shrinks to its text's height: a pointer tip does, so that
  // it covers as little of the field as it can; the modal view keeps the
  // layout's size for its button.
  virtual bool fitsItsText() const { return true; }

private:
  // The panel as tall as the laid-out lines and a margin (never taller than
  // the layout made it), the text area at its centre.
  void fitToText();

  Engine::cMultiText* textArea_;  // children: owned by the view tree
  std::wstring text_;
  Engine::cPicture* pointer_;
  Engine::cVector2 leftUp_;
  Engine::cVector2 rightDown_;
  Engine::cVector2 swingStart_;
  Engine::cVector2 swingEnd_;
  float period_ = 0.0f;
  float swingTime_ = 0.0f;
  Engine::cVector2 offset_;
  Engine::cVector2 point_;
  // The panel's size and swing ends as loaded.
  Engine::cVector2 layoutSize_;
  Engine::cVector2 layoutLeftUp_;
  Engine::cVector2 layoutRightDown_;
};
