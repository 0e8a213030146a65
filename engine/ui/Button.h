#pragma once
// Engine::cButton: a button that shows one image per state: its own picture when
// normal, "texture_hover", "texture_pressed" and "texture_disabled" otherwise. A
// state without an image of its own shows the normal picture.

#include <string>

#include "engine/ui/ButtonPrototype.h"

namespace Engine {

class cButton : public cButtonPrototype {
public:
  explicit cButton(cView* parent = nullptr);
  // Shares the four images.
  cButton(const cButton& other) = default;
  // The prototype's assignment, then the four images, shared.
  cButton& operator=(const cButton& other);

  // The prototype's loader; the normal image is the first frame the picture
  // loader found; each state texture named in the layout is loaded by name (a
  // file that cannot be read throws, naming it; no attribute, no image).
  void loadXML(const XmlNodePtr& node) override;
  // Shows the image of state (0 disabled, 1 normal, 2 hover, 3 pressed); a
  // state without one keeps the image shown so far.
  void applyState(int state) override;
  // Shows the frames of name (as "Picture" names them) in every state: a
  // picture chosen while the program runs, as a goal slot's category.
  void setImage(const std::string& name);

  const TextureFramePtr& getNormalImage() const { return normal_.frame; }
  const TextureFramePtr& getPressedImage() const { return pressed_.frame; }
  const TextureFramePtr& getHoverImage() const { return hover_.frame; }
  const TextureFramePtr& getDisabledImage() const { return disabled_.frame; }

private:
  // A state image: the frame found, and the name the layout gave (empty when it
  // shares the normal image). A named image is shown by its name, so a missing
  // texture shows its numbered frames, or nothing.
  struct Image {
    TextureFramePtr frame;
    std::string name;
  };

  void loadImage(Image& image, const XmlNodePtr& node, const wchar_t* attribute);

  Image normal_;
  Image pressed_;
  Image hover_;
  Image disabled_;
};

} // namespace Engine
