// The modal tutorial tip's view.
#include "game/states/ModalTutorStateView.h"

#include <string>

#include "engine/core/String.h"
#include "engine/platform/ResourceManager.h"
#include "engine/ui/Control.h"
#include "engine/ui/TextAnimButton.h"
#include "game/states/ModalTutorState.h"

// Builds the tip view from its layout and routes a click on its OK button to
// ModalTutorState::close, which shows the next waiting tip or, with none left, pops the state.
cModalTutorStateView::cModalTutorStateView(Engine::cView* parent)
    : cTutorTipView(parent), okButton_(new Engine::cTextAnimButton(this)) {
  // The button must exist before this call, because loadXML configures and wires it; during
  // construction the call reaches this class's version.
  loadXML(Engine::requireDocument(LAYOUT_FILE, "cModalTutorStateView"));
}

cModalTutorStateView::~cModalTutorStateView() = default;

void cModalTutorStateView::loadXML(const Engine::XmlNodePtr& node) {
  cTutorTipView::loadXML(node);
  Engine::loadChildControl(okButton_, node, L"OkButton");
  okButton_->connectClicked([this](Engine::cView* clicked) { onOk(clicked); });
}

void cModalTutorStateView::setTip(const TutorialTip& tip) { cTutorTipView::setTip(tip); }

void cModalTutorStateView::onOk(Engine::cView*) { ModalTutorState::instance()->close(); }
