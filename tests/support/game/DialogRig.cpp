// The surroundings of a dialog test; see DialogRig.h.
#include "support/game/DialogRig.h"

#include "engine/ui/View.h"

namespace test {

namespace {

// Sets up and takes down what a dialog needs to run. The data root is written first, then the
// services open it and a base state is entered; the destructor empties the state stack before
// deleting views.
bool writeRoot(const TempDir& dir, const DialogRig::Files& files) {
  writeConstants(dir.file("Data"));
  for (const auto& file : files) dir.write("Data/" + file.first, file.second);
  return true;
}

} // namespace

// The members' declaration order matters: written_ comes before services, so the files exist when
// the services start.
DialogRig::DialogRig(const Files& files) : written_(writeRoot(dir_, files)), services(dir_.file("Data")) {
  engine().changeState(&base_);
}

DialogRig::~DialogRig() {
  while (engine().getStateCount() > 0) engine().popState();
  ui.frame();
  Engine::cView::processDeferredDeletes();
}

void DialogRig::releaseKeys(const std::vector<int>& keys) {
  for (int key : keys) ui.devices->key(key, true);
  ui.frame();
  for (int key : keys) ui.devices->key(key, false);
  ui.frame();
}

} // namespace test
