#pragma once
// cIconText: one item of a resource icon list: a text (the amount) with a
// resource icon beside it. With HasDisableView the icon's second frame shows
// while the item is disabled (the stock cannot pay it).

#include <string>

#include "engine/ui/Picture.h"
#include "engine/ui/Text.h"

class cIconText : public Engine::cText {
public:
  explicit cIconText(Engine::cView* parent = nullptr);
  // A clone of a prototype: text settings, the three values and a copy of the
  // icon as its own child.
  cIconText(const cIconText& other);
  cIconText& operator=(const cIconText&) = delete;

  // The text's keys, "HasDisableView" and the required child "Icon" (its
  // position an offset from the text's); without "Icon" throws the character
  // string "cIconText::loadXML(): can't find Icon tag".
  void loadXML(const Engine::XmlNodePtr& node) override;
  void onEnable() override;
  void onDisable() override;

  // The icon's picture becomes the image at path (nothing when it is missing).
  void setIcon(const std::string& path);
  // Sets the text and lays it out now (the text's own setText lays out later).
  void setText(const std::wstring& text);

  virtual int getAmount() const { return amount_; }
  virtual void setAmount(int amount) { amount_ = amount; }
  virtual int getCriterion() const { return criterion_; }
  virtual void setCriterion(int criterion) { criterion_ = criterion; }

  Engine::cPicture& getIcon() const { return *icon_; }
  bool hasDisableView() const { return hasDisableView_; }

private:
  Engine::cPicture* icon_;  // a child: owned through the view tree
  bool hasDisableView_ = false;
  int amount_ = 0;
  int criterion_ = 0;
};
