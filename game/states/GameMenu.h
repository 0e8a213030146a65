#pragma once
// cGameMenu: the in-game pause menu, the view of CDialogState<cGameMenu> that
// the play state pushes on its menu button and Escape. Resume (also Escape and
// Enter while the menu is enabled) closes it; Options opens the options over
// it; Restart, Main menu and Map leave the level after a yes/no question. The
// tutorial's tip view stands still while the menu is up.

#include <functional>
#include <string>

#include <boost/signals2/connection.hpp>

#include "engine/ui/Composite.h"

namespace Engine {
class cTextAnimButton;
}

class cGameMenu : public Engine::cComposite {
public:
  static constexpr const char* LAYOUT = "UI/GameMenu.xml";

  // Loads LAYOUT ("Style" required: the text "Style" is thrown without it)
  // and wires the five buttons.
  explicit cGameMenu(Engine::cView* parent);
  ~cGameMenu() override;

  // The composite's keys from "Style"; the question from the text of
  // "ExitCurrentGameString" (empty without it); the optional buttons.
  void loadXML(const Engine::XmlNodePtr& node) override;
  // Tip view off; Escape and Enter resume.
  void onEnable() override;
  // The keys go.
  void onDisable() override;

  // Hides the menu (its state pops) and lets the tip view react again.
  void onResume();
  void onOptions();
  // Each asks the question; Yes leaves the level its way, No returns here.
  void onRestart();
  void onMainMenu();
  void onMap();
  // The menu's state is popped (the play state resumes) before the state
  // changes, so the play state's Cleanup runs with nothing over it.
  void onRestartConfirmed();
  void onMainMenuConfirmed();
  // Tells the map it is entered from a level, not from the main menu.
  void onMapConfirmed();
  // The question has closed itself; nothing more to do.
  void onDeclined() {}

  Engine::cTextAnimButton& getResumeButton() const { return *resume_; }
  Engine::cTextAnimButton& getMainMenuButton() const { return *mainMenu_; }
  Engine::cTextAnimButton& getRestartButton() const { return *restart_; }
  Engine::cTextAnimButton& getMapButton() const { return *map_; }
  Engine::cTextAnimButton& getOptionsButton() const { return *options_; }
  const std::wstring& getQuestion() const { return question_; }

private:
  // Pushes the yes/no question with confirmed on Yes.
  void ask(const std::function<void()>& confirmed);

  boost::signals2::scoped_connection enterKey_;
  boost::signals2::scoped_connection escapeKey_;
  Engine::cTextAnimButton* resume_;
  Engine::cTextAnimButton* mainMenu_;
  Engine::cTextAnimButton* restart_;
  Engine::cTextAnimButton* map_;
  Engine::cTextAnimButton* options_;
  std::wstring question_;
};
