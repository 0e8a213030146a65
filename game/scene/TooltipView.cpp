// Tooltip panels of the level.
#include "game/scene/TooltipView.h"

#include "engine/core/FromString.h"
#include "engine/platform/Graphics.h"
#include "engine/ui/MultiText.h"
#include "game/scene/ResourceIconList.h"

using Engine::cVector2;

namespace {


// Searches with find because indexing would add an empty entry for an unknown tag. The null it
// returns is what lets the setters below ignore such tags.
template <class T>
T* byTag(const std::map<std::wstring, T*>& map, const std::wstring& tag) {
  const auto found = map.find(tag);
  return found != map.end() ? found->second : nullptr;
}

} // namespace

// Both lists are made here, before any layout is read, so getInRes() and getOutRes() have an
// object to refer to even when the layout has neither list.
cTooltipView::cTooltipView(Engine::cView* parent)
    : Engine::cPicture(parent), inRes_(new cResourceIconList(this)), outRes_(new cResourceIconList(this)) {}

cTooltipView::~cTooltipView() {
  hide();
  disable();
}

void cTooltipView::loadXML(const Engine::XmlNodePtr& node) {
  Engine::fromString(showDelayTime_, node->getAttribute(L"ShowDelayTime"));
  Engine::XmlNodePtr child;
  if (node->getChild(L"in_res", child)) inRes_->loadXML(child);
  if (node->getChild(L"out_res", child)) outRes_->loadXML(child);
  if (node->getChild(L"Panel", child)) {
    // The picture keys come from the "Panel" child and not from node itself, so the size that
    // placeAt() and update() work with is the panel's.
    Engine::cPicture::loadXML(child);
    Engine::fromString(offset_, child->getAttribute(L"Offset"));
  }
  Engine::XmlNodeList elements;
  if (node->getChild(L"Texts", child)) child->getChildren(elements);
  for (const Engine::XmlNodePtr& element : elements) {
    auto* text = new Engine::cMultiText(this);
    text->loadXML(element);
    text->show();
    text->enable();
    const std::wstring& tag = element->getAttribute(L"Tag");
    // A text without a tag, or with one already taken, is still a visible child; it just can't be
    // reached through getText().
    if (!tag.empty()) texts_.emplace(tag, text);
  }
  // The list is reused: in a layout without "Pics" it would still hold the "Texts" elements, and
  // each would be loaded again as a picture.
  elements.clear();
  if (node->getChild(L"Pics", child)) child->getChildren(elements);
  for (const Engine::XmlNodePtr& element : elements) {
    auto* picture = new Engine::cPicture(this);
    picture->loadXML(element);
    picture->show();
    picture->enable();
    const std::wstring& tag = element->getAttribute(L"Tag");
    if (!tag.empty()) pictures_.emplace(tag, picture);
  }
  hide();
}

// The position is the panel's centre, hence the half sizes. On an 800 by 600 screen, with a 200 by
// 100 panel and Offset (10, 10), the point (100, 500) gives x = 100 + 100 + 10 = 210 and y = 500 -
// 50 - 10 = 440.
void cTooltipView::placeAt(const cVector2& point) {
  const cVector2 screen = Engine::screenSize();
  const cVector2& size = getSize();
  cVector2 place;
  if (point.x <= screen.x * 0.5f) {
    setInverceX(false);
    place.x = point.x + size.x * 0.5f + offset_.x;
  } else {
    setInverceX(true);
    place.x = point.x - size.x * 0.5f - offset_.x;
  }
  if (point.y <= screen.y * 0.5f) {
    setInverceY(false);
    place.y = point.y + size.y * 0.5f + offset_.y;
  } else {
    setInverceY(true);
    place.y = point.y - size.y * 0.5f - offset_.y;
  }
  setPosition(place);
}

void cTooltipView::update() {
  const cVector2 screen = Engine::screenSize();
  const cVector2 position = getPosition();
  const cVector2 half = getSize() * 0.5f;
  // The comparisons are strict, so a panel that just touches an edge stays where it is.
  if (position.x - half.x < 0.0f || position.x + half.x > screen.x || position.y - half.y < 0.0f ||
      position.y + half.y > screen.y) {
    // Both axes are placed anew even when only one sticks out. In the right half Offset cancels
    // itself: a 200 wide panel centred at 750 on an 800 wide screen moves to 760 - 100 - 10 = 650.
    placeAt(position + offset_);
  }
  Engine::cPicture::update();
}

void cTooltipView::setAlpha(float alpha) {
  Engine::cPicture::setAlpha(alpha);
  forEachChild(&Engine::cControl::setAlpha, alpha);
}

void cTooltipView::showTip() { show(); }

void cTooltipView::hideTip() { hide(); }

void cTooltipView::setResources(cGameResources in, cGameResources out, cGameResources stock) {
  inRes_->setResources(in, stock);
  // Passing the amounts as their own stock means that no produced amount can exceed the stock it
  // is compared with.
  outRes_->setResources(out, out);
}

Engine::cMultiText* cTooltipView::getText(const std::wstring& tag) const { return byTag(texts_, tag); }

void cTooltipView::setText(const std::wstring& tag, const std::wstring& text) {
  if (Engine::cMultiText* found = getText(tag)) found->setText(text);
}

void cTooltipView::showText(const std::wstring& tag, bool show) {
  if (Engine::cMultiText* found = getText(tag)) found->setVisible(show);
}

Engine::cPicture* cTooltipView::getPicture(const std::wstring& tag) const { return byTag(pictures_, tag); }

// Besides changing the image this shows the picture, so one hidden earlier by hidePicture() comes
// back without a call to showPicture().
void cTooltipView::setPicture(const std::wstring& tag, const std::string& path) {
  Engine::cPicture* found = getPicture(tag);
  if (found == nullptr) return;
  found->setResource(path);
  found->show();
}

void cTooltipView::showPicture(const std::wstring& tag) {
  if (Engine::cPicture* found = getPicture(tag)) found->show();
}

void cTooltipView::hidePicture(const std::wstring& tag) {
  if (Engine::cPicture* found = getPicture(tag)) found->hide();
}
