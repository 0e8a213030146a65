// The one-line text: string changes, translation, glyph layouts in three modes,
// measuring and the right-to-left order; see Text.h.
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include <boost/make_shared.hpp>

#include "engine/core/Constants.h"
#include "engine/core/FromString.h"
#include "engine/core/StringTable.h"
#include "engine/core/TextUtils.h"
#include "engine/platform/Font.h"
#include "engine/platform/ResourceManager.h"
#include "engine/platform/SystemFont.h"
#include "engine/ui/Caret.h"

namespace Engine {
namespace {

// Line breaks are skipped by both bitmap layouts and by measureText: they draw nothing, add no
// width and start no new line.
bool isLineBreak(wchar_t ch) { return ch == L'\n' || ch == L'\r'; }
// ASCII only, so a letter or digit of another script ends a run in reorderRightToLeft and is
// reversed one by one.
bool isAsciiWord(wchar_t ch) {
  return (ch >= L'0' && ch <= L'9') || (ch >= L'A' && ch <= L'Z') || (ch >= L'a' && ch <= L'z');
}

// Packs the colour with its own alpha and without the fade; fillMultiSprites and fillSpriteRecord
// multiply the fade in themselves.
uint32_t packed(const cColor& c) { return cControl::packColor(c.r, c.g, c.b, c.a); }

// The glyph of ch, or false. Fonts hold UTF-16 code units: characters beyond
// them have no glyph.
bool glyphOf(const cFont& font, wchar_t ch, cFont::Glyph& out) {
  // Where wchar_t is wider than 16 bits, the cast below would wrap: 0x10041 would become 0x0041
  // and draw the glyph of "A".
  if (static_cast<uint32_t>(ch) > 0xFFFFu) return false;
  return font.getGlyph(static_cast<uint16_t>(ch), out);
}


} // namespace

// --- life ------------------------------------------------------------------

cText::cText(cView* parent) : cControl(parent) { readConstants(); }

cText::cText(const cText& other)
    : cControl(other),
      fontName_(other.fontName_),
      textureName_(other.textureName_),
      spaceWidth_(other.spaceWidth_),
      multiplier_(other.multiplier_),
      textWidth_(other.textWidth_),
      textHeight_(other.textHeight_),
      intersymbol_(other.intersymbol_),
      align_(other.align_),
      localized_(other.localized_),
      ignoreRightToLeft_(other.ignoreRightToLeft_) {
  // Needs ignoreRightToLeft_ from the initialiser list, because it overrides the constant, and
  // must run before trueType_ is tested below.
  readConstants();
  // Sharing needs both texts in a bitmap mode: in TrueType mode texture_ is an image of the
  // source's own string, not a glyph texture.
  if (!trueType_ && other.font_ && !other.trueType_) {
    font_ = other.font_;
    texture_ = other.texture_;
  }
  // The source's string is already translated.
  const bool localized = localized_;
  // Switched off only around setString, which would otherwise look the translated text up again,
  // then restored so that later strings follow the copied setting.
  localized_ = false;
  setString(other.text_.data(), other.text_.size());
  localized_ = localized;
}

// Copies the string directly instead of through setString, so it is neither translated again nor
// turned into glyph children here. The assignment ends with dirty_ set, which makes the next
// layout build sprites or children for the new look.
cText& cText::operator=(const cText& other) {
  if (this == &other) return *this;
  cControl::operator=(other);
  // The other's glyph children belong to the other text: this one starts with
  // none and makes its own at its next layout.
  dropGlyphChildren();
  text_ = other.text_;
  fontName_ = other.fontName_;
  textureName_ = other.textureName_;
  spaceWidth_ = other.spaceWidth_;
  multiplier_ = other.multiplier_;
  textWidth_ = other.textWidth_;
  textHeight_ = other.textHeight_;
  intersymbol_ = other.intersymbol_;
  align_ = other.align_;
  localized_ = other.localized_;
  font_ = other.font_;
  texture_ = other.texture_;
  rightToLeft_ = other.rightToLeft_;
  ignoreRightToLeft_ = other.ignoreRightToLeft_;
  trueType_ = other.trueType_;
  // A rendered TrueType string is not shared: the other text renders into it.
  if (trueType_) texture_.reset();
  dirty_ = true;
  return *this;
}

cText::~cText() {
  glyphs_.clear();  // the children go with the view tree
  texture_.reset();
  font_.reset();
}

// Both flags start from false, so a missing store or key gives a left-to-right bitmap text.
// IgnoreRightToLeft is applied last because it wins over the constant.
void cText::readConstants() {
  rightToLeft_ = false;
  trueType_ = false;
  if (cConstants* constants = cConstants::getInstance()) {
    constants->getBool(L"game", L"RightToLeftEnable", rightToLeft_);
    constants->getBool(L"game", L"TTFUsage", trueType_);
  }
  if (ignoreRightToLeft_) rightToLeft_ = false;
}

// --- frame hooks -----------------------------------------------------------

void cText::update() {
  cControl::update();
  if (dirty_) layout();
}

// Through layoutGlyphs in either mode, so that subclasses that place things
// after the layout (the text box's caret) do so for system-font texts too.
void cText::layout() { layoutGlyphs(); }

// The layout comes first so that what is shown matches the current string. A glyph-child text then
// calls the view's hook directly, bypassing the control's, since its children do the drawing.
void cText::onShown() {
  layout();
  if (isGlyphChildMode())
    cView::onShown();
  else
    cControl::onShown();
}

void cText::onDisable() {
  // The direct fill does not clear dirty_, unlike layoutGlyphs, so a later layout fills the
  // records once more.
  if (dirty_) {
    if (trueType_)
      renderTrueType();
    else if (multiSpritesFlag_)
      fillMultiSprites(multiSprites_, getCurrentFrame(), 1.0f);
    else
      layoutGlyphs();
  }
  cView::onDisable();
}

// --- loading ---------------------------------------------------------------

void cText::loadXML(const XmlNodePtr& node) {
  cControl::loadXML(node);

  std::wstring text;
  fromString(text, node->getAttribute(L"String"));
  fromString(textureName_, node->getAttribute(L"Texture"));
  fromString(fontName_, node->getAttribute(L"Font"));
  fromString(spaceWidth_, node->getAttribute(L"SpaceWidth"));
  fromString(multiplier_, node->getAttribute(L"Multiplier"));
  fromString(localized_, node->getAttribute(L"Localized"));
  fromString(intersymbol_, node->getAttribute(L"Intersymbol"));
  // Reset before reading, so that loading a node without the attribute does not keep the value of
  // an earlier load.
  ignoreRightToLeft_ = false;
  fromString(ignoreRightToLeft_, node->getAttribute(L"IgnoreRightToLeft"));
  if (ignoreRightToLeft_) rightToLeft_ = false;

  // Done before setString, so the string table is asked with real line breaks in the text, not
  // with the two characters "/n".
  replaceAll(text, L"/n", L"\n");

  if (!trueType_) {
    // The old resources are released first; an empty name therefore leaves the text without a
    // texture or font instead of keeping the previous one.
    texture_.reset();
    font_.reset();
    if (!textureName_.empty()) {
      if (cFrameSource* source = cFrameSource::get()) texture_ = source->loadFrame(textureName_);
    }
    if (!fontName_.empty()) {
      if (cResourceManager* resources = getResourceManager()) font_ = resources->getFont(fontName_);
    }
  }

  align_ = ALIGN_CENTER;
  fromString(align_, node->getAttribute(L"Align"));
  fromString(color_, node->getAttribute(L"Color"));

  if (trueType_) {
    setString(text.data(), text.size());
    layoutGlyphs();
    return;
  }
  // Glyph children of a text that was made in code are not used any more.
  dropGlyphChildren();
  // Must be set before setString: while the flag is off the text counts as glyph-child mode, and
  // setString would create children that this mode does not use.
  multiSpritesFlag_ = true;
  setString(text.data(), text.size());
  layoutGlyphs();
  // The control's loader may have shown the text before it drew its own records.
  if (getVisibleFlag()) show();
}

// --- string ----------------------------------------------------------------

void cText::setText(const std::wstring& text) { setString(text.data(), text.size()); }

void cText::setString(const wchar_t* characters, size_t count) {
  const std::wstring given(characters != nullptr ? characters : L"", characters != nullptr ? count : 0);
  std::wstring text = localized_ ? translated(given) : given;
  // The comparison is made after translation, so two different keys with the same translation
  // count as the same string and cause no new layout.
  if (text == text_) return;
  text_ = std::move(text);
  if (isGlyphChildMode()) makeGlyphChildren();
  dirty_ = true;
  // A visible but disabled text gets no update, so its new string is laid out at once. In the
  // other cases dirty_ waits for update, onShown or a size query.
  if (isVisible() && !isEnabled()) layout();
}

bool cText::hasGlyph(wchar_t ch) const {
  if (trueType_) return true;
  if (!font_ || static_cast<uint32_t>(ch) > 0xFFFFu) return false;
  return font_->hasGlyph(static_cast<uint16_t>(ch));
}

// Walks the text backwards and copies each character, but holds back runs of ASCII letters and
// digits and turns them round again. "ab, 12!" gives "!", then "12", a space, the comma and "ab":
// "!12 ,ab".
std::wstring cText::reorderRightToLeft(const std::wstring& text) {
  std::wstring result;
  result.reserve(text.size());
  std::wstring run;  // collected backwards
  auto flush = [&] {
    result.append(run.rbegin(), run.rend());
    run.clear();
  };
  for (auto it = text.rbegin(); it != text.rend(); ++it) {
    if (isAsciiWord(*it)) {
      run.push_back(*it);
      continue;
    }
    flush();
    result.push_back(*it);
  }
  // A run at the very start of the text has no separator before it to flush it, so it is written
  // here.
  flush();
  return result;
}

std::wstring cText::displayString() const { return rightToLeft_ ? reorderRightToLeft(text_) : text_; }

// Glyph metrics are fractions of the texture, and this scale turns them into points: an advance of
// 0.125 on a texture 256 wide is 32 points. A zero scale gives glyphs no size, while spaces still
// take room.
cVector2 cText::textureScale() const {
  cFrameSource* source = cFrameSource::get();
  if (!texture_ || source == nullptr || trueType_) return cVector2();
  const cFrameGeometry geometry = source->getGeometry(*texture_);
  return cVector2(geometry.textureWidth, geometry.textureHeight);
}

cVector2 cText::measureText(const wchar_t* characters, size_t count) const {
  if (characters == nullptr || count == 0) return cVector2();
  if (trueType_) {
    // Measuring renders the string into a temporary image that is dropped afterwards, so each call
    // costs a full rendering.
    cSystemFont rendered(std::wstring(characters, count), std::string());
    // The empty size (1 x 1) is what a text the system cannot render gets.
    if (rendered.getWidth() <= 1 && rendered.getHeight() <= 1) return cVector2();
    return cVector2(static_cast<float>(rendered.getWidth()), static_cast<float>(rendered.getHeight()));
  }
  float width = 0.0f;
  float height = 0.0f;
  if (!font_) return cVector2();
  const cVector2 scale = textureScale();
  for (size_t i = 0; i < count; ++i) {
    const wchar_t ch = characters[i];
    if (isLineBreak(ch)) continue;
    if (ch == L' ' || ch == 0x00A0 || ch == L'\t') {
      // Spaces add width but no height, so a string of spaces alone measures as wide and 0 high.
      // With SpaceWidth 10 and Multiplier 2 each one adds 20.
      width += multiplier_ * spaceWidth_;
      continue;
    }
    cFont::Glyph g;
    if (!glyphOf(*font_, ch, g)) continue;
    width += multiplier_ * scale.x * g.advance;
    height = std::max(height, std::fabs(multiplier_ * (g.top - g.bottom) * scale.y));
  }
  return cVector2(width, height);
}

// --- appearance ------------------------------------------------------------

TextureFramePtr cText::getFrame() const {
  if (isGlyphChildMode()) return cPictureContent::getFrame(0);
  return texture_;
}

void cText::setTexture(const std::string& name) {
  // In TrueType mode texture_ holds the rendered string, which a glyph texture must not replace.
  if (trueType_ || name == textureName_) return;
  textureName_ = name;
  texture_.reset();
  if (cFrameSource* source = cFrameSource::get(); source != nullptr && !name.empty())
    texture_ = source->loadFrame(name);
  dirty_ = true;
}

void cText::setMultiplier(float multiplier) {
  if (multiplier == multiplier_) return;
  multiplier_ = multiplier;
  dirty_ = true;
}

void cText::setAlign(unsigned align) {
  if (align == align_) return;
  align_ = align;
  dirty_ = true;
}

void cText::setColor(const cColor& color) {
  // A change too small to alter the packed value is dropped here and causes no new layout.
  if (packed(color) == packed(color_)) return;
  cControl::setColor(color);
  dirty_ = true;
}

void cText::setAlpha(float alpha) {
  // The alpha is baked into the corner colours of the sprite records, so a change needs a new
  // layout. The children below receive it directly, even when the value is unchanged.
  if (alpha != color_.a) {
    color_.a = alpha;
    dirty_ = true;
  }
  for (cCaret* glyph : glyphs_) glyph->setAlpha(alpha);
}

float cText::getTextWidth() {
  if (dirty_) layout();
  return textWidth_;
}

float cText::getTextHeight() {
  if (dirty_) layout();
  return textHeight_;
}

// --- layouts ---------------------------------------------------------------

void cText::layoutGlyphs() {
  // A system-font text has no glyphs: its layout is rendering the string.
  if (trueType_) {
    // Returns without clearing dirty_, which is cleared below for the bitmap modes only.
    renderTrueType();
    return;
  }
  if (!dirty_) return;
  if (multiSpritesFlag_)
    fillMultiSprites(multiSprites_, getCurrentFrame(), 1.0f);
  else
    layoutGlyphChildren();
  dirty_ = false;
}

// Lays the glyphs out from the position rightwards, adding up the width, then shifts the whole row
// for the alignment. weight scales the alpha of every corner.
void cText::fillMultiSprites(std::vector<cSprite>& records, unsigned /*frame*/, float weight) {
  records.clear();
  records.reserve(text_.size());
  if (textureName_.empty() || fontName_.empty()) return;

  // Width and height follow the string laid out now, not earlier ones.
  textWidth_ = 0.0f;
  textHeight_ = 0.0f;
  if (!font_) return;
  const cVector2 scale = textureScale();
  const std::wstring s = displayString();
  const uint32_t color = packColor(color_.r, color_.g, color_.b, getFadeAlpha() * color_.a * weight);
  // The pen counts points before Multiplier, which is applied when a glyph is placed. Two glyphs
  // with an advance of 32 have their centres at pen 16 and 48; with Multiplier 2 they lie 32 and
  // 96 right of the position.
  float pen = 0.0f;
  for (const wchar_t ch : s) {
    if (isLineBreak(ch)) continue;
    if (ch == L' ' || ch == 0x00A0 || ch == L'\t') {
      pen += spaceWidth_;
      textWidth_ += multiplier_ * spaceWidth_ * intersymbol_;
      continue;
    }
    cFont::Glyph g;
    if (!glyphOf(*font_, ch, g)) continue;
    const float advance = scale.x * g.advance * intersymbol_;
    const float w = (g.right - g.left) * scale.x * multiplier_;
    const float h = (g.top - g.bottom) * scale.y * multiplier_;
    // Half the advance goes before the glyph and half after it, because the quad is built around
    // its centre.
    pen += advance / 2.0f;
    const float cx = position_.x + multiplier_ * pen;
    const float cy = position_.y;
    pen += advance / 2.0f;

    cSprite record;
    const float xs[4] = {cx - w / 2, cx + w / 2, cx - w / 2, cx + w / 2};
    const float ys[4] = {cy - h / 2, cy - h / 2, cy + h / 2, cy + h / 2};
    for (int i = 0; i < 4; ++i) {
      record.corner[i].x = xs[i];
      record.corner[i].y = ys[i];
      record.corner[i].color = color;
    }
    record.uStart = g.left;
    // Glyph coordinates count v upwards and the sprite's count it downwards, so a top of 0.75
    // becomes a vStart of 0.25.
    record.vStart = 1.0f - g.top;
    record.uEnd = g.right;
    record.vEnd = 1.0f - g.bottom;
    records.push_back(record);

    textWidth_ += multiplier_ * advance;
    textHeight_ = std::max(textHeight_, std::fabs(h));
  }

  // The full width is known only after the loop, so alignment is a second pass. A centred text 128
  // wide moves left by 64, a right-aligned one by 128; every other value leaves it starting at the
  // position.
  const float offset = align_ == ALIGN_CENTER ? -textWidth_ / 2.0f : align_ == ALIGN_RIGHT ? -textWidth_ : 0.0f;
  for (cSprite& record : records)
    for (cSpriteCorner& corner : record.corner) corner.x += offset;
}

// Matches the number of children to the drawable characters of the stored string; reordering does
// not change that count. Children are interchangeable, since each layout sets their texture, place
// and colour anew, so surplus ones can go from the front.
void cText::makeGlyphChildren() {
  size_t needed = 0;
  if (font_) {
    for (const wchar_t ch : text_) {
      cFont::Glyph g;
      if (ch != L' ' && glyphOf(*font_, ch, g)) ++needed;
    }
  }
  while (glyphs_.size() > needed) {
    // Deletion is only queued, so the pointer has to leave glyphs_ right away or a layout could
    // still place a child that is about to die.
    deleteLater(glyphs_.front());
    glyphs_.erase(glyphs_.begin());
  }
  while (glyphs_.size() < needed) glyphs_.push_back(new cCaret(this));
}

void cText::dropGlyphChildren() {
  for (cCaret* glyph : glyphs_) deleteLater(glyph);
  glyphs_.clear();
}

void cText::layoutGlyphChildren() {
  if (textureName_.empty() || fontName_.empty()) return;
  // After an assignment, or a font change, the string may hold more glyphs
  // than there are children: make them before placing any.
  makeGlyphChildren();

  textWidth_ = 0.0f;
  textHeight_ = 0.0f;
  if (!font_) return;
  const cVector2 scale = textureScale();
  const std::wstring s = displayString();
  const uint32_t quadColor = packed(color_);
  float pen = 0.0f;
  // Counts placed children apart from the character index: in "a b" the "b" is character 2 but
  // takes child 1.
  size_t next = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const wchar_t ch = s[i];
    if (isLineBreak(ch)) continue;
    if (ch == L' ' || ch == 0x00A0) {
      pen += spaceWidth_;
      textWidth_ += multiplier_ * spaceWidth_ * intersymbol_;
      continue;
    }
    cFont::Glyph g;
    // Characters without a glyph are skipped, and so is anything beyond the last child, which
    // keeps the index below within the vector. Neither adds to the width.
    if (!glyphOf(*font_, ch, g) || next >= glyphs_.size()) continue;
    cCaret* glyph = glyphs_[next++];
    const float advance = scale.x * g.advance;
    const float w = (g.right - g.left) * scale.x * multiplier_;
    const float h = (g.top - g.bottom) * scale.y * multiplier_;
    glyph->setTextureRect({g.left, 1.0f - g.top, g.right, 1.0f - g.bottom});
    glyph->setResource(textureName_);
    glyph->setSize(cVector2(w, h));
    pen += advance / 2.0f;
    glyph->setPosition(position_.x + multiplier_ * pen, position_.y);
    pen += advance / 2.0f;
    // The depth grows by 0.01 per character, and spaces and line breaks count too: the character
    // at index 3 lies at deep_ + 0.03.
    glyph->setDeep(deep_ + 0.01f * static_cast<float>(i));
    glyph->setAlpha(color_.a);
    glyph->setQuadColor(quadColor);
    glyph->setRenderType(renderType_);
    glyph->show();
    glyph->enable();
    textWidth_ += multiplier_ * advance;
    textHeight_ = std::max(textHeight_, std::fabs(h));
  }

