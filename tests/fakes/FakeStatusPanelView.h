#pragma once
// What the stand-in status panel was shown, hidden and asked for its medal, and
// how often the stand-in controller was asked to start the level.

namespace fake_status_panel {

struct State {
  bool shown = true;
  int shows = 0;
  int hides = 0;
  int medal = -1;  // getMedal answers it
  int levelStarts = 0;
};

State& state();
void reset();

} // namespace fake_status_panel
