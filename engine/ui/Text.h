#pragma once
// Engine::cText: a one-line text in a bitmap font (an Engine::cFont plus its glyph
// texture) or, when the constant "TTFUsage" is on, in the system's TrueType font.
// Loaded texts draw one sprite record per glyph; texts made in code keep one glyph
// quad child per glyph; TrueType texts draw their rendered string as one quad.
// Strings are translated once when set (Localized) and may be reordered for
// right-to-left display at layout time; the stored string is never reordered.

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "engine/core/Vector2.h"
#include "engine/ui/Control.h"

namespace Engine {

class cCaret;
class cFont;
class cSystemFont;

class cText : public cControl {
public:
  // Align values: where the text lies relative to its position.
  enum eAlign : unsigned {
    ALIGN_CENTER = 0,  // centred on the position
    ALIGN_LEFT = 1,    // starts at the position
    ALIGN_RIGHT = 2,   // ends at the position
  };

  // Reads "RightToLeftEnable" and "TTFUsage" of group "game" from the constants
  // store (false without a store or a key). Made in code, a bitmap text is in
  // glyph-child mode until loadXML switches it to multi-sprite mode.
  explicit cText(cView* parent = nullptr);
  // A clone of a prototype (multi-line texts make their lines so): names, sizes,
  // spacing, alignment and flags copied, the constants read again, the font and
  // texture shared (bitmap modes), no glyph children; the source's stored string
  // is taken as it stands (not translated again).
  cText(const cText& other);
  // Gives this text the look of other (a loaded prototype): the control's
  // assignment, then every text field. Glyph children are not shared: the ones
  // this text had are queued for deletion and the next layout makes its own.
  cText& operator=(const cText& other);
  ~cText() override;

  // The control's update, then the layout when dirty.
  void update() override;
  // The control's attributes, then "String" ("/n" becomes a line break),
  // "Texture", "Font", "SpaceWidth", "Multiplier", "Localized", "Intersymbol",
  // "IgnoreRightToLeft", "Align", "Color". Switches a bitmap text to multi-sprite
  // mode and lays it out. The resource manager's exceptions for a texture or a
  // font that cannot be read pass out, naming the file.
  void loadXML(const XmlNodePtr& node) override;
  // Lays out first. Multi-sprite and TrueType texts join the draw set; a
  // glyph-child text stays out of it and shows its children.
  void onShown() override;
  // Brings the sprites up to date (a disabled text gets no more updates).
  void onDisable() override;
  // Also passes the alpha to every glyph child.
  void setAlpha(float alpha) override;
  // Compares the colours packed to 32-bit ARGB.
  void setColor(const cColor& color) override;

  // The texture the render walk draws every quad with: the glyph texture (or the
  // rendered TrueType string) in multi-sprite and TrueType mode, the content's
  // first frame in glyph-child mode.
  using cPictureContent::getFrame;
  TextureFramePtr getFrame() const override;

  // The glyph texture's resource name. setTexture (bitmap modes only) fetches a
  // different name's texture and marks the text dirty; a file that cannot be
  // read throws, naming it.
  virtual const std::string& getTexture() const { return textureName_; }
  virtual void setTexture(const std::string& name);
  // Scale of glyph sizes and of every advance.
  virtual float getMultiplier() const { return multiplier_; }
  virtual void setMultiplier(float multiplier);
  // An eAlign value; other values start bitmap texts at the position and centre
  // TrueType texts on it.
  virtual unsigned getAlign() const { return align_; }
  virtual void setAlign(unsigned align);
  // Width of the laid-out text and height of its tallest glyph, in points; the
  // text is laid out first when dirty.
  virtual float getTextWidth();
  virtual float getTextHeight();
  // Whether strings set later are translated through the string table.
  virtual bool isLocalized() const { return localized_; }
  virtual void setLocalized(bool localized) { localized_ = localized; }
  // Bitmap modes: lays the glyphs out when dirty (sprite records, or the glyph
  // children, which are made first when missing), then clears dirty. TrueType
  // mode: renderTrueType.
  virtual void layoutGlyphs();
  // TrueType mode: renders the string when dirty and sizes the text to it.
  virtual void renderTrueType();

  // Sets the string (translated when Localized); the same string changes nothing.
  void setText(const std::wstring& text);
  const std::wstring& getText() const { return text_; }
  // The core of every string change; see setText.
  void setString(const wchar_t* characters, size_t count);
  // Whether ch can be shown: always in TrueType mode, else whether the font
  // covers it (false without a font).
  bool hasGlyph(wchar_t ch) const;
  // Width and height of a string in this text's font and Multiplier, without
  // laying anything out (no Intersymbol, no reordering). TrueType mode measures
  // the rendered string.
  cVector2 measureText(const wchar_t* characters, size_t count) const;

  float getSpaceWidth() const { return spaceWidth_; }
  float getIntersymbol() const { return intersymbol_; }
  const std::string& getFontName() const { return fontName_; }
  const boost::shared_ptr<cFont>& getFont() const { return font_; }
  bool isRightToLeft() const { return rightToLeft_; }
  bool isIgnoreRightToLeft() const { return ignoreRightToLeft_; }
  bool isTrueType() const { return trueType_; }
  // Glyph-child mode: one quad child per drawable character, in list order.
  const std::vector<cCaret*>& getGlyphChildren() const { return glyphs_; }

  // The right-to-left display order of text: reversed, except that every run of
  // ASCII letters and digits keeps its reading order ("abc 123" -> "123 abc").
  static std::wstring reorderRightToLeft(const std::wstring& text);

protected:
  // One quad per glyph into records (the frame index is not used).
  void fillMultiSprites(std::vector<cSprite>& records, unsigned frame, float weight) override;
  // TrueType: the rendered string as one quad; bitmap modes: the control's quad.
  void fillSpriteRecord(cSprite& record, unsigned frame, float weight) override;

  // Glyph-child mode: lays the glyph children out (making missing ones first).
  void layoutGlyphChildren();
  // Glyph-child mode: one child for every character of the string the font
  // covers, other than U+0020, so the layout never runs short of children.
  void makeGlyphChildren();
  // Drops every glyph child (queued for deletion).
  void dropGlyphChildren();
  // Whether this text draws its glyphs as its own sprite records.
  bool isGlyphChildMode() const { return !trueType_ && !multiSpritesFlag_; }
  // Texture width and height in points (0 without a texture).
  cVector2 textureScale() const;
  // The string as laid out: reordered when right-to-left is on.
  std::wstring displayString() const;
  // Lays the text out by its mode when dirty.
  void layout();
  // Reads "RightToLeftEnable" and "TTFUsage".
  void readConstants();

  std::vector<cCaret*> glyphs_;  // not owned: children of this view
  std::wstring text_;
  std::string fontName_;
  std::string textureName_;
  float spaceWidth_ = 10.0f;
  float multiplier_ = 1.0f;
  float textWidth_ = 0.0f;
  float textHeight_ = 0.0f;
  float intersymbol_ = 1.0f;
  unsigned align_ = ALIGN_CENTER;
  bool localized_ = true;
  boost::shared_ptr<cFont> font_;
  // Bitmap modes: the glyph texture; TrueType mode: the cSystemFont.
  TextureFramePtr texture_;
  bool rightToLeft_ = false;
  bool ignoreRightToLeft_ = false;
  bool trueType_ = false;
};

} // namespace Engine
