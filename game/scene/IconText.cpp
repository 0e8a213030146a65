// Items of the resource icon lists.
#include "game/scene/IconText.h"

#include "engine/core/FromString.h"

// Pairs a text with an icon picture held as its child, and switches the icon's frame when the item
// is enabled or disabled.
cIconText::cIconText(Engine::cView* parent) : Engine::cText(parent), icon_(new Engine::cPicture(this)) {}

cIconText::cIconText(const cIconText& other)
    : Engine::cText(other),
      icon_(new Engine::cPicture(*other.icon_)),
      hasDisableView_(other.hasDisableView_),
      amount_(other.amount_),
      criterion_(other.criterion_) {
  icon_->setParent(this);
  if (other.icon_->getVisibleFlag()) icon_->show();
}

void cIconText::loadXML(const Engine::XmlNodePtr& node) {
  Engine::cText::loadXML(node);
  Engine::XmlNodePtr icon;
  // Thrown as a character string, so a handler for std::string does not catch it.
  if (!node->getChild(L"Icon", icon)) throw "cIconText::loadXML(): can't find Icon tag";
  Engine::fromString(hasDisableView_, node->getAttribute(L"HasDisableView"));
  icon_->loadXML(icon);
  // Needs the text's position loaded first: a text at (100, 20) and an icon offset of (-30, 0) put
  // the icon at (70, 20).
  icon_->setPosition(icon_->getPosition() + getPosition());
}

void cIconText::onEnable() {
  Engine::cText::onEnable();
  if (hasDisableView_) icon_->setFrame(0);
}

void cIconText::onDisable() {
  Engine::cText::onDisable();
  if (hasDisableView_) icon_->setFrame(1);
}

void cIconText::setIcon(const std::string& path) { icon_->setResource(path); }

void cIconText::setText(const std::wstring& text) {
  Engine::cText::setText(text);
  layoutGlyphs();
}
