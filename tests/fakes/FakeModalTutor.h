#pragma once
// What the play state's stand-in was asked to show as modal tutorial tips.

#include <string>
#include <vector>

namespace fake_modal_tutor {

// The text of every tip handed to CPlayState::showTutorTip, in order.
std::vector<std::wstring>& shown();

} // namespace fake_modal_tutor
