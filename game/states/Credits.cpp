// The credits dialog; see Credits.h.
#include "game/states/Credits.h"

#include "engine/core/String.h"
#include "engine/platform/ResourceManager.h"
#include "engine/ui/Control.h"

cCredits::cCredits(Engine::cView* parent) : Engine::cComposite(parent), returnButton_(new Engine::cTextAnimButton(this)) {
  // The button is built in the initialiser list, before this call, because loadXML passes it on to
  // be filled from the layout.
  loadXML(Engine::requireDocument(LAYOUT, "cCredits"));
  returnButton_->connectClick([this] { onReturn(); });
}

cCredits::~cCredits() {
  disable();
  hide();
}

void cCredits::loadXML(const Engine::XmlNodePtr& node) {
  Engine::cComposite::loadXML(node);
  Engine::loadChildControl(returnButton_, node, L"ReturnButton");
}

void cCredits::close() {
  // Goes before the fade, so the dialog takes no second Return while it is still visible.
  disable();
  fadeOut();
}

void cCredits::open() {
  fadeIn();
  enable();
}
