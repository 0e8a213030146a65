#pragma once
// What the stand-in tutorial holds and did, for tests of the units' tips. It
// behaves as the tutorial does for queuing, showing, counting clicks and the
// pointer tip, and draws nothing.

#include <string>
#include <vector>

#include <boost/weak_ptr.hpp>

class TutorialTip;
class cUnit;

namespace fake_tutorial {

struct State {
  std::vector<TutorialTip*> timed;       // event type 0, by start
  std::vector<TutorialTip*> unitEvents;  // event type 5
  std::vector<TutorialTip*> shown;       // every tip showTip accepted
  std::vector<TutorialTip*> removed;     // every tip handed to removeTip
  boost::weak_ptr<cUnit> pointerTipUnit; // set while a pointer tip is shown
  bool pointerShown = false;
  bool blocking = false;
  int hides = 0;
  float updated = 0.0f;  // the sum of update's steps
};

State& state();
// Forgets everything, as a fresh tutorial.
void reset();
// True when tip is queued on either list.
bool isQueued(const TutorialTip* tip);

} // namespace fake_tutorial
