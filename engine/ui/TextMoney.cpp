// The money text with its coin; see TextMoney.h.
#include "engine/ui/TextMoney.h"

#include "engine/ui/Picture.h"

namespace Engine {

cTextMoney::cTextMoney(cView* parent) : cPriceText(parent), coin_(new cPicture(this)) {}

cTextMoney::~cTextMoney() = default;

void cTextMoney::loadXML(const XmlNodePtr& node) {
  cPriceText::loadXML(node);
  loadChildControl(coin_, node, L"Coin", L"Can't find Coin");
  // The loaded coin position counts as an offset from the text, which the base loader has already
  // placed: a text at (100, 50) with a coin at (20, 0) puts the coin at (120, 50).
  coin_->setPosition(coin_->getPosition() + getPosition());
}

void cTextMoney::onEnable() {
  cPriceText::onEnable();
  if (coin_ != nullptr) coin_->setFrame(0);
}

void cTextMoney::onDisable() {
  cPriceText::onDisable();
  if (coin_ != nullptr) coin_->setFrame(1);
}

} // namespace Engine
