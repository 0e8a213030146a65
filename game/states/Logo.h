#pragma once
// cLogo: the intro's logo screen. Shows up to three cards one after another,
// each fading in from transparent and staying DISPLAY_TIME seconds of scaled
// time; a key stroke skips to the next card. After the last card the screen
// hides itself, and its hide signal tells the owner the intro is over.

#include <boost/signals2/connection.hpp>

#include "engine/ui/Picture.h"
#include "engine/ui/View.h"

class cLogo : public Engine::cView {
public:
  static constexpr const char* CARDS[3] = {"logo/logo.jpg", "logo/logo2.jpg", "logo/logo3.jpg"};
  static constexpr float DISPLAY_TIME = 4.0f;
  static constexpr float FADE_IN_SPEED = 0.5f;
  static constexpr float FADE_OUT_SPEED = -5.0f;
  static constexpr float CENTRE_X = 512.0f;
  static constexpr float CENTRE_Y = 384.0f;
  static constexpr float DEPTH = 10000.0f;
  // Stage after the last card.
  static constexpr int FINISHED = 4;

  // A root view, shown and enabled, listening to the any-key code.
  cLogo();
  ~cLogo() override;

  // Moves to the next card when the current one has had its time, then fades
  // by the frame's scaled time.
  void update() override;
  // Whether the picture has faded out completely.
  virtual bool isFadedOut() const;

  // The next stage: the next card that exists (the third is taken without the
  // test), or, after the third, the end, which hides the screen.
  void advance();
  // The press of a stroke advances; its release is absorbed.
  void onAnyKey();
  // Known to the file system and not empty.
  static bool fileExists(const char* path);
  // The stroke flag is shared by every logo screen; tests start from a fresh stroke.
  static void resetKeyStroke() { strokeStart_ = true; }

  int getStage() const { return stage_; }
  float getTimer() const { return timer_; }
  Engine::cPicture& getPicture() { return *picture_; }

private:
  // Shows card from alpha 0 for a fresh period, sized to its image.
  void showCard(const char* card);

  boost::signals2::scoped_connection anyKey_;
  Engine::cPicture* picture_;
  float timer_ = 0.0f;
  int stage_ = 0;
  float displayTime_ = DISPLAY_TIME;
  float fadeInSpeed_ = FADE_IN_SPEED;
  float fadeOutSpeed_ = FADE_OUT_SPEED;
  float currentSpeed_ = 0.0f;
  static bool strokeStart_;
};
