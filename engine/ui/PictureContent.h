#pragma once
// Engine::cPictureContent: what a control shows: texture frames (one picture, the
// numbered frames of an animation, or the cells of a texture sheet) or a mesh
// with an optional keyframe animation, plus the animation clock's settings.
// Frame, mesh and animation handles are shared with the resource caches.

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "engine/core/XmlNode.h"
#include "engine/ui/FrameSource.h"

namespace Engine {

class cMesh;
class cAnimation;

class cPictureContent {
public:
  using MeshPtr = boost::shared_ptr<cMesh>;
  using AnimationPtr = boost::shared_ptr<cAnimation>;

  cPictureContent() = default;
  // Copies the settings and shares the same handles.
  cPictureContent(const cPictureContent& other) = default;
  cPictureContent& operator=(const cPictureContent&) = delete;
  virtual ~cPictureContent();

  // "Picture", "Mesh", "Animation", "anim_length", "PlayAnimation",
  // "frames_count", "anim_loop", "anim_columns", "anim_rows"; a missing
  // attribute keeps the current value. Columns, rows and frames of 0 count as
  // 1; the frame count is capped at columns x rows. A missing mesh or animation
  // file passes the resource manager's exception on. A picture named and not
  // found (findFrames gives none) by a frame source that refuses missing
  // pictures throws cString<std::string> naming it.
  virtual void loadXML(const XmlNodePtr& node);
  // The frame the renderer draws with: getFrame(0) unless replaced.
  virtual TextureFramePtr getFrame() const { return getFrame(0); }
  // Empty without frames; frame 0 for an index past the last.
  virtual TextureFramePtr getFrame(unsigned index) const;
  virtual void setMesh(const MeshPtr& mesh) { mesh_ = mesh; }
  virtual void setAnimation(const AnimationPtr& animation) { animation_ = animation; }

  // Takes the other's frames, mesh (through setMesh), animation (through
  // setAnimation, only when it differs) and clock settings.
  void assign(const cPictureContent& other);
  // The one frame frame, or none when it is empty.
  void setSingleFrame(const TextureFramePtr& frame);
  // Frames by name (see findFrames); mesh, animation and settings stay.
  void setResource(const std::string& name);
  void clear() { frames_.clear(); }

  // The frames of name: the frame of that name when there is one; otherwise
  // base#0.ext, base#1.ext, ... up to the first missing one; none for an
  // empty name or a name without ".".
  static std::vector<TextureFramePtr> findFrames(const std::string& name);

  const std::vector<TextureFramePtr>& getFrames() const { return frames_; }
  const MeshPtr& getMesh() const { return mesh_; }
  const AnimationPtr& getAnimation() const { return animation_; }
  // Seconds of one pass of the animation.
  float getAnimLength() const { return animLength_; }
  void setAnimLength(float seconds) { animLength_ = seconds; }
  // At least 1.
  unsigned getFramesCount() const { return framesCount_; }
  void setFramesCount(unsigned count) { framesCount_ = count == 0 ? 1 : count; }
  // Layout of a texture sheet; at least 1 each.
  unsigned getAnimColumns() const { return animColumns_; }
  unsigned getAnimRows() const { return animRows_; }
  void setAnimLayout(unsigned columns, unsigned rows);
  bool isPlayAnimation() const { return playAnimation_; }
  void setPlayAnimation(bool play) { playAnimation_ = play; }
  bool isAnimLoop() const { return animLoop_; }
  void setAnimLoop(bool loop) { animLoop_ = loop; }

protected:
  float animLength_ = 1.0f;
  unsigned framesCount_ = 1;
  unsigned animColumns_ = 1;
  unsigned animRows_ = 1;
  bool playAnimation_ = false;
  bool animLoop_ = true;
  AnimationPtr animation_;
  MeshPtr mesh_;
  std::vector<TextureFramePtr> frames_;
};

} // namespace Engine
