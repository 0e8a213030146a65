#pragma once
// cMainScreen: the main menu's view: five buttons and the current player's
// name, from its layout. It holds no menu logic; while it is shown and enabled,
// Escape acts as a click on the exit button.

#include <boost/signals2/connection.hpp>

#include "engine/ui/Composite.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAnimButton.h"

class cMainScreen : public Engine::cComposite {
public:
  static constexpr const char* LAYOUT = "MainMenu/MainScreen.xml";

  // Loads LAYOUT (every child optional), then hides and disables itself.
  explicit cMainScreen(Engine::cView* parent);
  ~cMainScreen() override;

  void loadXML(const Engine::XmlNodePtr& node) override;
  // Connects Escape to ExitButton's click signal.
  void onEnable() override;
  void onDisable() override;

  // The profile store's current user; the caller makes sure a store exists.
  void setUserName();
  void showScreen();
  // Lowers the depth by 100, disables and hides.
  void hideScreen();

  Engine::cTextAnimButton& getPlayButton() { return *playButton_; }
  Engine::cTextAnimButton& getExitButton() { return *exitButton_; }
  Engine::cTextAnimButton& getChangeUserButton() { return *changeUserButton_; }
  Engine::cTextAnimButton& getOptionsButton() { return *options_; }
  Engine::cTextAnimButton& getCreditsButton() { return *creditsButton_; }
  Engine::cText& getUserNameText() { return *userNameText_; }

private:
  Engine::cTextAnimButton* playButton_;
  Engine::cTextAnimButton* exitButton_;
  Engine::cTextAnimButton* changeUserButton_;
  Engine::cTextAnimButton* options_;
  Engine::cTextAnimButton* creditsButton_;
  boost::signals2::scoped_connection escape_;
  Engine::cText* userNameText_;
};
