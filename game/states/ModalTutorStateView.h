#pragma once
// cModalTutorStateView: the modal tutorial tip: a tutorial tip view with an OK
// button that closes the modal tutorial state. Its layout is
// "UI/ModalTutorView.xml"; without "OkButton" there Escape alone closes it.

#include "game/scene/TutorTipView.h"

namespace Engine {
class cTextAnimButton;
}

class cModalTutorStateView : public cTutorTipView {
public:
  static constexpr const char* LAYOUT_FILE = "UI/ModalTutorView.xml";

  // Loads LAYOUT_FILE (the resource manager's errors pass out).
  explicit cModalTutorStateView(Engine::cView* parent);
  ~cModalTutorStateView() override;

  // The tip view's keys, then the optional child "OkButton" wired to onOk.
  void loadXML(const Engine::XmlNodePtr& node) override;
  void setTip(const TutorialTip& tip) override;
  // Closes the modal tutorial state.
  void onOk(Engine::cView* clicked);

  Engine::cTextAnimButton& getOkButton() const { return *okButton_; }

protected:
  // The OK button sits where the layout put it, inside the layout's panel.
  bool fitsItsText() const override { return false; }

private:
  Engine::cTextAnimButton* okButton_;  // a child: owned by the view tree
};
