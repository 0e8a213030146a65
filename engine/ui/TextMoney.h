#pragma once
// Engine::cTextMoney: a price text with a coin picture beside it. The coin's
// frame 0 is its enabled look and frame 1 its disabled look; the coin follows
// the text's enabling.

#include "engine/ui/PriceText.h"

namespace Engine {

class cPicture;

class cTextMoney : public cPriceText {
public:
  // Makes the coin (a child picture, owned through the view tree).
  explicit cTextMoney(cView* parent = nullptr);
  ~cTextMoney() override;

  // The price text's attributes, then the required child "Coin" into the
  // coin, which is moved to its loaded position plus the text's position.
  // Throws the narrow cString "Can't find Coin" when the child is missing.
  void loadXML(const XmlNodePtr& node) override;
  // The view's enabling, then the coin shows frame 0.
  void onEnable() override;
  // The text's disabling, then the coin shows frame 1.
  void onDisable() override;

  cPicture* getCoin() const { return coin_; }

private:
  cPicture* coin_ = nullptr;
};

} // namespace Engine
