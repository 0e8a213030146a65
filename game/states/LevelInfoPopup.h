#pragma once
// cLevelInfoPopup: a popup for the level map with an arrow pointing at an anchor,
// a panel holding the level's name, best time and best player, and a list of
// lines (icon, name, tick). It sits on the side of the anchor that faces the
// screen centre, waits its delay, then fades by the unscaled frame time.
// Whoever opens it sizes the lines, loads the layout and sets delay and fade.

#include <vector>

#include "engine/core/Vector2.h"
#include "engine/ui/View.h"

namespace Engine {
class cPicture;
class cText;
} // namespace Engine

// One list line; its panel and icon hang under the popup's panel, its name and
// tick under the icon.
struct LevelInfoLine {
  Engine::cPicture* panel = nullptr;
  Engine::cPicture* icon = nullptr;
  Engine::cText* name = nullptr;
  Engine::cPicture* tick = nullptr;
};

class cLevelInfoPopup : public Engine::cView {
public:
  // The fade's rate per second of unscaled time is this times the fade speed.
  static constexpr float FADE_RATE = 3.3f;

  explicit cLevelInfoPopup(Engine::cView* parent = nullptr);
  // Copies every part and re-parents the copies as the constructor does.
  cLevelInfoPopup(const cLevelInfoPopup& other);
  cLevelInfoPopup& operator=(const cLevelInfoPopup& other);
  ~cLevelInfoPopup() override;

  // The arrow's clock, then the delay or the fade, then the view's update.
  void update() override;
  // "ShowDelayTime", "Arrow", "Panel" (required) with "Offset", the four texts and
  // as many "Lines" children as there are lines ("Lines" required); ends hidden
  // at alpha 0. A missing required element throws a text naming it.
  void loadXML(const Engine::XmlNodePtr& node) override;
  virtual void setAlpha(float alpha);
  float getAlpha() const { return alpha_; }

  // Resizes the list (new lines without parent) and hangs every line under the panel.
  void setLineCount(size_t count);
  void setAnchor(const Engine::cVector2& anchor);
  // Puts the panel beside the anchor towards the screen centre, mirrored to
  // match, and the arrow between them.
  void place();

  // The fade runs while the speed is not 0: positive fades in, negative out.
  void setFadeSpeed(float speed) { fadeSpeed_ = speed; }
  float getFadeSpeed() const { return fadeSpeed_; }
  void setDelayLeft(float seconds) { delayLeft_ = seconds; }
  float getDelayLeft() const { return delayLeft_; }
  float getShowDelay() const { return showDelay_; }

  Engine::cPicture& getArrow() const { return *arrow_; }
  Engine::cPicture& getPanel() const { return *panel_; }
  Engine::cText& getLevelName() const { return *levelName_; }
  Engine::cText& getBestTimeCaption() const { return *bestTimeCaption_; }
  Engine::cText& getBestTimeValue() const { return *bestTimeValue_; }
  Engine::cText& getBestNameValue() const { return *bestNameValue_; }
  const std::vector<LevelInfoLine>& getLines() const { return lines_; }

private:
  void adoptLines();

  Engine::cVector2 offset_;
  Engine::cVector2 anchor_;
  float alpha_ = 0.0f;
  float fadeSpeed_ = 0.0f;
  float showDelay_ = 0.0f;
  float delayLeft_ = 0.0f;
  Engine::cPicture* arrow_;
  Engine::cPicture* panel_;
  std::vector<LevelInfoLine> lines_;
  Engine::cText* levelName_;
  Engine::cText* bestTimeCaption_;
  Engine::cText* bestTimeValue_;
  Engine::cText* bestNameValue_;
};
