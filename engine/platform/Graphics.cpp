// The graphics interface's out-of-line destructor (its home translation unit)
// and the image pixel readers, which every graphics object shares.
#include "engine/platform/Graphics.h"

#include "engine/platform/TextureLoader.h"

namespace Engine {

cGraphics::~cGraphics() = default;

void cGraphics::loadAlphaMask(const std::string& path, cAlphaMask& mask) { cTextureLoader::loadAlphaMask(path, mask); }

void cGraphics::loadImagePixels(const std::string& path, std::vector<cColor>& pixels, unsigned& width,
                                unsigned& height) {
  cTextureLoader::loadImagePixels(path, pixels, width, height);
}

} // namespace Engine
