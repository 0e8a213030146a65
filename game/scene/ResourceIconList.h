#pragma once
// cResourceIconList: a set of resource amounts shown as a row or a compact block
// of items (cIconText), each the resource's icon "Units/Icons/<name>.jpg" with
// its amount. Every amount is compared with a second set, the criterion: an item
// that asks for more than the criterion holds is disabled and drawn in the
// warning colour. Items are made from the list's prototype on demand and reused.

#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/ui/Control.h"
#include "game/model/GameResources.h"
#include "game/scene/IconText.h"

class cResourceIconList : public Engine::cControl {
public:
  explicit cResourceIconList(Engine::cView* parent = nullptr);
  cResourceIconList(const cResourceIconList&) = delete;
  cResourceIconList& operator=(const cResourceIconList&) = delete;

  // The control's keys, the colours, the six flags, "linear_offset",
  // "compact_offset" (an empty attribute keeps the default) and the optional
  // child "ItemProto" into the hidden prototype item.
  void loadXML(const Engine::XmlNodePtr& node) override;

  // Shows amounts (every entry, in resource id order) against criteria.
  void setResources(cGameResources amounts, cGameResources criteria);
  // Texts, colours, enabling and places of the items in use.
  void layout();

  virtual bool getShowWithCriteria() const { return showWithCriteria_; }
  virtual void setShowWithCriteria(bool on) { showWithCriteria_ = on; }
  virtual bool getShowIfZero() const { return showIfZero_; }
  virtual void setShowIfZero(bool on) { showIfZero_ = on; }
  virtual bool getShowWithX() const { return showWithX_; }
  virtual void setShowWithX(bool on) { showWithX_ = on; }
  virtual bool getShowWithPlus() const { return showWithPlus_; }
  virtual void setShowWithPlus(bool on) { showWithPlus_ = on; }
  virtual bool getShowOnlyIcons() const { return showOnlyIcons_; }
  virtual void setShowOnlyIcons(bool on) { showOnlyIcons_ = on; }
  virtual bool getCompact() const { return compact_; }
  virtual void setCompact(bool on) { compact_ = on; }

  const std::vector<cIconText*>& getItems() const { return items_; }
  unsigned getUsedItems() const { return usedItems_; }
  cIconText& getItemProto() const { return *itemProto_; }
  const Engine::cColor& getDisableTextColor() const { return disableTextColor_; }
  const Engine::cColor& getEnableTextColor() const { return enableTextColor_; }

private:
  // Colour and enabling of a shown item.
  void markItem(cIconText& item) const;
  void layoutRow();
  void layoutCompact();

  Engine::cColor disableTextColor_{1.0f, 96.0f / 255.0f, 96.0f / 255.0f, 1.0f};
  Engine::cColor enableTextColor_{224.0f / 255.0f, 224.0f / 255.0f, 0.0f, 1.0f};
  bool showWithCriteria_ = false;
  bool showIfZero_ = false;
  bool showWithX_ = false;
  bool showWithPlus_ = false;
  bool showOnlyIcons_ = false;
  bool compact_ = true;
  Engine::cVector2 linearOffset_;
  Engine::cVector2 compactOffset_;
  std::vector<cIconText*> items_;  // children: owned through the view tree
  cGameResources amountSet_;
  cGameResources criterionSet_;
  cIconText* itemProto_;
  unsigned usedItems_ = 0;
};
