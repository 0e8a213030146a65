// The intro's logo screen; see Logo.h.
#include "game/states/Logo.h"

#include <memory>

#include "engine/core/FileSystem.h"
#include "engine/core/Stream.h"
#include "engine/platform/Input.h"
#include "engine/platform/InputCodes.h"
#include "engine/platform/Timer.h"
#include "engine/ui/FrameSource.h"

bool cLogo::strokeStart_ = true;

cLogo::cLogo() : Engine::cView(nullptr), picture_(new Engine::cPicture(this)) {
  if (Engine::cInput* input = Engine::getInput()) {
    anyKey_ = input->connectKey(Engine::INPUT_ANY, [this] { onAnyKey(); });
  }
  picture_->setPosition(CENTRE_X, CENTRE_Y);
  picture_->setDeep(DEPTH);
  picture_->setAlpha(0.0f);
  picture_->show();
  picture_->enable();
  show();
  enable();
}

cLogo::~cLogo() {
  anyKey_.disconnect();
  disable();
  hide();
}

void cLogo::update() {
  if (stage_ == 0 || (stage_ >= 1 && stage_ <= 3 && timer_ >= displayTime_)) advance();
  const Engine::cTimer* timer = Engine::cTimer::getInstance();
  const float dt = timer != nullptr ? timer->getScaledDelta() : 0.0f;
  picture_->setAlpha(picture_->getAlpha() + currentSpeed_ * dt);
  timer_ += dt;
}

bool cLogo::isFadedOut() const { return picture_->getAlpha() <= 0.0f; }

void cLogo::advance() {
  switch (stage_) {
    case 0:
    case 1:
      stage_ += 1;
      currentSpeed_ = fadeInSpeed_;
      if (fileExists(CARDS[stage_ - 1])) {
        showCard(CARDS[stage_ - 1]);
      } else {
        advance();
      }
      break;
    case 2:
      stage_ = 3;
      currentSpeed_ = fadeInSpeed_;
      showCard(CARDS[2]);
      break;
    case 3:
      stage_ = FINISHED;
      currentSpeed_ = fadeOutSpeed_;
      hide();
      break;
    default:
      break;
  }
}

void cLogo::showCard(const char* card) {
  timer_ = 0.0f;
  picture_->setAlpha(0.0f);
  picture_->setResource(card);
  // A card that gives no frame keeps the size and draws nothing; its time runs.
  const Engine::TextureFramePtr first = picture_->getFrame(0);
  Engine::cFrameSource* source = Engine::cFrameSource::get();
  if (first && source != nullptr) {
    const Engine::cFrameGeometry geometry = source->getGeometry(*first);
    picture_->setSize(Engine::cVector2(geometry.textureWidth, geometry.textureHeight));
  }
  picture_->invalidate();
}

void cLogo::onAnyKey() {
  strokeStart_ = !strokeStart_;
  if (strokeStart_) return;
  advance();
  if (stage_ != FINISHED) return;
  // The press ended the intro: its release belongs to no screen, neither to
  // the menu that follows (Escape there asks to leave the game).
  if (Engine::cInput* input = Engine::getInput()) input->dropReleasesOfHeld();
  strokeStart_ = true;
}

bool cLogo::fileExists(const char* path) {
  const Engine::cFileSystem* files = Engine::getFileSystem();
  if (files == nullptr || !files->exists(path)) return false;
  try {
    std::unique_ptr<Engine::cStream> stream(files->openRead(path));
    return stream && stream->size() > 0;
  } catch (...) {
    // Listed but gone or unreadable: skipped like a missing card.
    return false;
  }
}
