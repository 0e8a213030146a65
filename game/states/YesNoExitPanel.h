#pragma once
// cYesNoExitPanel: the main menu's exit question, the view of
// CDialogState<cYesNoExitPanel>. Its Yes button shies away from a cursor that
// comes near, and a face shows what the cursor is over: normal, gloomy (Yes),
// glad (No). Enter answers Yes and Escape No, on release, only while the panel
// is shown and enabled.

#include <array>
#include <functional>

#include <boost/signals2/connection.hpp>

#include "engine/core/Vector2.h"
#include "engine/ui/Composite.h"
#include "engine/ui/Picture.h"

namespace Engine {
class cTextAnimButton;
} // namespace Engine

class cYesNoExitPanel : public Engine::cComposite {
public:
  static constexpr const char* LAYOUT = "MainMenu/YesNoExit.xml";
  // The shy button: it keeps away from a cursor nearer than REACH, at most
  // DRIFT from home, moving at most SPEED units per second of scaled time.
  static constexpr float REACH = 80.0f;
  static constexpr float DRIFT = 30.0f;
  static constexpr float SPEED = 120.0f;
  enum eLogo { LOGO_NORMAL = 0, LOGO_GLOOMY = 1, LOGO_GLAD = 2 };
  // Button state of a cursor over the button.
  static constexpr int STATE_HOVER = 2;

  // Loads LAYOUT (its errors pass out); shows the normal face.
  explicit cYesNoExitPanel(Engine::cView* parent);
  ~cYesNoExitPanel() override;

  // The composite's keys from the root, then the optional children "YesButton",
  // "NoButton", "LogoNormal", "LogoGloomy" and "LogoGlad".
  void loadXML(const Engine::XmlNodePtr& node) override;
  // The shy button's step and the face, then the picture's update.
  void update() override;

  void connectYes(const std::function<void()>& handler);
  // Shows exactly the face of index.
  void showLogo(int index);
  // Shows the panel with the normal face and the Yes button at home.
  void showAndReset();

  Engine::cTextAnimButton& getYesButton() const { return *yes_; }
  Engine::cTextAnimButton& getNoButton() const { return *no_; }
  const Engine::cPicture& getLogo(int index) const { return logos_[index]; }
  const Engine::cVector2& getYesHome() const { return yesHome_; }

private:
  void press(Engine::cTextAnimButton* button);
  void drift();

  boost::signals2::scoped_connection enterKey_;
  boost::signals2::scoped_connection escapeKey_;
  Engine::cVector2 yesHome_;
  Engine::cTextAnimButton* yes_;
  Engine::cTextAnimButton* no_;
  std::array<Engine::cPicture, 3> logos_;
};
