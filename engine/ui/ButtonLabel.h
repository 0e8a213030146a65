#pragma once
// Engine::cButtonLabel: the text label of a text button. Besides the text it keeps
// a colour, a position offset and a text multiplier for each button state (0
// disabled, 1 normal, 2 hover, 3 pressed), and a hover wave: while the button is
// hovered, odd glyphs rise to waveOffset above the line and even ones sink below
// it at waveSpeed points per second; when the hover ends they return.

#include <array>

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/ui/Text.h"

namespace Engine {

class cButtonLabel : public cText {
public:
  static constexpr int STATE_COUNT = 4;

  // Every state colour is the text's colour, offsets (0, 0), multipliers the
  // text's multiplier.
  explicit cButtonLabel(cView* parent = nullptr);
  // The text's copy and every label member; a copy is not moving.
  cButtonLabel(const cButtonLabel& other);
  cButtonLabel& operator=(const cButtonLabel&) = delete;

  // The text's loader, then "Offset", "Speed", "color_disabled", "color_hover",
  // "color_pressed" (default the text's colour; state 1 keeps it), "offset" and
  // its state forms (default "offset"), "Multiplier" and its state forms
  // (default the text's multiplier).
  void loadLabel(const XmlNodePtr& node);
  // The text's update, then one step of the wave while glyphs still move.
  void update() override;

  // The label of button, loaded from the button's layout node: its "Text"
  // child through loadLabel, then "UseTextPosition" into useTextPosition;
  // without it the label sits at the button's position. The label always
  // stands depthOffset above the button.
  void loadForButton(const XmlNodePtr& buttonNode, const cControl& button, float depthOffset,
                     bool& useTextPosition);
  // The wave follows the button's state: it runs while hovered and stops in
  // the disabled, normal and pressed states.
  void followState(int state);

  void startHover();
  void stopHover();
  bool isHovered() const { return hovered_; }
  bool isMoving() const { return changed_; }

  float getWaveOffset() const { return waveOffset_; }
  float getWaveSpeed() const { return waveSpeed_; }
  // state 0..3.
  const cColor& getStateColor(int state) const { return stateColors_[state]; }
  const cVector2& getStateOffset(int state) const { return stateOffsets_[state]; }
  float getStateMultiplier(int state) const { return stateMultipliers_[state]; }

private:
  bool hovered_ = false;
  float waveOffset_ = 100.0f;  // points
  float waveSpeed_ = 200.0f;   // points per second
  bool changed_ = false;       // glyphs may still have to move
  std::array<cColor, STATE_COUNT> stateColors_;
  std::array<cVector2, STATE_COUNT> stateOffsets_;
  std::array<float, STATE_COUNT> stateMultipliers_;
};

} // namespace Engine
