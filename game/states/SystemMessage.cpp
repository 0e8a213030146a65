// The notice with one OK button; see SystemMessage.h.
#include "game/states/SystemMessage.h"

#include "engine/core/String.h"
#include "engine/platform/ResourceManager.h"
#include "engine/ui/Control.h"
#include "engine/ui/TextAnimButton.h"

cSystemMessage::cSystemMessage(Engine::cView* parent)
    : Engine::cPanel(parent), ok_(new Engine::cTextAnimButton(this)) {
  ok_->connectClick([this] { onOk(); });
  Engine::cResourceManager* resources = Engine::getResourceManager();
  if (resources == nullptr) throw Engine::cString<std::string>("cSystemMessage: no resource manager");
  loadXML(resources->getDocument(LAYOUT, true));
}

cSystemMessage::~cSystemMessage() {
  disable();
  hide();
}

void cSystemMessage::loadXML(const Engine::XmlNodePtr& node) {
  Engine::cPanel::loadXML(node);
  Engine::loadChildControl(ok_, node, L"OkButton");
  ok_->enable();
}

void cSystemMessage::onOk() {
  if (closedFlag_) return;
  closed_(this);
  closedFlag_ = true;
  deleteLater(this);
}
