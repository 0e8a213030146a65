#pragma once
// cSelectUser: a stand-alone profile picker over "MainMenu/SelectUser.xml": the
// players' names in a list and a name field. OK hands the name to onChosen,
// Exit leaves through onClosed, Delete removes the named profile after a yes/no
// question pushed as a state of its own. The owner decides what the name means
// and which state hosts the dialog.

#include <functional>
#include <string>

#include <boost/signals2/connection.hpp>

#include "engine/ui/Composite.h"
#include "engine/ui/ListBox.h"
#include "engine/ui/TextAnimButton.h"
#include "engine/ui/TextBox.h"

class cSelectUser : public Engine::cComposite {
public:
  static constexpr const char* LAYOUT = "MainMenu/SelectUser.xml";

  // Loads LAYOUT (every child optional) and wires the controls.
  explicit cSelectUser(Engine::cView* parent);
  ~cSelectUser() override;

  // The composite's keys from the root, "StringOK", "StringNew" and
  // "StringConfirm" (missing: empty), the five children; Delete hidden, the
  // list filled, the buttons set.
  void loadXML(const Engine::XmlNodePtr& node) override;
  // Enter confirms, Escape leaves, on release.
  void onEnable() override;
  void onDisable() override;

  // Backspace, and any character the name field can draw.
  bool filterChar(wchar_t& ch);
  // The profile store's names in its order; nothing without a store.
  void fillList();
  // OK and Delete follow the name: empty, a listed name (exactly) or a new one.
  void updateButtons();
  // The item's name into the name field; OK and Delete offered.
  void onSelect(unsigned index, Engine::cListBox* list);
  // With a name: hides the dialog, then onChosen.
  void onOk();
  // With a listed player and Exit shown and enabled: hides, then onClosed.
  void onExit();
  // Pushes the yes/no question about the named profile.
  void onDelete();
  // The question's Yes: the named profile goes, the store follows the current
  // user the deletion leaves (none when no profile is left), Exit stays hidden.
  void confirmDelete();
  // The question's No.
  void reshow() { show(); }
  // Shown again with Exit, an empty name and a fresh list.
  void reset();
  bool nameExists() const;
  const std::wstring& getName() const { return nameEdit_->getText(); }

  // Called by OK with the name; by Exit. Empty: nothing is called.
  std::function<void(const std::wstring&)> onChosen;
  std::function<void()> onClosed;

  Engine::cListBox& getUserList() { return *userList_; }
  Engine::cTextBox& getNameEdit() { return *nameEdit_; }
  Engine::cTextAnimButton& getOkButton() { return *okButton_; }
  Engine::cTextAnimButton& getExitButton() { return *exitButton_; }
  Engine::cTextAnimButton& getDeleteButton() { return *deleteButton_; }
  const std::wstring& getOkText() const { return okText_; }
  const std::wstring& getNewText() const { return newText_; }
  const std::wstring& getDeleteQuestion() const { return deleteQuestion_; }

private:

  Engine::cListBox* userList_;
  Engine::cTextBox* nameEdit_;
  Engine::cTextAnimButton* okButton_;
  Engine::cTextAnimButton* exitButton_;
  Engine::cTextAnimButton* deleteButton_;
  boost::signals2::scoped_connection enterKey_;
  boost::signals2::scoped_connection escapeKey_;
  std::wstring okText_;
  std::wstring newText_;
  std::wstring deleteQuestion_;
};