  const float offset = align_ == ALIGN_CENTER ? -textWidth_ / 2.0f : align_ == ALIGN_RIGHT ? -textWidth_ : 0.0f;
  // The children placed above got absolute positions in this pass, so this relative shift does not
  // build up over repeated layouts.
  for (cCaret* glyph : glyphs_) glyph->moveBy(cVector2(offset, 0.0f));
}

// --- TrueType ----------------------------------------------------------------

void cText::renderTrueType() {
  if (!dirty_) return;
  // The cast gives null for an empty texture_ as well, as after an assignment, and a new image is
  // then made for this text alone.
  auto font = boost::dynamic_pointer_cast<cSystemFont>(texture_);
  if (!font) {
    font = boost::make_shared<cSystemFont>(text_, std::string());
    texture_ = font;
  } else if (font->getText() != text_) {
    // Appearance changes set dirty too; only a new string needs a new image.
    font->setText(text_);
  }
  // The size comes from the image, so fillSpriteRecord draws it unscaled; Multiplier has no part
  // in this mode.
  size_ = cVector2(static_cast<float>(font->getWidth()), static_cast<float>(font->getHeight()));
  textWidth_ = size_.x;
  textHeight_ = size_.y;
  // dirty stays set: the sprite is rebuilt when the render walk asks for it.
}

