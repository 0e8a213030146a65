// Atlases: loading a description or a plain image into one texture, and the
// frame lookup; see Atlas.h.
#include "engine/platform/Atlas.h"

#include <cstdint>
#include <vector>

#include "engine/core/FileSystem.h"
#include "engine/core/FromString.h"
#include "engine/core/String.h"
#include "engine/core/TextUtils.h"
#include "engine/platform/GraphicsFactory.h"
#include "engine/platform/ResourceManager.h"
#include "engine/platform/TextureLoader.h"
#include "host/GfxTexture.h"

namespace Engine {
namespace {

// Added to a description's path to form the key its document is requested under, so "ui/a.atlas"
// is asked for as "ui/a.atlas>xml_atlas".
const char* const kDescriptionSuffix = ">xml_atlas";
const char* const kPlainSuffix = ">null_atlas";

// True when the text after the last "." is exactly "atlas".
bool isDescriptionPath(const std::string& path) {
  // The comparison runs to the end of the string and minds letter case: "ui/a.atlas" passes, while
  // "ui/a.atlas>null_atlas" does not and is loaded as the plain image "ui/a.atlas".
  const size_t dot = path.rfind('.');
  return dot != std::string::npos && path.compare(dot + 1, std::string::npos, "atlas") == 0;
}

} // namespace

cAtlas::cAtlas(const std::string& path) { load(path); }

cAtlas::cAtlas(TexturePtr texture) : texture_(std::move(texture)) {}

cAtlas::~cAtlas() = default;

void cAtlas::releaseDeviceData() { texture_.reset(); }

// name_ already holds the image's path, so the description is not read a second time.
void cAtlas::restoreDeviceData() { loadImage(name_); }

void cAtlas::readDescription(const cXmlNode& root, std::string& imagePath, FrameMap& frames) {
  imagePath = toNarrow(root.getAttribute(L"texture"));
  XmlNodeList children;
  root.getChildren(children);
  for (const XmlNodePtr& child : children) {
    if (!child) continue;
    std::string id = toNarrow(child->getAttribute(L"id"));
    float rect[4] = {0.0f, 0.0f, 0.0f, 0.0f};   // x0, y0, x1, y1, inclusive
    fromString<FloatQuad>(rect, child->getAttribute(L"rect"));
    cVector2 source(0.0f, 0.0f);
    fromString(source, child->getAttribute(L"source_size"));
    cVector2 offset(0.0f, 0.0f);
    fromString(offset, child->getAttribute(L"source_offset"));
    // "rotated" is read by the tools only: frames are never rotated.

    cAtlasFrame frame;
    frame.left = rect[0];
    frame.top = rect[1];
    frame.right = rect[2] + 1.0f;
    frame.bottom = rect[3] + 1.0f;
    frame.sourceWidth = source.x;
    frame.sourceHeight = source.y;
    frame.trimLeft = offset.x;
    frame.trimTop = offset.y;
    // The last pixel is inclusive, hence the extra 1. With rect "10 20 41 51", source_size "40 40"
    // and source_offset "3 4" the frame is 32 pixels wide, trimRight is 40 - 3 - 31 - 1 = 5 and
    // trimBottom is 40 - 4 - 31 - 1 = 4; 3 + 32 + 5 gives back the 40.
    frame.trimRight = source.x - offset.x - (rect[2] - rect[0]) - 1.0f;
    frame.trimBottom = source.y - offset.y - (rect[3] - rect[1]) - 1.0f;
    // getFrame lower-cases its id the same way; the two must stay in step or lookups miss.
    toLowerCase(id);
    frames[id] = frame;
  }
}

void cAtlas::load(const std::string& path) {
  isXmlAtlas_ = false;
  std::string imagePath;
  if (isDescriptionPath(path)) {
    cResourceManager* manager = getResourceManager();
    if (manager == nullptr) throw std::string("cAtlas: no resource manager to read \"" + path + "\"");
    // Its own cache entry: the atlas itself is kept under path.
    const XmlNodePtr document = manager->getDocument(path + kDescriptionSuffix, true);
    isXmlAtlas_ = true;
    if (document) readDescription(*document, imagePath, frames_);
  } else {
    // Cuts the path where the last suffix starts: "ui/a.png>null_atlas" becomes "ui/a.png".
    const size_t plain = path.rfind(kPlainSuffix);
    imagePath = plain == std::string::npos ? path : path.substr(0, plain);
  }
  // Set after either branch has found the image, because restoreDeviceData loads from this name
  // later.
  name_ = imagePath;
  loadImage(imagePath);
}

void cAtlas::loadImage(const std::string& imagePath) {
  const cFileSystem* files = getFileSystem();
  if (files == nullptr) throw std::string("File \"") + imagePath + "\" not found.";
  std::vector<uint8_t> bytes;
  // The buffer ends up as long as the count readAll returns, which the two size checks below go
  // by.
  bytes.resize(files->readAll(imagePath, bytes));
  if (bytes.empty()) cTextureLoader::reportImageError(imagePath, "the file is empty");
  // The size travels as 32 bits; a larger file could only be cut short.
  if (bytes.size() > 0xFFFFFFFFu) cTextureLoader::reportImageError(imagePath, "the file is too large");
  cGraphicsFactory* factory = cGraphicsFactory::getInstance();
  // The code below dereferences factory, so it counts on reportImageError not returning.
  if (factory == nullptr) cTextureLoader::reportImageError(imagePath, "there is no graphics device");

  cImageInfo info;
  TexturePtr texture;
  // Creation fills a local pointer, so an exception from it leaves texture_ and the sizes as they
  // were.
  factory->createTextureFromMemory(bytes.data(), unsigned(bytes.size()), texture, host::gfx::Pool::Managed, &info,
                                   0, 0, imagePath);
  texture_ = std::move(texture);
  const host::gfx::SurfaceDesc level = texture_->levelDesc();
  textureWidth_ = int(level.width);
  textureHeight_ = int(level.height);
  imageWidth_ = int(info.width);
  imageHeight_ = int(info.height);
  // The texture may be larger than the image. A 300 x 200 image in a 512 x 256 texture gives the
  // scales 0.586 and 0.781, while the half texel follows the texture: 0.5 / 512.
  uScale_ = float(info.width) / float(level.width);
  vScale_ = float(info.height) / float(level.height);
  halfTexelU_ = 0.5f / float(level.width);
  halfTexelV_ = 0.5f / float(level.height);
}

bool cAtlas::getFrame(const std::string& id, cAtlasFrame& out) const {
  // The test is on the frames, not on isXmlAtlas_, so a description without any child frames is
  // answered this way too.
  if (frames_.empty()) {
    // A plain image: its whole rectangle, whatever the id.
    out = cAtlasFrame();
    out.right = float(imageWidth_ - 1);
    out.bottom = float(imageHeight_ - 1);
    out.sourceWidth = float(imageWidth_);
    out.sourceHeight = float(imageHeight_);
    return true;
  }
  std::string key = id;
  toLowerCase(key);
  const auto found = frames_.find(key);
  if (found == frames_.end()) return false;
  out = found->second;
  return true;
}

void cAtlas::setRenderedTexture(TexturePtr texture, int w, int h) {
  texture_ = std::move(texture);
  // One bad size resets both, so 0 x 20 becomes 1 x 1; this also keeps the half-texel divisions
  // below finite.
  if (w <= 0 || h <= 0) {
    w = 1;
    h = 1;
  }
  uScale_ = 1.0f;
  vScale_ = 1.0f;
  if (texture_) {
    const host::gfx::SurfaceDesc level = texture_->levelDesc();
    uScale_ = float(w) / float(level.width);
    vScale_ = float(h) / float(level.height);
  }
  // Unlike in loadImage, the texture size reported is the covered part. For 200 x 50 pixels of a
  // 256 x 64 texture both pairs are 200 x 50, and the scales of 0.78125 carry the relation to the
  // real texture.
  textureWidth_ = imageWidth_ = w;
  textureHeight_ = imageHeight_ = h;
  halfTexelU_ = 0.5f / float(w);
  halfTexelV_ = 0.5f / float(h);
}

} // namespace Engine
