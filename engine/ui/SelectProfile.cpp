// The profile selection panel: list, name field, its filter, the buttons and the
// profile store's replacement on every choice; see SelectProfile.h.
#include "engine/ui/SelectProfile.h"

#include <algorithm>
#include <vector>

#include "engine/core/Profiles.h"
#include "engine/core/StringTable.h"
#include "engine/platform/Input.h"
#include "engine/platform/InputCodes.h"
#include "engine/platform/ResourceManager.h"
#include "engine/ui/ListBox.h"
#include "engine/ui/Picture.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAnimButton.h"
#include "engine/ui/TextBox.h"
#include "engine/ui/TextButton.h"
#include "engine/ui/YesNo.h"

namespace Engine {
namespace {

// The name filter receives backspace as an ordinary character, so acceptsNameCharacter needs its
// code to let it through.
constexpr wchar_t BACKSPACE = 0x0008;
const char* const LAYOUT_PATH = "UI/SelectUser.xml";

// Asks the store itself rather than the list on screen; the comparison is exact, so outer blanks
// and letter case count.
bool storeKnows(const cProfiles& store, const std::wstring& name) {
  std::vector<std::wstring> names;
  store.getNames(names);
  return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

// Digits, letters and the plain space pass. Of the ASCII punctuation only the hyphen gets through:
// 0x2D falls in the gap between 0x2C and 0x2E, while the underscore, 0x5F, is caught by the range
// 0x5B to 0x60.
bool cSelectProfile::isRefusedInName(wchar_t ch) {
  if ((ch >= 0x21 && ch <= 0x2C) || ch == 0x2E || ch == 0x2F || (ch >= 0x3A && ch <= 0x40) ||
      (ch >= 0x5B && ch <= 0x60) || (ch >= 0x7B && ch <= 0x7E))
    return true;
  // Ends just below 0xC0, where the accented Latin letters begin, so those stay usable in names.
  if (ch >= 0xA0 && ch <= 0xBF) return true;
  return ch == 0x2116 || ch == 0x84 || (ch >= 0x93 && ch <= 0x96);
}

std::wstring cSelectProfile::trimmedName(const std::wstring& typed) {
  // Unicode's white space; a box with a system font draws each as blank.
  const auto blank = [](wchar_t ch) {
    return (ch >= 0x09 && ch <= 0x0D) || ch == 0x20 || ch == 0x85 || ch == 0xA0 || ch == 0x1680 ||
           (ch >= 0x2000 && ch <= 0x200A) || ch == 0x2028 || ch == 0x2029 || ch == 0x202F || ch == 0x205F ||
           ch == 0x3000;
  };
  // The second loop stops at first, so a text of blanks alone gives an empty name. For two blanks,
  // "Ann Lee" and one blank, first is 2 and end is 9, which leaves the seven characters "Ann Lee"
  // with the inner blank kept.
  size_t first = 0, end = typed.size();
  while (first < end && blank(typed[first])) ++first;
  while (end > first && blank(typed[end - 1])) --end;
  return typed.substr(first, end - first);
}

// The name the panel acts on. An exact list entry wins, even one stored with outer blanks; next
// comes an entry that differs only in outer blanks, returned as stored, so that typing it does not
// create a near twin; otherwise the trimmed text is a new name. Empty means that no name was
// given, and callers must test for it.
std::wstring cSelectProfile::getTypedName() const {
  const std::wstring& text = nameEdit_->getText();
  if (isListed(text)) return text;
  const std::wstring name = trimmedName(text);
  if (name.empty()) return name;
  for (unsigned i = 0; i < userList_->getItemCount(); ++i) {
    std::wstring listed = userList_->getItemText(i);
    if (trimmedName(listed) == name) return listed;
  }
  return name;
}

// Takes the name by value because callers may read it from the very store deleted here. An empty
// name leaves the game without a store, which is why users of getProfiles test for null.
void cSelectProfile::replaceProfiles(std::wstring user) {
  delete getProfiles();
  if (!user.empty()) new cProfiles(user);
}

cSelectProfile::cSelectProfile(bool exitHidden, bool loadNow)
    : cSingleton<cSelectProfile>(),
      cPanel(nullptr),
      userList_(new cListBox(this)),
      nameEdit_(new cTextBox(this)),
      okButton_(new cTextAnimButton(this)),
      exitButton_(new cTextAnimButton(this)),
      deleteButton_(new cTextAnimButton(this)),
      cancelButton_(new cTextAnimButton(this)),
      background_(new cPicture(this)),
      bigLogo_(new cPicture(this)),
      nameUnderlay_(new cPicture(this)),
      prompt_(new cText(this)),
      exitHidden_(exitHidden) {
  // The handlers are virtual: a derived dialog replaces them.
  okButton_->connectClicked([this](cView* sender) { onOk(sender); });
  exitButton_->connectClicked([this](cView* sender) { onExit(sender); });
  deleteButton_->connectClicked([this](cView* sender) { onDelete(sender); });
  cancelButton_->connectClicked([this](cView* sender) { onCancel(sender); });
  nameEdit_->connectChange([this] { onNameChanged(); });
  userList_->selectionSignal.connect([this](unsigned index, cListBox* list) { onUserSelected(index, list); });
  nameEdit_->setFilter([this](wchar_t& ch) { return acceptsNameCharacter(ch); });
  // constructed_ is set only after this, so an onEnable that runs during loading connects the keys
  // but leaves the name field and buttons alone.
  if (loadNow) loadLayout();
  constructed_ = true;
}

// The key handlers capture this panel, so they must not outlive it, even when it is destroyed
// without having been disabled.
cSelectProfile::~cSelectProfile() { dropKeys(); }

void cSelectProfile::releaseQueuedInstance() {
  // Queued means closed: hidden, disabled and left by its owner, so nothing
  // reaches it any more and it can go now instead of at the frame's end.
  cSelectProfile* panel = getInstance();
  if (panel != nullptr && cView::getDeleteQueue().count(panel) != 0) delete panel;
}

void cSelectProfile::loadLayout() {
  cResourceManager* resources = getResourceManager();
  if (resources == nullptr) return;
  XmlNodePtr document = resources->getDocument(LAYOUT_PATH, true);
  loadXML(document);
}

void cSelectProfile::loadXML(const XmlNodePtr& node) {
  cPanel::loadXML(node);
  if (!node) return;
  // These two become the OK button's label for a listed and for a new name; stringConfirm_ is the
  // delete question, with %s standing for the name.
  stringOk_ = node->getAttribute(L"StringOK");
  stringNew_ = node->getAttribute(L"StringNew");
  stringConfirm_ = node->getAttribute(L"StringConfirm");

  loadChildControl(background_, node, L"Background");
  loadChildControl(bigLogo_, node, L"BigLogo");
  loadChildControl(nameUnderlay_, node, L"PodlogkaPodImia");
  loadChildControl(prompt_, node, L"EnterNameText");
  loadChildControl(nameEdit_, node, L"NameEdit");
  loadChildControl(okButton_, node, L"OkButton");

  XmlNodePtr child;
  if (node->getChild(L"ExitButton", child)) {
    exitButton_->loadXML(child);
    // Hidden after its own loading, so exitHidden_ has the last word over the layout.
    if (exitHidden_) exitButton_->hide();
  }
  loadChildControl(deleteButton_, node, L"DeleteButton");
  deleteButton_->hide();
  loadChildControl(cancelButton_, node, L"CancelButton");
  cancelButton_->hide();

  if (node->getChild(L"UserList", child)) {
    userList_->loadXML(child);
    // Profile names are the players' own words: shown and handed back exactly
    // as stored, never translated through the string table.
    userList_->getPrototype()->getLabel().setLocalized(false);
    refreshList();
  }
}

void cSelectProfile::refreshList() {
  userList_->clear();
  const cProfiles* store = getProfiles();
  if (store == nullptr) return;
  std::vector<std::wstring> names;
  store->getNames(names);
  for (const std::wstring& name : names) userList_->addItem(name);
}

void cSelectProfile::callOnOk() const {
  if (okCallback != nullptr) okCallback();
}

void cSelectProfile::callOnCancel() const {
  if (cancelCallback != nullptr) cancelCallback();
}

// Backspace is let through before the glyph test, which concerns drawable characters. That last
// test keeps out letters the name field could not show.
bool cSelectProfile::acceptsNameCharacter(wchar_t ch) const {
  if (ch == BACKSPACE) return true;
  if (isRefusedInName(ch)) return false;
  return nameEdit_->hasGlyph(ch);
}

bool cSelectProfile::isListed(const std::wstring& name) const {
  for (unsigned i = 0; i < userList_->getItemCount(); ++i)
    if (userList_->getItemText(i) == name) return true;
  return false;
}

// Chooses the buttons for the current name; Delete and Cancel take turns. With "Ann" listed,
// typing "An" offers stringNew_ and Cancel, and the final "n" switches to stringOk_ and Delete.
void cSelectProfile::onNameChanged() {
  const std::wstring name = getTypedName();
  if (name.empty()) {
    okButton_->disable();
    deleteButton_->hide();
    cancelButton_->show();
    return;
  }
  okButton_->show();
  okButton_->enable();
  if (isListed(name)) {
    okButton_->getLabel().setText(stringOk_);
    deleteButton_->show();
    cancelButton_->hide();
  } else {
    okButton_->getLabel().setText(stringNew_);
    deleteButton_->hide();
    cancelButton_->show();
  }
}

void cSelectProfile::onUserSelected(unsigned index, cListBox* list) {
  if (list == nullptr || index >= list->getItemCount()) return;
  const std::wstring name = list->getItemText(index);
  nameEdit_->setText(name);
  // The chosen profile becomes current at once, without waiting for OK; onCancel does not switch
  // back.
  replaceProfiles(name);
  deleteButton_->show();
  deleteButton_->enable();
  okButton_->show();
  okButton_->getLabel().setText(stringOk_);
  cancelButton_->hide();
}

// The Enter key calls this directly, whatever the state of the OK button, hence the test for an
// empty name.
void cSelectProfile::onOk(cView* /*sender*/) {
  const std::wstring name = getTypedName();
  if (name.empty()) return;
  // A name the store does not know becomes a new profile.
  delete getProfiles();
  new cProfiles(name);
  disable();
  fadeOutAndDelete();
  // Runs last, so the callback already finds the chosen player's store in place.
  callOnOk();
}

void cSelectProfile::onDelete(cView* /*sender*/) {
  // The dialog is made before the panel goes away, so a dialog that cannot be
  // loaded leaves the panel in use rather than hidden for good.
  auto* dialog = new cYesNo(nullptr);
  dialog->setYesCallback(&cSelectProfile::confirmDelete);
  dialog->setNoCallback(&cSelectProfile::declineDelete);
  dialog->setText(getDeleteQuestion());
  // Disabling drops the Enter and Escape keys while the dialog is open. It also keeps the name
  // field as it is, which matters because deleteNamedProfile reads the name from there again.
  disable();
  hide();
  dialog->show();
  dialog->enable();
}

std::wstring cSelectProfile::getDeleteQuestion() const {
  cStringTable* table = cStringTable::getInstance();
  // The name goes in after translation, so it is never translated itself. "Delete %s?" with "Ann"
  // finds the mark at 7 and replaces its two characters, giving "Delete Ann?". Without a string
  // table the untranslated text is used.
  std::wstring question = table != nullptr ? std::wstring(table->translate(stringConfirm_)) : stringConfirm_;
  const size_t at = question.find(L"%s");
  if (at != std::wstring::npos) question.replace(at, 2, getTypedName());
  return question;
}

void cSelectProfile::deleteNamedProfile() {
  const std::wstring name = getTypedName();
  cProfiles* store = getProfiles();
  if (name.empty() || store == nullptr) return;
  // The store holds only the current player's values and drops them when it
  // deletes a profile. A listed name other than the current one (typed, not
  // chosen) is made current first, so the current player's values are saved.
  if (store->getCurrentUser() != name && storeKnows(*store, name)) {
    replaceProfiles(name);
    // replaceProfiles deleted the object store pointed to, so the pointer must be fetched again
    // before use.
    store = getProfiles();
  }
  store->deleteProfile(name);
  refreshList();
  deleteButton_->hide();
  nameEdit_->setText(L"");
  // onExit tests this button's visibility, so hiding it blocks Escape as well as the click.
  exitButton_->hide();
  // The store chose the first remaining name as current (or none).
  replaceProfiles(store->getCurrentUser());
}

void cSelectProfile::returnFromDialog() {
  // Enabling runs onEnable, which reconnects the keys and puts the current player's name in the
  // field, replacing whatever was typed.
  enable();
  show();
}

void cSelectProfile::confirmDelete(cYesNo* dialog) {
  cView::deleteLater(dialog);
  cSelectProfile* panel = getInstance();
  if (panel == nullptr) return;
  // Must come before returnFromDialog: enabling the panel overwrites the name field with the
  // current player, and a different profile could then be deleted.
  panel->deleteNamedProfile();
  panel->returnFromDialog();
  // With no profile left there is nothing to go back to, so Cancel is shown but disabled. This
  // follows returnFromDialog because onEnable may enable Cancel again.
  if (panel->userList_->getItemCount() == 0) {
    panel->deleteButton_->hide();
    panel->cancelButton_->show();
    panel->cancelButton_->disable();
  }
}

void cSelectProfile::declineDelete(cYesNo* dialog) {
  cView::deleteLater(dialog);
  if (cSelectProfile* panel = getInstance()) panel->returnFromDialog();
}

// Also reached by Escape, so the button's own state is checked here. Unlike onCancel, it only
// disables the panel and does not fade or delete it.
void cSelectProfile::onExit(cView* /*sender*/) {
  if (userList_->getItemCount() == 0) return;
  if (!exitButton_->isVisible() || !exitButton_->isEnabled()) return;
  disable();
  callOnCancel();
}

void cSelectProfile::onCancel(cView* /*sender*/) {
  if (userList_->getItemCount() == 0) return;
  disable();
  fadeOutAndDelete();
  callOnCancel();
}

void cSelectProfile::update() {
  cPanel::update();
  const bool named = !getTypedName().empty();
  // Compared first, so enable or disable is called only on a change and not on every frame.
  if (okButton_->getEnabledFlag() != named) {
    if (named)
      okButton_->enable();
    else
      okButton_->disable();
  }
}

void cSelectProfile::onEnable() {
  cPanel::onEnable();
  if (cInput* input = getInput()) {
    enterKey_ = input->connectKey(keyReleased(KEY_ENTER), [this] { onOk(nullptr); });
    escapeKey_ = input->connectKey(keyReleased(KEY_ESCAPE), [this] { onExit(nullptr); });
  }
  const cProfiles* store = getProfiles();
  if (store == nullptr || !constructed_) return;
  nameEdit_->setText(store->getCurrentUser());
  onNameChanged();
  cancelButton_->enable();
}

void cSelectProfile::onDisable() {
  cPanel::onDisable();
  dropKeys();
}

void cSelectProfile::dropKeys() {
  enterKey_.disconnect();
  escapeKey_.disconnect();
}

} // namespace Engine