void cText::fillSpriteRecord(cSprite& record, unsigned frame, float weight) {
  if (!trueType_) {
    cControl::fillSpriteRecord(record, frame, weight);
    return;
  }
  record.uStart = 0.0f;
  record.vStart = 0.0f;
  record.uEnd = 1.0f;
  record.vEnd = 1.0f;
  // x becomes the centre of the quad: a left-aligned text moves right by half its width, a
  // right-aligned one left by half, and other values stay centred.
  float x = position_.x;
  const float w = size_.x;
  const float h = size_.y;
  if (align_ == ALIGN_LEFT)
    x += w / 2.0f;
  else if (align_ == ALIGN_RIGHT)
    x -= w / 2.0f;
  // The corner is cut to whole points and the far edges follow from it, so the quad keeps the
  // image's exact size. Centred on 100 with width 41, the left edge is 79.5, cut to 79, and the
  // right edge 120.
  const float left = std::trunc(x - w / 2.0f);
  const float top = std::trunc(position_.y - h / 2.0f);
  const float xs[4] = {left, left + w, left, left + w};
  const float ys[4] = {top, top, top + h, top + h};
  const uint32_t color = packColor(color_.r, color_.g, color_.b, getFadeAlpha() * color_.a * weight);
  for (int i = 0; i < 4; ++i) {
    record.corner[i].x = xs[i];
    record.corner[i].y = ys[i];
    record.corner[i].color = color;
  }
}

} // namespace Engine
