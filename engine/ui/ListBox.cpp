// List box: items copied from the prototype, page layout and scrolling.
#include "engine/ui/ListBox.h"

#include <algorithm>
#include <cmath>

#include "engine/core/FromString.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextButton.h"

namespace Engine {

cListBox::cListBox(cView* parent)
    : cPicture(parent),
      upButton_(new cButton(this)),
      downButton_(new cButton(this)),
      prototype_(new cTextButton(this)) {
  upButton_->connectClick([this] { scrollUp(); });
  downButton_->connectClick([this] { scrollDown(); });
  items_.reserve(RESERVED_ITEMS);
}

cListBox::~cListBox() = default;

void cListBox::loadXML(const XmlNodePtr& node) {
  cPicture::loadXML(node);
  fromString(interlinear_, node->getAttribute(L"Interlinear"));
  fromString(topLeft_, node->getAttribute(L"TopLeft"));
  fromString(bottomRight_, node->getAttribute(L"BottomRight"));
  loadChildControl(upButton_, node, L"UpButton");
  loadChildControl(downButton_, node, L"DownButton");
  XmlNodePtr child;
  if (node->getChild(L"Button", child)) {
    prototype_->loadXML(child);
    prototype_->hide();
  }
  if (node->getChild(L"Strings", child)) {
    unsigned count = 0;
    fromString(count, child->getAttribute(L"Count"));
    for (unsigned i = 0; i < count; ++i)
      appendItem(new cTextButton(*prototype_), child->getAttribute(L"str" + std::to_wstring(i)));
  }
  layout();
}

void cListBox::addItem(const std::wstring& text) {
  appendItem(new cTextButton(*prototype_), text);
  layout();
}

void cListBox::appendItem(cTextButton* item, const std::wstring& text) {
  items_.push_back(item);
  item->setParent(this);
  item->setUserValue(static_cast<int32_t>(items_.size() - 1));
  item->getLabel().setText(text);  // the same text as the copied label changes nothing
  item->connectClicked([this](cView* clicked) { onItemClicked(clicked); });
  if (itemHoverCallback) item->connectHover(itemHoverCallback);
  if (itemUnhoverCallback) item->connectUnhover(itemUnhoverCallback);
}

void cListBox::onItemClicked(cView* item) {
  selectionSignal(static_cast<unsigned>(static_cast<cControl*>(item)->getUserValue()), this);
}

void cListBox::clear() {
  // Deferred: clear may run from an item's own click.
  for (cTextButton* item : items_) deleteLater(item);
  items_.clear();
  layout();
}

const std::wstring& cListBox::getItemText(unsigned index) const {
  return items_.at(index)->getLabel().getText();
}

unsigned cListBox::getRowCount() const {
  // NOTE: an Interlinear of 0 or below has no row height to divide by: such a
  // list shows one row. An area lower than one row, or upside down, shows none.
  if (!(interlinear_ > 0.0f)) return 1;
  const float rows = (bottomRight_.y - topLeft_.y) / interlinear_;
  if (!(rows >= 1.0f) || !std::isfinite(rows)) return 0;
  return static_cast<unsigned>(rows);
}

void cListBox::scrollUp() {
  if (firstVisible_ == 0) return;
  --firstVisible_;
  layout();
}

void cListBox::scrollDown() {
  if (firstVisible_ + 1 >= items_.size()) return;
  ++firstVisible_;
  layout();
}

void cListBox::layout() {
  const size_t n = items_.size();
  if (n == 0) {
    upButton_->hide();
    downButton_->hide();
    return;
  }
  const unsigned rows = getRowCount();
  if (firstVisible_ > n - 1) firstVisible_ = static_cast<unsigned>(n - 1);
  // Keep the page full when there are enough items.
  if (n - firstVisible_ < rows) firstVisible_ = n > rows ? static_cast<unsigned>(n - rows) : 0;
  const size_t last = std::min<size_t>(firstVisible_ + rows, n);

  const float height = bottomRight_.y - topLeft_.y;
  const float top = position_.y - height / 2.0f + interlinear_ / 2.0f;
  for (size_t i = 0; i < n; ++i) {
    cTextButton* item = items_[i];
    if (i < firstVisible_ || i >= last) {
      item->hide();  // keeps its enabled state
      continue;
    }
    item->setPosition(cVector2(position_.x, top + static_cast<float>(i - firstVisible_) * interlinear_));
    item->show();
    item->enable();
  }
  downButton_->setVisible(last != n);
  upButton_->setVisible(firstVisible_ != 0);
}

} // namespace Engine
