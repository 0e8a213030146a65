#pragma once
// Engine::cOverlayFont: the graphics object's system font, which draws the
// overlay text (statistics and added lines) at the end of a frame. Lines are
// rendered with the system's fonts (host::text: "Curier New", falling back to
// "Courier New" and then a monospace face; bold) into one texture, drawn as a
// quad in device pixels, point-filtered at 1:1. The device's states are put
// back as they were after every draw.

#include <cstdint>
#include <memory>
#include <string>

#include "host/GfxDevice.h"
#include "host/Window.h"

namespace Engine {

class cOverlayFont {
public:
  // The face the font asks for, and its em height in pixels.
  static constexpr const char* kFaceName = "Curier New";
  static constexpr int kPixelHeight = 16;

  // device must outlive this font. Makes no device objects yet.
  explicit cOverlayFont(host::gfx::Device& device);
  ~cOverlayFont();
  cOverlayFont(const cOverlayFont&) = delete;
  cOverlayFont& operator=(const cOverlayFont&) = delete;

  // Draws text left and top aligned in rect, lines split at "\n" (a last
  // line break starts no line), clipped to rect, in argb (0xAARRGGBB: the
  // glyphs' coverage times its alpha). Must be called inside a scene. Empty
  // text, or a system without usable fonts, draws nothing. A text drawn again
  // unchanged is not rendered again.
  void draw(const std::wstring& text, const host::Rect& rect, uint32_t argb);

  // The size of the image of the text drawn last (0 x 0 when it drew nothing).
  uint32_t imageWidth() const { return imageWidth_; }
  uint32_t imageHeight() const { return imageHeight_; }

private:
  // Renders text into the texture, imageWidth_ x imageHeight_ (at most
  // maxWidth x maxHeight); false when nothing is to be drawn.
  bool render(const std::wstring& text, int maxWidth, int maxHeight);

  host::gfx::Device& device_;
  std::shared_ptr<host::gfx::Texture> texture_;
  std::shared_ptr<host::gfx::VertexBuffer> quad_;
  std::wstring renderedText_;
  int renderedWidth_ = -1;    // the limits the text was rendered for
  int renderedHeight_ = -1;
  uint32_t imageWidth_ = 0;
  uint32_t imageHeight_ = 0;
};

} // namespace Engine
