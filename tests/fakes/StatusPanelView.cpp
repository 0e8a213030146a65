// Stand-ins of the status panel's visibility and medal, for the briefing and
// finish panel tests.
#include "fakes/FakeStatusPanelView.h"
#include "game/scene/StatusPanel.h"

namespace fake_status_panel {

State& state() {
  static State instance;
  return instance;
}

void reset() { state() = State(); }

} // namespace fake_status_panel

void cStatusPanel::show() {
  fake_status_panel::state().shown = true;
  ++fake_status_panel::state().shows;
}

void cStatusPanel::hide() {
  fake_status_panel::state().shown = false;
  ++fake_status_panel::state().hides;
}

int cStatusPanel::getMedal() { return fake_status_panel::state().medal; }
