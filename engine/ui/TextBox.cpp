// Typing, the caret and its blinking; see TextBox.h.
#include "engine/ui/TextBox.h"

#include "engine/core/FromString.h"
#include "engine/platform/Font.h"
#include "engine/platform/Input.h"
#include "engine/platform/Timer.h"
#include "engine/ui/Caret.h"
#include "host/KeyboardLayout.h"

namespace Engine {
namespace {

constexpr wchar_t BACKSPACE = 0x0008;
constexpr wchar_t LINE_FEED = 0x000A;
constexpr wchar_t CARRIAGE_RETURN = 0x000D;
constexpr wchar_t UNDERSCORE = 0x005F;
// Depth of the caret above the box.
constexpr float CARET_DEPTH_OFFSET = 20.0f;

} // namespace

bool cTextBox::isXmlCharacter(wchar_t ch) {
  return ch == 0x09 || ch == LINE_FEED || ch == CARRIAGE_RETURN || (ch >= 0x20 && ch <= 0xD7FF) ||
         (ch >= 0xE000 && ch <= 0xFFFD);
}

cTextBox::cTextBox(cView* parent) : cText(parent) { setLocalized(false); }

cTextBox::~cTextBox() { input_.disconnect(); }

boost::signals2::connection cTextBox::connectChange(const std::function<void()>& function) {
  return changeSignal.connect([function](cView* view) { callIgnoringView(view, function); });
}

void cTextBox::loadXML(const XmlNodePtr& node) {
  cText::loadXML(node);
  fromString(maxLength_, node->getAttribute(L"MaxLength"));
  fromString(blinkingPeriod_, node->getAttribute(L"BlinkingPeriod"));

  if (caret_ == nullptr) caret_ = new cCaret(this);
  cFont::Glyph glyph;
  if (font_ && font_->getGlyph(UNDERSCORE, glyph)) {
    const cVector2 scale = textureScale();
    caretWidth_ = glyph.advance * scale.x;
    cTextureRect rect;
    rect.left = glyph.left;
    rect.top = 1.0f - glyph.top;
    rect.right = glyph.right;
    rect.bottom = 1.0f - glyph.bottom;
    caret_->setTextureRect(rect);
    caret_->setResource(textureName_);
    caret_->setSize(cVector2((glyph.right - glyph.left) * scale.x * multiplier_,
                             (glyph.top - glyph.bottom) * scale.y * multiplier_));
    caret_->setDeep(deep_ + CARET_DEPTH_OFFSET);
    caret_->setAlpha(getAlpha());
    caret_->setQuadColor(packColor(color_.r, color_.g, color_.b, color_.a));
    caret_->setRenderType(renderType_);
    caret_->show();
    caret_->enable();
  }
  layoutGlyphs();
}

void cTextBox::layoutGlyphs() {
  cText::layoutGlyphs();
  if (caret_ == nullptr) return;
  const float tw = textWidth_;
  const float cw = caretWidth_;
  float offset;
  switch (align_) {
  case ALIGN_CENTER: offset = tw / 2.0f + cw / 2.0f; break;
  case ALIGN_LEFT: offset = tw + cw / 2.0f; break;
  case ALIGN_RIGHT: offset = cw / 2.0f; break;
  default: return;
  }
  if (rightToLeftCaret_) offset = -offset;
  caret_->setPosition(cVector2(position_.x + offset, position_.y));
}

void cTextBox::update() {
  blinkTime_ += scaledFrameTime();
  if (blinkTime_ > blinkingPeriod_) {
    blinkTime_ = 0.0f;
    caretPhase_ = !caretPhase_;
    if (caret_ != nullptr) caret_->setVisible(caretPhase_);
  }
  cText::update();
}

void cTextBox::onAlphaChanged() {
  cText::onAlphaChanged();
  if (caret_ != nullptr) caret_->invalidate();
}

void cTextBox::onEnable() {
  cText::onEnable();
  cInput* input = getInput();
  // A show of an open box enables it again: it is no new opening.
  if (input == nullptr || input_.connected()) return;
  // Keys struck before the box opened were meant for what the screen showed
  // then: neither the characters still on their way nor the auto-repeat of a
  // key held since then types into the box.
  input->dropCharactersUntilNextPoll();
  input->dropReleasesOfHeld();
  input_ = input->connectChar([this](char16_t ch) { onChar(static_cast<wchar_t>(ch)); });
}

void cTextBox::onDisable() {
  cText::onDisable();
  input_.disconnect();
}

void cTextBox::onChar(wchar_t ch) {
  if (filter_ && !filter_(ch)) return;

  const bool wasOnLeft = rightToLeftCaret_;
  rightToLeftCaret_ = false;
  if (isRightToLeft() && host::keyboardLanguage() == host::LANGUAGE_HEBREW) {
    if (ch == BACKSPACE)
      rightToLeftCaret_ = wasOnLeft;
    else if (ch >= 0x00FF)
      rightToLeftCaret_ = true;
  }

  if (ch == BACKSPACE) {
    if (!text_.empty()) {
      const std::wstring shorter = text_.substr(0, text_.size() - 1);
      setString(shorter.data(), shorter.size());
    }
  } else if (ch != LINE_FEED && ch != CARRIAGE_RETURN) {
    bool drawable = true;
    float advance = 0.0f;
    cFont::Glyph glyph;
    if (ch == L' ' || ch == 0x00A0)
      advance = multiplier_ * spaceWidth_;
    else if (isTrueType())
      advance = measureText(&ch, 1).x;   // the system font draws every character
    else if (font_ && font_->getGlyph(static_cast<uint16_t>(ch), glyph))
      advance = glyph.advance * textureScale().x;
    else
      drawable = false;
    // Control characters the input layer makes from keys (escape, Ctrl codes)
    // and lone surrogates would make the profile files unreadable.
    if (drawable && isXmlCharacter(ch) && maxLength_ > caretWidth_ + getTextWidth() + advance) {
      const std::wstring longer = text_ + ch;
      setString(longer.data(), longer.size());
    }
  }
  changeSignal(this);
}

} // namespace Engine
