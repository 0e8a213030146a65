// The game's program: the entry over the intro and the play state. The data
// root is the "Data" folder beside the program, or QUILLMOOR_DATA_ROOT.
#include "game/states/GameEntry.h"
#include "game/states/IntroState.h"
#include "game/states/PlayState.h"

int main(int argc, char** argv) {
  cFirstStates first;
  first.intro = CIntroState::instance();
  first.play = &CPlayState::instance();
  return runGame(commandLineFromArgs(argc, argv), first);
}
