// Catching a loader's thrown text; see ThrownText.h.
#include "support/ThrownText.h"

namespace test {

std::string thrownText(const std::function<void()>& call) {
  try {
    call();
  } catch (const char* text) {
    return text;
  } catch (const std::string& text) {
    return text;
  }
  return "(no exception)";
}

} // namespace test
