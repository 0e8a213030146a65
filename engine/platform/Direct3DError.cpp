// Turning a failed graphics-device call into the last-error text and an exception.
#include "engine/platform/Direct3DError.h"

#include "engine/core/String.h"
#include "engine/platform/LastError.h"

namespace Engine {

std::string directXErrorName(host::gfx::Result result) { return host::gfx::errorName(result); }

void reportDirect3DError(host::gfx::Result result, const std::string& call) {
  const std::string text = "Direct3D function call failed\n" + call + "\n" + directXErrorName(result);
  lastErrorMessage() = text;
  throw cString<std::string>(text);
}

} // namespace Engine
