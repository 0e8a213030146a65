// The stand-alone profile picker; see SelectUser.h.
#include "game/states/SelectUser.h"

#include <vector>

#include "engine/core/Profiles.h"
#include "engine/core/String.h"
#include "engine/platform/Input.h"
#include "engine/platform/InputCodes.h"
#include "engine/platform/ResourceManager.h"
#include "engine/ui/Control.h"
#include "engine/ui/SelectProfile.h"
#include "engine/ui/TextButton.h"
#include "game/states/DialogState.h"
#include "game/states/GameEngine.h"
#include "game/states/YesNoPanel.h"

namespace {

// Offers the stored profile names and hands the chosen one to the owner through callbacks. The
// name field holds the choice: selecting a list item copies its text there, and OK, Delete and the
// OK caption all go by that text. The list is a copy of the store's names, so fillList() has to
// run again after the store changes, and before updateButtons() judges a name against it. Deleting
// replaces the store and then returns to the cleared dialog.
constexpr wchar_t BACKSPACE = 0x0008;

} // namespace

cSelectUser::cSelectUser(Engine::cView* parent)
    : Engine::cComposite(parent),
      userList_(new Engine::cListBox(this)),
      nameEdit_(new Engine::cTextBox(this)),
      okButton_(new Engine::cTextAnimButton(this)),
      exitButton_(new Engine::cTextAnimButton(this)),
      deleteButton_(new Engine::cTextAnimButton(this)) {
  // The layout is loaded before the handlers are connected, so the first filling of the controls
  // triggers none of them; loadXML() sets the buttons itself.
  loadXML(Engine::requireDocument(LAYOUT, "cSelectUser"));
  nameEdit_->connectChange([this] { updateButtons(); });
  nameEdit_->setFilter([this](wchar_t& ch) { return filterChar(ch); });
  userList_->selectionSignal.connect([this](unsigned index, Engine::cListBox* list) { onSelect(index, list); });
  okButton_->connectClicked([this](Engine::cView*) { onOk(); });
  deleteButton_->connectClicked([this](Engine::cView*) { onDelete(); });
  exitButton_->connectClicked([this](Engine::cView*) { onExit(); });
}

cSelectUser::~cSelectUser() {
  enterKey_.disconnect();
  escapeKey_.disconnect();
}

void cSelectUser::loadXML(const Engine::XmlNodePtr& node) {
  Engine::cComposite::loadXML(node);
  if (node) {
    okText_ = node->getAttribute(L"StringOK");
    newText_ = node->getAttribute(L"StringNew");
    deleteQuestion_ = node->getAttribute(L"StringConfirm");
  }
  Engine::loadChildControl(nameEdit_, node, L"NameEdit");
  Engine::loadChildControl(okButton_, node, L"OkButton");
  Engine::loadChildControl(exitButton_, node, L"ExitButton");
  Engine::loadChildControl(deleteButton_, node, L"DeleteButton");
  Engine::loadChildControl(userList_, node, L"UserList");
  // Players' names are their own words: listed and handed back exactly as
  // stored, never looked up in the string table.
  userList_->getPrototype()->getLabel().setLocalized(false);
  deleteButton_->hide();
  fillList();
  updateButtons();
}

// Assigning to a scoped connection drops the one it held, so enabling twice still leaves one
// handler per key. onOk() and onExit() check for themselves whether they may act, because a key
// does not pass through a button's state.
void cSelectUser::onEnable() {
  Engine::cComposite::onEnable();
  if (Engine::cInput* input = Engine::getInput()) {
    enterKey_ = input->connectKey(Engine::keyReleased(Engine::KEY_ENTER), [this] { onOk(); });
    escapeKey_ = input->connectKey(Engine::keyReleased(Engine::KEY_ESCAPE), [this] { onExit(); });
  }
}

void cSelectUser::onDisable() {
  Engine::cComposite::onDisable();
  enterKey_.disconnect();
  escapeKey_.disconnect();
}

