// The fixed-step timer for tests; see StepTimer.h.
#include "support/StepTimer.h"

namespace test {

StepTimer::StepTimer(host::Clock& clock, float step) : cTimer(clock), step(step) {}

} // namespace test
