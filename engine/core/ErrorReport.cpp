// Failure texts and the "error" log line for failures that are reported, not thrown.
#include "engine/core/ErrorReport.h"

#include <exception>
#include <regex>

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

std::string withoutFunctionNames(const std::string& text) {
  // A qualified function with its empty brackets ("A::b(): ", "A::B::~B(): "),
  // or an engine class name ("cName: "), followed by a colon.
  static const std::regex name(R"((^|\n|; )(?:(?:[A-Za-z_]\w*::)+~?[A-Za-z_]\w*\(\)|c[A-Z]\w*): ?)");
  return std::regex_replace(text, name, "$1");
}

void logError(const std::string& text) {
  try {
    cLogManager::getInstance()->getLog(L"error", false)->printf("%s", text.c_str());
  } catch (...) {
  }
}

} // namespace Engine
