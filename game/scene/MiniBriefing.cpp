// The tutorial's short-lived text popups.
#include "game/scene/MiniBriefing.h"

#include "engine/core/FromString.h"
#include "engine/core/String.h"
#include "engine/platform/DataFileRefusal.h"
#include "engine/platform/ResourceManager.h"
#include "engine/platform/Timer.h"
#include "engine/ui/Control.h"
#include "engine/ui/MultiText.h"

// Makes self-owned popups that stack in rows and time themselves out. The constructor loads the
// layout and enters the popup in the shared set live(); takeFreeRow reads that set to choose a
// row, and restart sets the text and the countdown that update runs down.
cMiniBriefing* cMiniBriefing::show(const std::wstring& text) {
  auto* popup = new cMiniBriefing(nullptr);
  popup->takeFreeRow();
  popup->restart(text);
  return popup;
}

void cMiniBriefing::takeFreeRow() {
  std::set<size_t> taken;
  for (const cMiniBriefing* popup : live()) {
    // A popup that has run out stays in the set until its deletion, so only visible ones hold a
    // row. With rows 0 and 2 held, the new popup takes row 1.
    if (popup != this && popup->isVisible()) taken.insert(popup->row_);
  }
  while (taken.count(row_) != 0) ++row_;
  moveBy(Engine::cVector2(0.0f, static_cast<float>(row_) * (getSize().y + ROW_GAP)));
}

cMiniBriefing::cMiniBriefing(Engine::cView* parent)
    : Engine::cPicture(parent), text_(new Engine::cMultiText(this)) {
  loadXML(Engine::requireDocument(LAYOUT_FILE, "cMiniBriefing"));
  // Entered only after loading: a constructor that throws runs no destructor, which would leave a
  // dead pointer in the set.
  live().insert(this);
}

cMiniBriefing::~cMiniBriefing() { live().erase(this); }

std::set<cMiniBriefing*>& cMiniBriefing::live() {
  static std::set<cMiniBriefing*> popups;
  return popups;
}

void cMiniBriefing::releaseAll() {
  // Deletion has to be deferred, since the destructor erases from the set walked here.
  for (cMiniBriefing* popup : live()) Engine::cView::deleteLater(popup);
}

void cMiniBriefing::restart(const std::wstring& text) {
  remaining_ = showTime_;
  Engine::cView::show();
  text_->setText(text);
}

void cMiniBriefing::loadXML(const Engine::XmlNodePtr& node) {
  Engine::cPicture::loadXML(node);
  const std::wstring& showTime = node->getAttribute(L"ShowTime");
  if (showTime.empty()) {
    throw Engine::cDataFileRefusal(std::string("ShowTime is missing in ") + LAYOUT_FILE);
  }
  Engine::fromString(showTime_, showTime);
  Engine::loadChildControl(text_, node, L"Text");
}

void cMiniBriefing::update() {
  Engine::cPicture::update();
  remaining_ -= Engine::scaledFrameTime();
  if (remaining_ < 0.0f) {
    remaining_ = 0.0f;
    hide();
    disable();
    Engine::cView::deleteLater(this);
  }
}
