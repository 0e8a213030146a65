#pragma once
// Engine::cSelectProfile: the engine's screen for choosing, creating and deleting
// player profiles ("UI/SelectUser.xml"). Choosing or confirming a name rebuilds the
// profile store for that name, which makes it the current profile; deleting asks
// first with a yes/no dialog. One instance at a time; the owner hears the outcome
// through two plain callbacks.

#include <string>

#include <boost/signals2/connection.hpp>

#include "engine/core/Singleton.h"
#include "engine/ui/Panel.h"

namespace Engine {

class cListBox;
class cPicture;
class cText;
class cTextAnimButton;
class cTextBox;
class cYesNo;

class cSelectProfile : public cSingleton<cSelectProfile>, public cPanel {
public:
  using Callback = void (*)();

  // Set by the owner; called by callOnOk after a name was confirmed and by
  // callOnCancel after Exit or Cancel. Null: nothing is called.
  Callback okCallback = nullptr;
  Callback cancelCallback = nullptr;

  // Throws "Object already exist." while another instance exists. exitHidden
  // hides the Exit button after every load; loadNow loads "UI/SelectUser.xml"
  // from the resource manager at once (its exceptions pass on).
  cSelectProfile(bool exitHidden, bool loadNow);
  cSelectProfile(const cSelectProfile&) = delete;
  cSelectProfile& operator=(const cSelectProfile&) = delete;
  // Drops the key connections; the controls die with the panel; the instance
  // is cleared last.
  ~cSelectProfile() override;

  // The hash-keyed document "UI/SelectUser.xml" into loadXML.
  virtual void loadLayout();
  // Confirms the typed name (getTypedName; Enter too): nothing while it is empty;
  // otherwise the store is rebuilt for the name (a new name makes a new
  // profile), the panel fades out into its deletion and the OK callback runs.
  virtual void onOk(cView* sender);
  // Hides and disables the panel and asks StringConfirm with a yes/no dialog
  // answered by confirmDelete / declineDelete.
  virtual void onDelete(cView* sender);
  // Leaves without change (Escape too) when the list holds a name and the Exit
  // button is visible and enabled: the panel is disabled, stays alive, and the
  // cancel callback runs.
  virtual void onExit(cView* sender);
  // Leaves without change when the list holds a name: the panel fades out into
  // its deletion and the cancel callback runs.
  virtual void onCancel(cView* sender);
  // The store's profile names, in its sorted order; empty without a store.
  virtual void refreshList();

  // The OK button is enabled exactly while the typed name is not empty.
  void update() override;
  // The panel's loader, the three strings, then the children (missing ones are
  // skipped); Delete and Cancel start hidden, Exit too when exitHidden.
  void loadXML(const XmlNodePtr& node) override;
  // Connects Enter and Escape (on release) and, once constructed and with a
  // store, puts the current user's name in the name field.
  void onEnable() override;
  // Drops the key connections.
  void onDisable() override;

  // After every accepted keystroke: OK, its label, Delete and Cancel follow the
  // typed name (empty, a listed player's, or a new name).
  void onNameChanged();
  // A list item was clicked: it becomes the name and, at once, the current profile.
  void onUserSelected(unsigned index, cListBox* list);
  // The dialog's answers; they work on the registered instance and queue the
  // dialog for deletion. Yes deletes the named profile.
  static void confirmDelete(cYesNo* dialog);
  static void declineDelete(cYesNo* dialog);
  // Deletes the instance now when it is a closed panel queued for deletion, so
  // a new panel can be built before the queue is processed (in the same frame).
  static void releaseQueuedInstance();

  void callOnOk() const;
  void callOnCancel() const;

  // Whether the name filter lets ch into the name field: backspace always;
  // ASCII punctuation and symbols except '-', U+00A0..U+00BF, U+2116 and
  // U+0084, U+0093..U+0096 never; anything else when the field can draw it.
  bool acceptsNameCharacter(wchar_t ch) const;

  // The controls, owned through the view tree.
  cListBox* getUserList() const { return userList_; }
  cTextBox* getNameEdit() const { return nameEdit_; }
  cTextAnimButton* getOkButton() const { return okButton_; }
  cTextAnimButton* getExitButton() const { return exitButton_; }
  cTextAnimButton* getDeleteButton() const { return deleteButton_; }
  cTextAnimButton* getCancelButton() const { return cancelButton_; }
  cPicture* getBackground() const { return background_; }
  cPicture* getBigLogo() const { return bigLogo_; }
  cPicture* getNameUnderlay() const { return nameUnderlay_; }
  cText* getPrompt() const { return prompt_; }

  const std::wstring& getStringOk() const { return stringOk_; }
  const std::wstring& getStringNew() const { return stringNew_; }
  const std::wstring& getStringConfirm() const { return stringConfirm_; }
  // The question asked before a deletion: StringConfirm through the string
  // table, its first "%s" replaced by the typed name (the player the
  // answer deletes); a text without "%s" is asked as it stands.
  std::wstring getDeleteQuestion() const;
  bool isExitHidden() const { return exitHidden_; }

  // Characters a profile name never holds, whether the font has them or not.
  static bool isRefusedInName(wchar_t ch);
  // The name a typed text gives: without the white space around it, which the
  // box shows as nothing (" Wren" is "Wren"; spaces alone give the empty name).
  static std::wstring trimmedName(const std::wstring& typed);
  // The name the box stands for: the listed player whose name is the text, or
  // failing that whose name, trimmed, is the trimmed text (names stored before
  // they were trimmed); else the trimmed text, a new name.
  std::wstring getTypedName() const;
  // Replaces the profile store by one for user: the old one saves itself on
  // the way out; an empty user leaves no store. Taken by value: the user may be
  // the old store's own name.
  static void replaceProfiles(std::wstring user);

private:
  // Whether name is an item of the list, compared exactly.
  bool isListed(const std::wstring& name) const;
  void dropKeys();
  // The deletion itself, on the instance: see confirmDelete.
  void deleteNamedProfile();
  void returnFromDialog();

  cListBox* userList_;
  cTextBox* nameEdit_;
  cTextAnimButton* okButton_;
  cTextAnimButton* exitButton_;
  cTextAnimButton* deleteButton_;
  cTextAnimButton* cancelButton_;
  cPicture* background_;
  cPicture* bigLogo_;
  cPicture* nameUnderlay_;
  cText* prompt_;
  boost::signals2::scoped_connection enterKey_;
  boost::signals2::scoped_connection escapeKey_;
  bool exitHidden_;
  std::wstring stringOk_;
  std::wstring stringNew_;
  std::wstring stringConfirm_;
  bool constructed_ = false;
};

} // namespace Engine
