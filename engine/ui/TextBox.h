#pragma once
// Engine::cTextBox: the one-line text entry (player names). A text that appends
// the characters the player types while it is enabled (there is no focus: every
// enabled box takes every character), deletes with backspace, limits the text by
// its drawn width (MaxLength, in points), blinks a caret made from the font's
// underscore glyph, and fires its change signal after every character that passed
// the filter. Characters that XML 1.0 cannot hold are never appended, so typed
// names can always be written to the profile files.

#include <functional>

#include <boost/signals2/connection.hpp>

#include "engine/ui/Text.h"

namespace Engine {

class cTextBox : public cText {
public:
  // May change the character, or refuse it by returning false.
  using Filter = std::function<bool(wchar_t&)>;

  // Fired with the box after every character that passed the filter, also when
  // the text did not change.
  Signal changeSignal;

  // A text that is not localised: typed text is shown as typed.
  explicit cTextBox(cView* parent = nullptr);
  cTextBox(const cTextBox&) = delete;
  cTextBox& operator=(const cTextBox&) = delete;
  // Stops taking characters first.
  ~cTextBox() override;

  // The text's loader, "MaxLength" and "BlinkingPeriod"; makes the caret on the
  // first load and gives it the font's underscore glyph.
  void loadXML(const XmlNodePtr& node) override;
  // Blinks the caret, then the text's update.
  void update() override;
  // The caret follows fades too.
  void onAlphaChanged() override;
  // Starts taking typed characters, from the keys struck after it: the
  // characters the next poll would deliver are dropped, and so is the
  // auto-repeat of a key held now (cInput::dropReleasesOfHeld).
  void onEnable() override;
  // Stops taking them.
  void onDisable() override;
  // The text's layout, then the caret is placed at the end of the text (the
  // start for right-to-left input).
  void layoutGlyphs() override;

  // Replaces the filter; an empty one accepts everything.
  void setFilter(const Filter& filter) { filter_ = filter; }
  // Connects function (no arguments) to the change signal.
  boost::signals2::connection connectChange(const std::function<void()>& function);
  // A handler that takes the box (for handlers bound to the box itself).
  boost::signals2::connection connectChange(const std::function<void(cView*)>& slot) {
    return changeSignal.connect(slot);
  }

  // One typed character (a UTF-16 unit): filtered, then backspace (U+0008)
  // deletes the last character, line feed and carriage return change nothing,
  // and any other character is appended when the font covers it (a system font
  // covers every one, as wide as it renders), XML may hold it and the text
  // stays narrower than MaxLength; then the change signal fires.
  void onChar(wchar_t ch);

  float getMaxLength() const { return maxLength_; }
  float getBlinkingPeriod() const { return blinkingPeriod_; }
  float getCaretWidth() const { return caretWidth_; }
  // The caret sits on the left end of the text (Hebrew input with right-to-left on).
  bool isCaretOnLeft() const { return rightToLeftCaret_; }
  // Made by the first load; a child of the box. Null before.
  cCaret* getCaret() const { return caret_; }

  // Whether XML 1.0 can hold the character (tab, line feed, carriage return, and
  // U+0020..U+D7FF, U+E000..U+FFFD).
  static bool isXmlCharacter(wchar_t ch);

private:
  bool rightToLeftCaret_ = false;
  boost::signals2::scoped_connection input_;
  Filter filter_;
  float maxLength_ = 10.0f;      // points
  float blinkingPeriod_ = 0.7f;  // seconds between toggles
  bool caretPhase_ = true;
  float blinkTime_ = 0.0f;       // seconds since the last toggle
  cCaret* caret_ = nullptr;      // owned through the view tree
  float caretWidth_ = 0.0f;      // points
};

} // namespace Engine
