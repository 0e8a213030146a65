// The game's yes/no question; see YesNoPanel.h.
#include "game/states/YesNoPanel.h"

#include "engine/core/String.h"
#include "engine/platform/Input.h"
#include "engine/platform/InputCodes.h"
#include "engine/platform/ResourceManager.h"
#include "engine/ui/Control.h"
#include "engine/ui/MultiText.h"
#include "engine/ui/TextAnimButton.h"
#include "game/states/DialogState.h"
#include "game/states/GameEngine.h"

// Shows a yes/no question and turns a click or a key release into its answer. The constructor
// creates the children before loadXML fills them, and connects hide to both buttons before ask can
// add the asker's handlers, which is what puts hide first in each click. Keys join the same path,
// since press emits the button's own click signal.
cYesNoPanel::cYesNoPanel(Engine::cView* parent, const std::string& layoutPath)
    : Engine::cComposite(parent),
      yes_(new Engine::cTextAnimButton(this)),
      no_(new Engine::cTextAnimButton(this)),
      text_(new Engine::cMultiText(this)) {
  loadXML(Engine::requireDocument(layoutPath.empty() ? DEFAULT_LAYOUT : layoutPath.c_str(), "cYesNoPanel"));
  yes_->connectClick([this] { hide(); });
  no_->connectClick([this] { hide(); });
  // Without an input object no key is connected, and only the buttons answer.
  if (Engine::cInput* input = Engine::getInput()) {
    enterKey_ = input->connectKey(Engine::keyReleased(Engine::KEY_ENTER), [this] { press(yes_); });
    spaceKey_ = input->connectKey(Engine::keyReleased(Engine::KEY_SPACE), [this] { press(yes_); });
    escapeKey_ = input->connectKey(Engine::keyReleased(Engine::KEY_ESCAPE), [this] { onEscapeKey(); });
  }
}

cYesNoPanel::~cYesNoPanel() {
  // The key handlers capture this, so none may outlive the panel.
  enterKey_.disconnect();
  spaceKey_.disconnect();
  escapeKey_.disconnect();
}

void cYesNoPanel::loadXML(const Engine::XmlNodePtr& node) {
  Engine::cComposite::loadXML(Engine::getRequiredChild(node, L"StyleCommon", L"Style"));
  Engine::loadChildControl(yes_, node, L"YesButton");
  Engine::loadChildControl(no_, node, L"NoButton");
  Engine::loadChildControl(text_, node, L"Text");
}

void cYesNoPanel::ask(const std::wstring& question, const std::function<void()>& yes,
                      const std::function<void()>& no, EscapeKey escape) {
  auto* state = CDialogState<cYesNoPanel>::instance();
  state->setPopOnClose(true);
  CGameEngine::instance().pushState(state);
  cYesNoPanel& panel = *state->getDialog();
  panel.setEscapeKey(escape);
  panel.connectYes(yes);
  // Calling an empty std::function throws, so a missing no stays unconnected.
  if (no) panel.connectNo(no);
  panel.setQuestion(question);
}

void cYesNoPanel::connectYes(const std::function<void()>& handler) { yes_->connectClick(handler); }

void cYesNoPanel::connectNo(const std::function<void()>& handler) { no_->connectClick(handler); }

void cYesNoPanel::setQuestion(const std::wstring& question) { text_->setText(question, true); }

void cYesNoPanel::press(Engine::cTextAnimButton* button) {
  // If Enter and Space are released together, the first hides the panel and the second stops here.
  if (!answerable()) return;
  button->clickSignal(button);
}

void cYesNoPanel::onEscapeKey() {
  if (escape_ == EscapeKey::AnswersNo) {
    press(no_);
  } else if (answerable()) {
    // Closing bypasses the click signal, and with it the check in press, so this branch tests
    // answerable itself.
    hide();
  }
}
