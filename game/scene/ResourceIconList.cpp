// Resource lists of the tooltips: rows and compact blocks of icon items.
#include "game/scene/ResourceIconList.h"

#include <string>

#include "engine/core/FromString.h"
#include "engine/core/String.h"
#include "game/model/GameConfig.h"

using Engine::cVector2;

// Shows resource amounts as icon items taken from a growing pool. setResources stores both sets,
// fills the first usedItems_ items and calls layout, which places them as a row or a compact block
// and marks those beyond the criterion. The prototype is a hidden child from which new items are
// copied, so loadXML has to run before the first setResources for its item layout to reach them.
cResourceIconList::cResourceIconList(Engine::cView* parent)
    : Engine::cControl(parent), itemProto_(new cIconText(this)) {
  itemProto_->hide();
}

void cResourceIconList::loadXML(const Engine::XmlNodePtr& node) {
  Engine::cControl::loadXML(node);
  Engine::fromString(disableTextColor_, node->getAttribute(L"DisableTextColor"));
  Engine::fromString(enableTextColor_, node->getAttribute(L"EnableTextColor"));
  Engine::fromString(showWithCriteria_, node->getAttribute(L"ShowWithCriteria"));
  Engine::fromString(showIfZero_, node->getAttribute(L"ShowIfZero"));
  Engine::fromString(showWithX_, node->getAttribute(L"ShowWithX"));
  Engine::fromString(showWithPlus_, node->getAttribute(L"ShowWithPlus"));
  Engine::fromString(showOnlyIcons_, node->getAttribute(L"ShowOnlyIcons"));
  Engine::fromString(compact_, node->getAttribute(L"Compact"));
  Engine::fromString(linearOffset_, node->getAttribute(L"linear_offset"));
  Engine::fromString(compactOffset_, node->getAttribute(L"compact_offset"));
  Engine::XmlNodePtr proto;
  if (node->getChild(L"ItemProto", proto)) itemProto_->loadXML(proto);
  itemProto_->hide();
}

void cResourceIconList::setResources(cGameResources amounts, cGameResources criteria) {
  amountSet_ = amounts;
  criterionSet_ = criteria;
  // Items beyond the new number of entries stay hidden in the pool. Going from four resources to
  // two and back to three makes no new item.
  for (cIconText* item : items_) item->hide();
  usedItems_ = 0;
  for (const auto& entry : amountSet_.getAmounts()) {
    if (usedItems_ == items_.size()) {
      auto* item = new cIconText(*itemProto_);
      item->setParent(this);
      items_.push_back(item);
    }
    cIconText& item = *items_[usedItems_++];
    const std::wstring& name = getGameConfig().getResourceNames().getName(entry.first);
    item.setIcon("Units/Icons/" + Engine::toNarrow(name) + ".jpg");
    item.setAmount(entry.second);
    item.setCriterion(criterionSet_.getAmount(entry.first));
  }
  layout();
}

// The flag setters only store their value; a change shows at the next call of this or of
// setResources.
void cResourceIconList::layout() {
  if (compact_) {
    layoutCompact();
  } else {
    layoutRow();
  }
}

void cResourceIconList::markItem(cIconText& item) const {
  // An amount equal to the criterion still passes: 5 against 5 is enabled, 6 against 5 is
  // disabled.
  if (item.getAmount() > item.getCriterion()) {
    item.disable();
    item.setColor(disableTextColor_);
  } else {
    item.enable();
    item.setColor(enableTextColor_);
  }
}

void cResourceIconList::layoutRow() {
  // When both flags are set, the plus wins over the x.
  const std::wstring sign = showWithPlus_ ? L"+" : (showWithX_ ? L"x" : L"");
  std::vector<cIconText*> shown;
  for (unsigned i = 0; i < usedItems_; ++i) {
    cIconText& item = *items_[i];
    if (!showIfZero_ && item.getAmount() == 0) {
      item.hide();
      continue;
    }
    item.setText(showOnlyIcons_ ? sign : std::to_wstring(item.getAmount()) + sign);
    item.show();
    markItem(item);
    shown.push_back(&item);
  }
  cVector2 place = getPosition();
  // Moves the start left by half the row's whole length. Three items with an offset of (40, 0)
  // make 120, so they stand at -60, -20 and 20 from the list's x.
  place.x -= (linearOffset_ * static_cast<float>(shown.size())).length() * 0.5f;
  for (cIconText* item : shown) {
    item->setPosition(place);
    place = place + linearOffset_;
  }
}

void cResourceIconList::layoutCompact() {
  // Offsets in half steps of compact_offset, by the number of shown items.
  static const float kPlaces[6][6][2] = {
      {{0, 0}},
      {{-1, 0}, {1, 0}},
      {{-2, 0}, {0, 0}, {2, 0}},
      {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}},
      {{-1, -1}, {1, -1}, {-2, 1}, {0, 1}, {2, 1}},
      {{-2, -1}, {0, -1}, {2, -1}, {-2, 1}, {0, 1}, {2, 1}},
  };
  // The number of shown items selects the table row, so it has to be known before the first item
  // is placed. The test must match the one in the loop below.
  unsigned count = 0;
  for (unsigned i = 0; i < usedItems_; ++i) {
    if (showIfZero_ || items_[i]->getAmount() != 0) ++count;
  }
  const cVector2 half = compactOffset_ * 0.5f;
  unsigned k = 0;
  for (unsigned i = 0; i < usedItems_; ++i) {
    cIconText& item = *items_[i];
    if (!showIfZero_ && item.getAmount() == 0) {
      item.hide();
      continue;
    }
    item.setText(std::to_wstring(item.getAmount()) + (showWithX_ ? L"x" : L""));
    cVector2 place = getPosition();
    // The item placed here was counted, so count is at least 1 and count - 1 is a valid row. With
    // five shown, the third has (-2, 1): one whole compactOffset_.x to the left and half of
    // compactOffset_.y added. Above six the table is not read and the item takes the list's own
    // position.
    if (count <= 6) place = place + cVector2(half.x * kPlaces[count - 1][k][0], half.y * kPlaces[count - 1][k][1]);
    item.setPosition(place);
    item.show();
    markItem(item);
    // Counts shown items only, so a skipped zero amount leaves no gap in the block.
    ++k;
  }
}
