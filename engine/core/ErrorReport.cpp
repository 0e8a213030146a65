// Failure texts and the "error" log line for failures that are reported, not thrown.
#include "engine/core/ErrorReport.h"

#include <exception>

#include "engine/core/LogManager.h"
#include "engine/core/String.h"

namespace Engine {

std::string currentExceptionText() {
  try {
    throw;
  } catch (const char* text) {
    return text != nullptr ? text : "";
  } catch (const wchar_t* text) {
    return text != nullptr ? toNarrow(text) : "";
  } catch (const std::string& text) {
    return text;
  } catch (const std::wstring& text) {
    return toNarrow(text);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown exception";
  }
}

void logError(const std::string& text) {
  try {
    cLogManager::getInstance()->getLog(L"error", false)->printf("%s", text.c_str());
  } catch (...) {
  }
}

} // namespace Engine
