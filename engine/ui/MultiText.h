#pragma once
// Engine::cMultiText: a text of several lines inside a box. The string is split
// at line breaks, each paragraph optionally wrapped to the box width, and every
// line is a clone of a line prototype (an Engine::cText loaded from the same
// layout node), stacked "Interlinear" points apart and anchored vertically in the
// box. Lines that do not fit the box height first grow the box toward maxSize,
// then shrink the glyph scale and line distance toward their minimums (both by
// bisection). The multi-line text itself draws nothing; its lines are children.

#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/ui/Control.h"

namespace Engine {

class cText;

class cMultiText : public cControl {
public:
  // VerticalAlign values.
  enum eVerticalAlign : unsigned {
    VALIGN_CENTER = 0,  // the block of line centres centred on the position
    VALIGN_TOP = 1,     // first line half a line below the top of the box
    VALIGN_BOTTOM = 2,  // last line half a line above the bottom of the box
    VALIGN_FIRST = 3,   // (and any other value) first line on the position
  };
  // WrapStyle values; any value but WRAP_WORDS fills from the back.
  enum eWrapStyle : unsigned {
    WRAP_WORDS = 0,      // word wrap from the front
    WRAP_FROM_BACK = 1,  // longest head that fits, by spaces, then by characters
  };

  // The line prototype is a hidden child text; the lines are built at the first
  // update.
  explicit cMultiText(cView* parent = nullptr);
  ~cMultiText() override;

  // The control's update, then the rebuild when one is pending.
  void update() override;
  // The view's attributes; the prototype reads the control and text attributes
  // of the same node. Then the text (child "Text" or "String"), "size",
  // "maxSize", "Localized", "Interlinear", "MinInterlinear", "MinMultiplier",
  // "WrapText", "VerticalAlign", "WrapStyle"; rebuilds at once.
  void loadXML(const XmlNodePtr& node) override;
  // The view's hooks: the multi-line text never enters the draw set.
  void onShown() override;
  void onHidden() override;
  // Also passes the alpha to every line.
  void setAlpha(float alpha) override;

  // The stored text: "/n" already turned into line breaks, translated when Localized.
  virtual const std::wstring& getText() const { return text_; }
  // Stores a different text and rebuilds at once (now) or at the next update.
  virtual void setText(const std::wstring& text, bool now = false);
  virtual bool isLocalized() const { return localized_; }
  virtual void setLocalized(bool localized) { localized_ = localized; }
  virtual bool getWrapText() const { return wrapText_; }
  virtual void setWrapText(bool wrap) { wrapText_ = wrap; }
  virtual unsigned getWrapStyle() const { return wrapStyle_; }
  virtual void setWrapStyle(unsigned style) { wrapStyle_ = style; }
  virtual unsigned getVerticalAlign() const { return verticalAlign_; }
  virtual void setVerticalAlign(unsigned align) { verticalAlign_ = align; }
  // One trial: the lines built anew with glyph scale multiplier and line
  // distance interlinear (points between line centres).
  virtual void layout(float multiplier, float interlinear);

  // Builds the lines for the stored text, fitting them into the box.
  void rebuildLines();

  const std::vector<cText*>& getLines() const { return lines_; }
  cText* getPrototype() const { return prototype_; }
  const cVector2& getMaxSize() const { return maxSize_; }
  float getInterlinear() const { return interlinear_; }
  float getCurrentInterlinear() const { return currentInterlinear_; }
  float getCurrentMultiplier() const { return currentMultiplier_; }
  float getMinInterlinear() const { return minInterlinear_; }
  float getMinMultiplier() const { return minMultiplier_; }
  bool isRelayoutPending() const { return relayoutPending_; }

private:
  cText* makeLine(size_t index, float interlinear);
  void wrapWords(cText* line, const std::wstring& paragraph, float interlinear);
  void fillFromBack(cText* line, const std::wstring& paragraph, float interlinear);
  void storeText(const std::wstring& text);
  void alignVertically(float interlinear);

  std::vector<cText*> lines_;  // not owned: children of this view
  cText* prototype_ = nullptr;  // not owned: a hidden child of this view
  cVector2 baseSize_;
  cVector2 maxSize_;
  std::wstring text_;
  bool relayoutPending_ = true;
  float interlinear_ = 40.0f;
  float baseMultiplier_ = 1.0f;
  float minInterlinear_ = 0.0f;  // 0: not set
  float minMultiplier_ = 0.0f;   // 0: not set
  float currentInterlinear_ = 40.0f;
  float currentMultiplier_ = 1.0f;
  bool localized_ = true;
  unsigned verticalAlign_ = VALIGN_FIRST;
  cColor lineColor_;
  bool wrapText_ = false;
  unsigned wrapStyle_ = WRAP_WORDS;
};

} // namespace Engine
