// Stand-in of the play state's modal tutorial screen: records the tips' texts.
#include "fakes/FakeModalTutor.h"
#include "game/model/TutorialTip.h"
#include "game/states/PlayState.h"

namespace fake_modal_tutor {

std::vector<std::wstring>& shown() {
  static std::vector<std::wstring> texts;
  return texts;
}

} // namespace fake_modal_tutor

void CPlayState::showTutorTip(const TutorialTip& tip) { fake_modal_tutor::shown().push_back(tip.text); }
