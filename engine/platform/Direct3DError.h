#pragma once
// The program's one way to fail on a graphics-device call: the text names the
// failed call and the device's result code, becomes the last-error text, and is
// thrown as an Engine::cString for the fatal-error report.

#include <string>

#include "host/GfxTypes.h"

namespace Engine {

// The name of a device result, e.g. "D3DERR_OUTOFVIDEOMEMORY".
std::string directXErrorName(host::gfx::Result result);

// Throws Engine::cString<std::string> holding
// "Direct3D function call failed\n" + call + "\n" + directXErrorName(result),
// after storing the same text in lastErrorMessage(). call names the failed
// call the way the log shows it, e.g. "CreateDevice(...)".
[[noreturn]] void reportDirect3DError(host::gfx::Result result, const std::string& call);

} // namespace Engine
