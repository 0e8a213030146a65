// Conversions between the engine's wide and narrow text.
#include "engine/core/String.h"

#include "host/Utf.h"

namespace Engine {

std::string toNarrow(const std::wstring& text) { return host::wideToUtf8(text); }

std::wstring toWide(const std::string& text) { return host::utf8ToWide(text); }

} // namespace Engine
