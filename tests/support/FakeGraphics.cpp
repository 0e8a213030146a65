// The device-less graphics object; see FakeGraphics.h.
#include "support/FakeGraphics.h"

#include <sstream>

#include "engine/core/String.h"

namespace test {

// calls holds this object's calls alone; a journal shared with other recorders also shows how
// their entries interleave. The journal must outlive this object.
void FakeGraphics::record(const std::string& call) {
  calls.push_back(call);
  if (journal_ != nullptr) journal_->push_back(call);
}

void FakeGraphics::requestModeChange(bool request) {
  record(request ? "mode 1" : "mode 0");
  modeChangeRequested = request;
}

void FakeGraphics::captureScreen(const std::wstring& fileName, float left, float top, float right,
                                 float bottom) {
  // Default stream formatting drops the decimals of whole floats: 800.0f is recorded as "800".
  std::ostringstream call;
  call << "capture " << Engine::toNarrow(fileName) << " " << left << " " << top << " " << right
       << " " << bottom;
  record(call.str());
}

bool FakeGraphics::getWindowRect(float rect[4]) {
  if (!hasWindow) return false;
  for (int i = 0; i < 4; ++i) rect[i] = windowRect[i];
  return true;
}

} // namespace test
