#pragma once
// Engine::cTextureAnimation: a picture that flips through a list of whole
// textures over time. The content's own picture is the first entry; layout
// attributes "Picture1", "Picture2", ... name the next ones. Length, looping and
// playing are the content's anim_length, anim_loop and PlayAnimation.

#include <vector>

#include "engine/ui/Picture.h"

namespace Engine {

class cTextureAnimation : public cPicture {
public:
  explicit cTextureAnimation(cView* parent = nullptr);
  // The picture's copy; the textures are shared.
  cTextureAnimation(const cTextureAnimation& other) = default;
  ~cTextureAnimation() override;

  // The picture's attributes; then appends the content's first frame and the
  // textures of "Picture1", "Picture2", ... up to the first attribute that is
  // missing, empty or names an atlas frame its description lacks. A file that
  // cannot be read throws, naming it. A second load appends again.
  void loadXML(const XmlNodePtr& node) override;
  // While active, not fading and playing: steps by the scaled frame time. Then
  // the picture's update, which advances the clock once more.
  void update() override;

  // Advances the clock by seconds (wrapped when looping, else clamped) and makes
  // the entry it falls on the content's only frame: entry trunc(n x t / length),
  // the last at or after the end. A length that is not positive shows the last
  // entry, or the first when looping. Without entries nothing happens.
  void step(float seconds);

  const std::vector<TextureFramePtr>& getTextures() const { return textures_; }

private:
  std::vector<TextureFramePtr> textures_;
};

} // namespace Engine
