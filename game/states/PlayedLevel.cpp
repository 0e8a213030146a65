// The level in play and how it was come to; see PlayedLevel.h.
#include "game/states/PlayedLevel.h"

#include "engine/core/Profiles.h"
#include "game/model/Game.h"
#include "game/model/GameConfig.h"

cPlayedLevel& cPlayedLevel::instance() {
  static cPlayedLevel played;
  return played;
}

void cPlayedLevel::nameOnCommandLine(const Level& level) {
  named_ = level;
  named_->way = Way::CommandLine;
  again_ = false;
  continuing_ = false;
}

void cPlayedLevel::restart() {
  again_ = true;
  continuing_ = false;
}

const cPlayedLevel::Level& cPlayedLevel::startFresh() {
  if (named_) {
    current_ = *named_;
    named_.reset();
  } else if (again_) {
    current_.way = Way::Restart;
  } else {
    int number = Engine::cProfiles::getProp<int>(L"CurrentLevel");
    // A profile's value that names no level plays the first one, and the
    // results and saves follow it.
    if (number < 0 || number >= getGameConfig().LevelsCount) number = 0;
    current_ = Level{::getLevelPath(number), number, true, Way::Map};
    // The map a command-line level leads to without a player keeps nothing either.
    if (getGameConfig().findSavePath().empty()) {
      current_.recorded = false;
      current_.why = Unrecorded::NoPlayer;
    }
  }
  again_ = false;
  if (current_.recorded) choose(current_.number);
  return current_;
}

void cPlayedLevel::resume(int number) {
  current_ = Level{::getLevelPath(number), number, true, Way::Continue};
  again_ = false;
  choose(number);
}

void cPlayedLevel::choose(int number) { Engine::cProfiles::setProp<int>(L"CurrentLevel", number); }

bool cPlayedLevel::takeContinuing() {
  const bool continuing = continuing_;
  continuing_ = false;
  return continuing;
}

void cPlayedLevel::reset() {
  current_ = Level();
  named_.reset();
  again_ = false;
  continuing_ = false;
}
