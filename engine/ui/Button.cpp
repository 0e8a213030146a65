// State images of the plain button; see Button.h.
#include "engine/ui/Button.h"

#include "engine/core/String.h"

namespace Engine {

// Keeps one image for each button state and puts the matching one on the picture when applyState
// runs. Loading sets the normal image first, because a state without its own texture copies it. An
// image with a name is shown through setResource, one without a name through its stored frame.
cButton::cButton(cView* parent) : cButtonPrototype(parent) {}

cButton& cButton::operator=(const cButton& other) {
  if (this == &other) return *this;
  cButtonPrototype::operator=(other);
  normal_ = other.normal_;
  pressed_ = other.pressed_;
  hover_ = other.hover_;
  disabled_ = other.disabled_;
  return *this;
}

void cButton::loadImage(Image& image, const XmlNodePtr& node, const wchar_t* attribute) {
  const std::wstring& path = node->getAttribute(attribute);
  if (path.empty()) {
    // Copies the empty name along with the frame, so applyState takes the frame path; normal_ must
    // be filled before this call.
    image = normal_;
    return;
  }
  image.name = toNarrow(path);
  cFrameSource* source = cFrameSource::get();
  image.frame = source != nullptr ? source->loadFrame(image.name) : TextureFramePtr();
}

void cButton::loadXML(const XmlNodePtr& node) {
  cButtonPrototype::loadXML(node);
  normal_.frame = getFrame(0);
  normal_.name.clear();
  loadImage(pressed_, node, L"texture_pressed");
  loadImage(hover_, node, L"texture_hover");
  loadImage(disabled_, node, L"texture_disabled");
}

void cButton::setImage(const std::string& name) {
  setResource(name);
  // Read after setResource so that frame 0 belongs to the new picture; the empty name keeps later
  // state changes on this frame.
  const Image image{getFrame(0), std::string()};
  normal_ = pressed_ = hover_ = disabled_ = image;
  invalidate();
}

void cButton::applyState(int state) {
  const Image* image = nullptr;
  switch (state) {
  case STATE_DISABLED: image = &disabled_; break;
  case STATE_NORMAL: image = &normal_; break;
  case STATE_HOVER: image = &hover_; break;
  case STATE_PRESSED: image = &pressed_; break;
  default: break;
  }
  if (image != nullptr) {
    if (!image->name.empty())
      setResource(image->name);
    else
      setSingleFrame(image->frame ? image->frame : getFrame(0));
  }
  invalidate();
}

} // namespace Engine
