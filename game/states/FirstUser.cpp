// The first player's name dialog; see FirstUser.h.
#include "game/states/FirstUser.h"

#include "engine/core/String.h"
#include "engine/platform/Input.h"
#include "engine/platform/InputCodes.h"
#include "engine/platform/ResourceManager.h"
#include "engine/ui/Control.h"
#include "engine/ui/SelectProfile.h"

namespace {

constexpr wchar_t kBackspace = 8;

} // namespace

cFirstUser::cFirstUser(Engine::cView* parent)
    : Engine::cComposite(parent), nameEdit_(new Engine::cTextBox(this)), okButton_(new Engine::cTextAnimButton(this)) {
  loadXML(Engine::requireDocument(LAYOUT, "cFirstUser"));
  // The OK button and the Enter key both end in onOk, so the two ways of confirming cannot differ.
  okButton_->connectClick([this] { onOk(); });
  nameEdit_->setFilter([this](wchar_t& ch) { return filterChar(ch); });
  nameEdit_->connectChange([this] { updateOkButton(); });
  hide();
  disable();
}

cFirstUser::~cFirstUser() {
  disable();
  hide();
}

void cFirstUser::loadXML(const Engine::XmlNodePtr& node) {
  Engine::cComposite::loadXML(node);
  Engine::loadChildControl(nameEdit_, node, L"NameEdit");
  Engine::loadChildControl(okButton_, node, L"OkButton");
}

void cFirstUser::onEnable() {
  Engine::cComposite::onEnable();
  if (Engine::cInput* input = Engine::getInput()) {
    // Assigning to the scoped connection drops the one it held, so enabling twice still leaves one
    // Enter handler.
    enter_ = input->connectKey(Engine::keyReleased(Engine::KEY_ENTER), [this] { onOk(); });
  }
  updateOkButton();
}

void cFirstUser::onDisable() {
  Engine::cComposite::onDisable();
  enter_.disconnect();
}

bool cFirstUser::filterChar(wchar_t& ch) const {
  // Tested before the other checks, since a control character need not have a glyph and a refusal
  // would stop the player correcting the name.
  if (ch == kBackspace) return true;
  if (Engine::cSelectProfile::isRefusedInName(ch)) return false;
  return nameEdit_->hasGlyph(ch);
}

void cFirstUser::updateOkButton() {
  // The trimmed name decides: three spaces count as empty, while " Ann " counts as "Ann".
  if (typedName().empty())
    okButton_->disable();
  else
    okButton_->enable();
}

std::wstring cFirstUser::typedName() const {
  return Engine::cSelectProfile::trimmedName(nameEdit_->getText());
}

void cFirstUser::onOk() {
  // Copied first: the hide below closes the dialog's state.
  const std::wstring name = typedName();
  // Enter arrives here without passing through the button, so a disabled OK does not stop it.
  if (name.empty()) return;
  hide();
  // Under a dialog state the hide may already have released this view, but its deletion is
  // deferred, so callback_ can still be read.
  if (callback_) callback_(name);
}
