// System-font text: the host renders the grey line, this puts it into a
// texture whose alpha is the text's own grey level.
#include "engine/platform/SystemFont.h"

#include "engine/platform/GraphicsFactory.h"
#include "host/GfxTexture.h"
#include "host/Text.h"

namespace Engine {

namespace {

// The face the data names (spelled so; the system substitutes a face it has).
const char* const kFaceName = "Curier New";
const int kPoints = 10;

} // namespace

cSystemFont::cSystemFont(const std::wstring& text, const std::string& /*name*/)
    : cNullAtlas(cAtlas::TexturePtr()), text_(text) {
  render();
}

void cSystemFont::refresh() { render(); }

void cSystemFont::setText(const std::wstring& text) {
  text_ = text;
  render();
}

void cSystemFont::render() {
  cAtlas& atlas = *getAtlas();
  // The old texture goes first, so a failed rendering leaves none.
  atlas.setRenderedTexture(nullptr, 1, 1);
  if (text_.empty()) return;

  const host::text::Line line =
      host::text::renderLine(text_, kFaceName, host::text::pointsToPixels(kPoints), true);
  if (line.width <= 0 || line.height <= 0) return;
  cGraphicsFactory* factory = cGraphicsFactory::getInstance();
  if (factory == nullptr) {
    // Nothing to draw with: the text keeps its extent for layout.
    atlas.setRenderedTexture(nullptr, line.width, line.height);
    return;
  }

  cAtlas::TexturePtr texture;
  factory->createTextureFromMemory(nullptr, 0, texture, host::gfx::Pool::Managed, nullptr, unsigned(line.width),
                                   unsigned(line.height));
  host::gfx::LockedRect locked;
  if (texture->lock(locked) == host::gfx::Result::Ok) {
    // The device may have made a larger texture: rows at its pitch.
    const size_t pitchPixels = locked.pitch / 4;
    uint32_t* bits = static_cast<uint32_t*>(locked.bits);
    for (int y = 0; y < line.height; ++y)
      for (int x = 0; x < line.width; ++x) {
        // White text on black is its own opacity: alpha = grey.
        const uint32_t grey = line.grey[size_t(y) * size_t(line.width) + size_t(x)];
        bits[size_t(y) * pitchPixels + size_t(x)] = grey << 24 | grey << 16 | grey << 8 | grey;
      }
    texture->unlock();
  }
  atlas.setRenderedTexture(std::move(texture), line.width, line.height);
}

} // namespace Engine
