// Storage of the last-error text.
#include "engine/platform/LastError.h"

namespace Engine {

std::string& lastErrorMessage() {
  static std::string text;
  return text;
}

} // namespace Engine
