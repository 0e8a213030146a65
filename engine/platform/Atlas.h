#pragma once
// Engine::cAtlas (resource type 10): one texture loaded from an image file and,
// when made from an atlas description (a data document whose path ends in
// ".atlas"), its table of named frames. Kept by the resource manager under its
// own path and shared by every view of it (Engine::cNullAtlas); its texture
// lives until releaseDeviceData or the atlas's end.
//
// Atlas description: the root's "texture" attribute names the image; each
// child of the root is a frame: "id", "rect" (x0 y0 x1 y1, inclusive pixels),
// "source_size" (w h) and "source_offset" (x y) of the untrimmed picture;
// "rotated" is ignored. A missing or unreadable number counts as 0.

#include <map>
#include <memory>
#include <string>

#include "engine/core/Resource.h"
#include "engine/core/XmlNode.h"
#include "engine/platform/AtlasFrame.h"

namespace host::gfx {
class Texture;
}

namespace Engine {

class cAtlas : public cResource {
public:
  using TexturePtr = std::shared_ptr<host::gfx::Texture>;
  using FrameMap = std::map<std::string, cAtlasFrame>;

  // Loads path (lower-cased): a description "<file>.atlas", read through the
  // resource manager as "<file>.atlas>xml_atlas", and then its image; or a
  // plain image "<file>", possibly followed by ">null_atlas". Throws what
  // the file system (missing file), the document loader (malformed
  // description) and texture creation (image that does not decode, naming
  // its path) throw.
  explicit cAtlas(const std::string& path);
  // An atlas over a texture made elsewhere (may be null); nothing is loaded.
  // The system font renders into such an atlas.
  explicit cAtlas(TexturePtr texture);
  ~cAtlas() override;

  int getType() const override { return eResourceAtlas; }
  // Lets the texture go; without one nothing happens.
  void releaseDeviceData() override;
  // The image's path (not the description's).
  const std::string& getName() override { return name_; }
  // Loads the image texture again; the frames and isXmlAtlas stay as they are.
  virtual void restoreDeviceData();

  // A described atlas: the frame of id (any letter case); false, out
  // unchanged, when there is none. A plain image: its whole rectangle
  // {0, 0, w - 1, h - 1, w, h, 0, 0, 0, 0} whatever id is.
  bool getFrame(const std::string& id, cAtlasFrame& out) const;

  // Reads a description's root: imagePath := its "texture" attribute, and one
  // frame per child into frames (ids lower-cased; a later id replaces an
  // earlier one). Never throws but std::bad_alloc.
  static void readDescription(const cXmlNode& root, std::string& imagePath, FrameMap& frames);

  // A texture rendered elsewhere (the system font): covers w x h pixels of it,
  // both size pairs become w x h and the half-texel offsets 0.5 / w, 0.5 / h.
  // A null texture keeps the sizes (a size below 1 gives 1 x 1) with the
  // scales 1.
  void setRenderedTexture(TexturePtr texture, int w, int h);

  const TexturePtr& getTexture() const { return texture_; }
  bool isXmlAtlas() const { return isXmlAtlas_; }
  // The part of the texture the image covers: image size / texture size.
  float getUScale() const { return uScale_; }
  float getVScale() const { return vScale_; }
  float getHalfTexelU() const { return halfTexelU_; }
  float getHalfTexelV() const { return halfTexelV_; }
  int getTextureWidth() const { return textureWidth_; }
  int getTextureHeight() const { return textureHeight_; }
  int getImageWidth() const { return imageWidth_; }
  int getImageHeight() const { return imageHeight_; }
  const FrameMap& getFrames() const { return frames_; }

private:
  void load(const std::string& path);
  void loadImage(const std::string& imagePath);

  std::string name_;
  bool isXmlAtlas_ = false;
  TexturePtr texture_;
  float uScale_ = 1.0f;
  float vScale_ = 1.0f;
  float halfTexelU_ = 0.0f;
  float halfTexelV_ = 0.0f;
  int textureWidth_ = 0;
  int textureHeight_ = 0;
  int imageWidth_ = 0;
  int imageHeight_ = 0;
  FrameMap frames_;
};

} // namespace Engine
