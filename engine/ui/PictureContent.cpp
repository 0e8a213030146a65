// Frames, mesh and animation of a control, and the frame search; see PictureContent.h.
#include "engine/ui/PictureContent.h"

#include "engine/core/FromString.h"
#include "engine/core/String.h"
#include "engine/platform/Animation.h"
#include "engine/platform/Mesh.h"
#include "engine/platform/ResourceManager.h"

namespace Engine {
namespace {

// Turns layout attributes or a picture name into the frames, mesh and animation that a control
// shows. Names become frames in findFrames, which asks the global frame source through lookUp, so
// without a source the list is empty. Loading, setResource and assign replace the whole frame
// list.
TextureFramePtr lookUp(const std::string& name) {
  cFrameSource* source = cFrameSource::get();
  return source != nullptr ? source->findFrame(name) : TextureFramePtr();
}

} // namespace

cPictureContent::~cPictureContent() { frames_.clear(); }

// With 3 frames, index 2 gives the last and index 3 gives the first again, so callers need to
// check for an empty handle but not for the range.
TextureFramePtr cPictureContent::getFrame(unsigned index) const {
  if (frames_.empty()) return TextureFramePtr();
  return index < frames_.size() ? frames_[index] : frames_[0];
}

void cPictureContent::assign(const cPictureContent& other) {
  frames_ = other.frames_;
  // The setters are virtual: an override runs when the frames are already the new ones but the
  // clock settings are still the old ones.
  setMesh(other.mesh_);
  if (other.animation_ != animation_) setAnimation(other.animation_);
  animColumns_ = other.animColumns_;
  animRows_ = other.animRows_;
  framesCount_ = other.framesCount_;
  animLength_ = other.animLength_;
  animLoop_ = other.animLoop_;
  playAnimation_ = other.playAnimation_;
}

void cPictureContent::setSingleFrame(const TextureFramePtr& frame) {
  frames_.clear();
  if (frame) frames_.push_back(frame);
}

void cPictureContent::setResource(const std::string& name) { frames_ = findFrames(name); }

void cPictureContent::setAnimLayout(unsigned columns, unsigned rows) {
  animColumns_ = columns == 0 ? 1 : columns;
  animRows_ = rows == 0 ? 1 : rows;
}

std::vector<TextureFramePtr> cPictureContent::findFrames(const std::string& name) {
  std::vector<TextureFramePtr> frames;
  if (name.empty()) return frames;
  if (TextureFramePtr single = lookUp(name)) {
    frames.push_back(single);
    return frames;
  }
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return frames;
  const std::string base = name.substr(0, dot);
  // The extension keeps its dot and only the last dot splits the name: "a.b.png" is searched as
  // "a.b#0.png", then "a.b#1.png".
  const std::string extension = name.substr(dot);
  for (unsigned i = 0;; ++i) {
    TextureFramePtr frame = lookUp(base + "#" + std::to_string(i) + extension);
    // Numbers must run on from 0 without a gap: with 0, 1 and 3 present, two frames are returned.
    if (!frame) break;
    frames.push_back(frame);
  }
  return frames;
}

void cPictureContent::loadXML(const XmlNodePtr& node) {
  const std::string picture = toNarrow(node->getAttribute(L"Picture"));
  const std::string mesh = toNarrow(node->getAttribute(L"Mesh"));
  const std::string animation = toNarrow(node->getAttribute(L"Animation"));
  cResourceManager* resources = getResourceManager();
  // An empty name drops the current mesh, while a name given without a resource manager leaves it
  // in place; the animation follows the same rule.
  if (mesh.empty())
    mesh_.reset();
  else if (resources != nullptr)
    mesh_ = resources->getMesh(mesh);
  if (animation.empty())
    animation_.reset();
  else if (resources != nullptr)
    animation_ = resources->getAnimation(animation);

  fromString(animLength_, node->getAttribute(L"anim_length"));
  fromString(playAnimation_, node->getAttribute(L"PlayAnimation"));
  fromString(framesCount_, node->getAttribute(L"frames_count"));
  fromString(animLoop_, node->getAttribute(L"anim_loop"));
  fromString(animColumns_, node->getAttribute(L"anim_columns"));
  fromString(animRows_, node->getAttribute(L"anim_rows"));
  // A count of 0 would leave the clock without frames and the sheet without
  // cells (divisions by zero in the frame and cell arithmetic): it counts as 1.
  if (animColumns_ == 0) animColumns_ = 1;
  if (animRows_ == 0) animRows_ = 1;
  if (framesCount_ == 0) framesCount_ = 1;
  // The product is widened first, since 65536 x 65536 would wrap to 0 in 32 bits. A 4 x 2 sheet
  // cuts a count of 10 to 8.
  const unsigned long long cells = static_cast<unsigned long long>(animColumns_) * animRows_;
  if (framesCount_ > cells) framesCount_ = static_cast<unsigned>(cells);

  frames_ = findFrames(picture);
  // A named picture that answers with no frame would be drawn as a white box:
  // a fault of the data, told with the picture's name (file and atlas frame).
  const cFrameSource* source = cFrameSource::get();
  // When this throws, the members already hold the newly loaded values.
  if (frames_.empty() && !picture.empty() && source != nullptr && source->refusesMissingPictures())
    throw cString<std::string>("picture \"" + picture + "\" is not found: no such image file or atlas frame");
}

} // namespace Engine
