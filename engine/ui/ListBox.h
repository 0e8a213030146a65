#pragma once
// Engine::cListBox: a vertical list of text buttons shown a page at a time, with
// an up and a down scroll button. Every item is a copy of the hidden prototype
// button from the layout; a click on an item fires selectionSignal with its index.

#include <functional>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "engine/core/Vector2.h"
#include "engine/ui/Picture.h"

namespace Engine {

class cButton;
class cTextButton;

class cListBox : public cPicture {
public:
  using SelectionSignal = boost::signals2::signal<void(unsigned, cListBox*)>;
  using ItemCallback = std::function<void(cView*)>;

  // Room reserved for items by the constructor.
  static constexpr size_t RESERVED_ITEMS = 20;

  // (item index, the list) when an item is clicked. The list keeps no selection.
  SelectionSignal selectionSignal;
  // When set, connected to the hover / unhover signal of every item added later.
  ItemCallback itemHoverCallback;
  ItemCallback itemUnhoverCallback;

  // Creates the scroll buttons and the prototype as children.
  explicit cListBox(cView* parent = nullptr);
  cListBox(const cListBox&) = delete;
  cListBox& operator=(const cListBox&) = delete;
  // The children (buttons, prototype, items) die with the view tree.
  ~cListBox() override;

  // The picture's keys, "Interlinear", "TopLeft", "BottomRight" (missing or
  // empty keeps the current value), the children "UpButton", "DownButton",
  // "Button" (the prototype, hidden afterwards) and "Strings" ("Count", then
  // "str0", "str1", ...: one item each); then layout.
  void loadXML(const XmlNodePtr& node) override;

  // Appends a copy of the prototype labelled text, then layout.
  void addItem(const std::wstring& text);
  // Hides, disables and queues every item for deferred deletion, then layout.
  void clear();
  // The label of item index; index must be below getItemCount().
  const std::wstring& getItemText(unsigned index) const;

  // Move the page by one row; nothing at either end.
  void scrollUp();
  void scrollDown();
  // Shows the page that starts at the first visible item (pulled back so the
  // page is full when there are enough items), hides the rest, and shows each
  // scroll button only when there is something to scroll to.
  void layout();

  size_t getItemCount() const { return items_.size(); }
  cTextButton* getItem(unsigned index) const { return items_.at(index); }
  cButton* getUpButton() const { return upButton_; }
  cButton* getDownButton() const { return downButton_; }
  cTextButton* getPrototype() const { return prototype_; }
  unsigned getFirstVisible() const { return firstVisible_; }
  // Distance between the centres of two rows, points.
  float getInterlinear() const { return interlinear_; }
  void setInterlinear(float points) { interlinear_ = points; }
  // The list area; only the vertical coordinates count.
  const cVector2& getTopLeft() const { return topLeft_; }
  void setTopLeft(const cVector2& point) { topLeft_ = point; }
  const cVector2& getBottomRight() const { return bottomRight_; }
  void setBottomRight(const cVector2& point) { bottomRight_ = point; }
  // Rows a page holds: the area's height over Interlinear, truncated; 0 when
  // either is not positive.
  unsigned getRowCount() const;

private:
  // Makes item the list's child with index as its user value, labels it and
  // connects its signals.
  void appendItem(cTextButton* item, const std::wstring& text);
  void onItemClicked(cView* item);

  std::vector<cTextButton*> items_;  // children of the list, in insertion order
  cButton* upButton_;                // children, owned through the view tree
  cButton* downButton_;
  cTextButton* prototype_;
  cVector2 topLeft_;
  cVector2 bottomRight_;
  float interlinear_ = 50.0f;
  unsigned firstVisible_ = 0;
};

} // namespace Engine
