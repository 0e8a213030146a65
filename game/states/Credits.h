#pragma once
// cCredits: the credits dialog of the main menu. Everything it shows comes from
// its layout; Return disables it at once and fades it out, and the hide at the
// end of the fade closes its dialog state.

#include "engine/ui/Composite.h"
#include "engine/ui/TextAnimButton.h"

class cCredits : public Engine::cComposite {
public:
  static constexpr const char* LAYOUT = "MainMenu/Credits.xml";

  // Loads LAYOUT ("ReturnButton" optional).
  explicit cCredits(Engine::cView* parent);
  ~cCredits() override;

  void loadXML(const Engine::XmlNodePtr& node) override;
  void onReturn() { close(); }
  // Disables the dialog and fades it out at its "TranparencySpeed".
  void close();
  // Fades in and enables; the dialog state shows the dialog directly instead.
  void open();

  Engine::cTextAnimButton& getReturnButton() { return *returnButton_; }

private:
  Engine::cTextAnimButton* returnButton_;
};
