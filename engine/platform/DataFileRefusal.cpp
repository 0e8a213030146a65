// The refusal's text, naming its file once.
#include "engine/platform/DataFileRefusal.h"

namespace Engine {

namespace {

bool equalIgnoringAsciiCase(const std::string& a, size_t from, const std::string& b) {
  if (a.size() - from != b.size()) return false;
  for (size_t i = 0; i < b.size(); ++i) {
    char x = a[from + i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// The document loader ends its texts with " filename: " and the key it opened,
// which the resource manager lower-cases.
std::string withoutLoaderFileName(const std::string& file, const std::string& text) {
  static const std::string kMark = " filename: ";
  const size_t mark = text.rfind(kMark);
  if (mark == std::string::npos || !equalIgnoringAsciiCase(text, mark + kMark.size(), file)) return text;
  return text.substr(0, mark);
}

std::string refusalText(const std::string& file, const std::string& text) {
  const std::string reason = withoutLoaderFileName(file, text);
  return reason.rfind(file, 0) == 0 ? reason : file + ": " + reason;
}

} // namespace

cDataFileRefusal::cDataFileRefusal(const std::string& file, const std::string& text)
    : cString<std::string>(refusalText(file, text)) {}

} // namespace Engine
