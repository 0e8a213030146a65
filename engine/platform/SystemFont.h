#pragma once
// Engine::cSystemFont: a whole text string rendered once with the system's
// fonts into a texture (resource type 8), for texts drawn with the system's
// TrueType rendering instead of a bitmap font. A text control makes its own
// with new (the resource manager does not keep it), gives it a new text when
// its string changes, and draws the texture like any single texture: it is a
// texture view (cNullAtlas) whose own atlas holds the texture, the part of
// it that the text covers and the text's size.
//
// The face is "Curier New" (the system falls back to "Courier New", then to a
// monospace face), bold, 10 points at 96 DPI. The texture's pixels have blue,
// green and red all equal to the grey level of the rendered white-on-black
// text and alpha equal to it too, so the text is its own opacity.

#include <string>

#include "engine/platform/NullAtlas.h"

namespace Engine {

class cSystemFont : public cNullAtlas {
public:
  // name is accepted and not used (callers pass an empty one). Renders text.
  cSystemFont(const std::wstring& text, const std::string& name);

  int getType() const override { return eResourceSystemFont; }

  // Renders the current text again.
  virtual void refresh();
  // Replaces the text and renders it.
  virtual void setText(const std::wstring& text);
  // Lets the previous texture go, then renders the text into a new managed
  // texture made by the graphics factory: the size becomes the text's extent
  // (the sum of the glyph advances by the face's height), which the texture
  // covers from its top-left corner. Empty text, or text the system cannot
  // render, leaves no texture and the size 1 x 1; so does a text rendered
  // while there is no graphics factory, which keeps its extent as the size.
  // Texture creation failures pass out (see cTextureLoader).
  virtual void render();

  const std::wstring& getText() const { return text_; }
  // The text's size in pixels; 1 x 1 for the empty text.
  unsigned getWidth() const { return unsigned(getAtlas()->getImageWidth()); }
  unsigned getHeight() const { return unsigned(getAtlas()->getImageHeight()); }

private:
  std::wstring text_;
};

} // namespace Engine
