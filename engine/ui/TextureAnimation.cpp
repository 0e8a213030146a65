// The frame-sequence picture; see TextureAnimation.h.
#include "engine/ui/TextureAnimation.h"

#include <cmath>
#include <string>

#include "engine/core/String.h"
#include "engine/platform/Timer.h"

namespace Engine {

cTextureAnimation::cTextureAnimation(cView* parent) : cPicture(parent) {}

cTextureAnimation::~cTextureAnimation() { textures_.clear(); }

void cTextureAnimation::loadXML(const XmlNodePtr& node) {
  cPicture::loadXML(node);
  if (TextureFramePtr first = getFrame(0)) textures_.push_back(first);
  cFrameSource* source = cFrameSource::get();
  for (unsigned n = 1;; ++n) {
    const std::string path = toNarrow(node->getAttribute(L"Picture" + std::to_wstring(n)));
    if (path.empty() || source == nullptr) break;
    TextureFramePtr texture = source->loadFrame(path);
    if (!texture) break;
    textures_.push_back(texture);
  }
}

void cTextureAnimation::update() {
  if (isVisible() && isEnabled() && getFadeMode() == FADE_NONE && playAnimation_) {
    step(scaledFrameTime());
  }
  cPicture::update();
}

void cTextureAnimation::step(float seconds) {
  // An empty list has no entry to show: stepping it would pick entry -1.
  if (textures_.empty()) return;
  const size_t count = textures_.size();
  const float length = animLength_;
  animTime_ = normalisedAnimTime(animTime_ + seconds);

  size_t index;
  if (!(length > 0.0f)) {
    // No length to divide by: a looping animation rests on its first entry,
    // a one-shot on its last.
    index = animLoop_ ? 0 : count - 1;
  } else if (animTime_ >= length) {
    index = count - 1;
  } else {
    const float position = std::trunc(animTime_ / length * static_cast<float>(count));
    index = position > 0.0f ? static_cast<size_t>(position) : 0;
    if (index >= count) index = count - 1;
  }
  setSingleFrame(textures_[index]);
  dirty_ = true;
}

} // namespace Engine
