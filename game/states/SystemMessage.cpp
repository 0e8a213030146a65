// The notice with one OK button; see SystemMessage.h.
#include "game/states/SystemMessage.h"

#include "engine/core/String.h"
#include "engine/platform/ResourceManager.h"
#include "engine/ui/Control.h"
#include "engine/ui/TextAnimButton.h"
#include "game/states/GameEngine.h"

cSystemMessage::cSystemMessage(Engine::cView* parent)
    : Engine::cPanel(parent), ok_(new Engine::cTextAnimButton(this)) {
  ok_->connectClick([this] { onOk(); });
  loadXML(Engine::requireDocument(LAYOUT, "cSystemMessage"));
  // One hook per engine run deletes what is open at its shutdown; the hook
  // goes with that shutdown, so the next run's first message adds it again.
  static bool hooked = false;
  if (!hooked) {
    hooked = true;
    CGameEngine::instance().addReleaseHook([] {
      hooked = false;
      releaseOpen();
    });
  }
  open().insert(this);
}

cSystemMessage::~cSystemMessage() {
  open().erase(this);
  disable();
  hide();
}

std::set<cSystemMessage*>& cSystemMessage::open() {
  static std::set<cSystemMessage*> messages;
  return messages;
}

void cSystemMessage::releaseOpen() {
  while (!open().empty()) delete *open().begin();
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