// Backspace is let through by its code, so that erasing does not depend on the field having a
// glyph for it.
bool cSelectUser::filterChar(wchar_t& ch) { return ch == BACKSPACE || nameEdit_->hasGlyph(ch); }

void cSelectUser::fillList() {
  userList_->clear();
  const Engine::cProfiles* store = Engine::getProfiles();
  if (store == nullptr) return;
  std::vector<std::wstring> names;
  store->getNames(names);
  for (const std::wstring& name : names) userList_->addItem(name);
}

// Compares with the list, not the store, exactly and with case. With "Ann" listed, typing "ann"
// counts as new, so updateButtons() puts newText_ on OK and hides Delete.
bool cSelectUser::nameExists() const {
  const std::wstring& name = nameEdit_->getText();
  for (unsigned i = 0; i < userList_->getItemCount(); ++i) {
    if (userList_->getItemText(i) == name) return true;
  }
  return false;
}

void cSelectUser::updateButtons() {
  okButton_->show();
  if (nameEdit_->getText().empty()) {
    okButton_->getLabel().setText(okText_);
    okButton_->disable();
    deleteButton_->hide();
    return;
  }
  okButton_->enable();
  if (nameExists()) {
    okButton_->getLabel().setText(okText_);
    deleteButton_->show();
  } else {
    okButton_->getLabel().setText(newText_);
    deleteButton_->hide();
  }
}

void cSelectUser::onSelect(unsigned index, Engine::cListBox* list) {
  // An index past the end is ignored; that covers an unsigned -1 and, on an empty list, every
  // index.
  if (list == nullptr || index >= list->getItemCount()) return;
  nameEdit_->setText(list->getItemText(index));
  deleteButton_->show();
  deleteButton_->enable();
  okButton_->show();
  okButton_->enable();
  okButton_->getLabel().setText(okText_);
}

void cSelectUser::onOk() {
  // A copy, so the name given to onChosen stays valid even if the callback changes the field.
  const std::wstring name = nameEdit_->getText();
  if (name.empty()) return;
  hide();
  if (onChosen) onChosen(name);
}

void cSelectUser::onExit() {
  // Escape comes here too, so while a deletion keeps Exit hidden the key is refused as well, until
  // reset() shows the button again.
  if (userList_->getItemCount() == 0 || !exitButton_->isEnabled() || !exitButton_->isVisible()) return;
  hide();
  if (onClosed) onClosed();
}

void cSelectUser::onDelete() {
  // The name is not captured with the question: confirmDelete() reads the field when Yes is
  // answered.
  cYesNoPanel::ask(deleteQuestion_, [this] { confirmDelete(); }, [this] { reshow(); });
}

void cSelectUser::confirmDelete() {
  const std::wstring name = nameEdit_->getText();
  bool deleted = false;
  if (!name.empty() && Engine::getProfiles() != nullptr) {
    // A store spent by a deletion saves nothing more, so the current player's
    // latest values would be lost when another listed player is deleted: that
    // player is made current first, and the old store saves on its way out.
    if (Engine::getProfiles()->getCurrentUser() != name && nameExists()) Engine::cSelectProfile::replaceProfiles(name);
    // Fetched after the possible switch above, which replaces the store. With Ann current and Bob
    // named, Bob is made current first and only then deleted.
    Engine::cProfiles* store = Engine::getProfiles();
    store->deleteProfile(name);
    fillList();
    deleteButton_->hide();
    nameEdit_->setText(L"");
    Engine::cSelectProfile::replaceProfiles(store->getCurrentUser());
    deleted = true;
  }
  // Runs even when nothing was deleted: with an empty name or no store, Yes just leads back to the
  // cleared dialog.
  reset();
  // Has to follow reset(), which shows Exit again.
  if (deleted) exitButton_->hide();
}

void cSelectUser::reset() {
  show();
  exitButton_->show();
  nameEdit_->setText(L"");
  fillList();
  updateButtons();
}
