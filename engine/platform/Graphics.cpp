// The graphics interface's out-of-line destructor (its home translation unit)
// and the image pixel readers, which every graphics object shares.
#include "engine/platform/Graphics.h"

#include "engine/platform/TextureLoader.h"

namespace Engine {

cVector2 screenSize() {
  const cGraphics* graphics = cGraphics::getInstance();
  return graphics != nullptr ? cVector2(static_cast<float>(graphics->getWidth()),
                                        static_cast<float>(graphics->getHeight()))
                             : cVector2();
}

cGraphics::~cGraphics() = default;

void cGraphics::loadAlphaMask(const std::string& path, cAlphaMask& mask) { cTextureLoader::loadAlphaMask(path, mask); }

void cGraphics::loadImagePixels(const std::string& path, std::vector<cColor>& pixels, unsigned& width,
                                unsigned& height) {
  cTextureLoader::loadImagePixels(path, pixels, width, height);
}

} // namespace Engine
