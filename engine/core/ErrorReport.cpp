// Failure texts and the "error" log line for failures that are reported, not thrown.
#include "engine/core/ErrorReport.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <string_view>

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

namespace {

bool isWordCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The characters of a function name: words, "::" and the '~' of a destructor.
bool isNameCharacter(char c) { return isWordCharacter(c) || c == ':' || c == '~'; }

// A name can start at text[at]: not inside a word, a path or a file name.
bool nameCanStart(const std::string& text, size_t at) {
  if (at == 0) return true;
  const char before = text[at - 1];
  return !isNameCharacter(before) && before != '.' && before != '/' && before != '\\' && before != '-';
}

bool isIdentifier(const std::string& text, size_t from, size_t to) {
  if (from >= to || (text[from] >= '0' && text[from] <= '9')) return false;
  for (size_t i = from; i < to; ++i) {
    if (!isWordCharacter(text[i])) return false;
  }
  return true;
}

// "A::b" or "A::B::~B": two or more identifiers joined by "::", the last one
// may be a destructor's.
bool isQualifiedName(const std::string& text, size_t from, size_t to) {
  size_t parts = 0;
  for (size_t start = from;;) {
    // The search stays inside the name: the rest of the text is not its.
    size_t joint = start;
    while (joint + 1 < to && !(text[joint] == ':' && text[joint + 1] == ':')) ++joint;
    const size_t end = joint + 1 < to ? joint : to;
    const bool last = end == to;
    const size_t first = last && start < end && text[start] == '~' ? start + 1 : start;
    if (!isIdentifier(text, first, end)) return false;
    ++parts;
    if (last) return parts >= 2;
    start = end + 2;
  }
}

// The classes whose names the program's failure texts put before a colon
// ("cD3DGraphics: ..."; the readers that name themselves to requireDocument),
// sorted. Only these go: a player's or a file's word of the same shape
// ("Profile cJohn: damaged") is the player's text.
constexpr std::string_view kReportedClassNames[] = {
    "cAtlas",        "cBriefing",         "cCredits",         "cD3DGraphics",
    "cFinishLevelSaluts", "cFirstUser",   "cFlyingIconText",  "cGameMenu",
    "cGameSounds",   "cGoalArrow",        "cLevelFinishPanel", "cLevelLimits",
    "cLoadScreen",   "cMainScreen",       "cMap",             "cMiniBriefing",
    "cModalTutorStateView", "cNullAtlas", "cOptions",         "cPathPyro",
    "cProfiles",     "cSaveStream",       "cSelectUser",      "cStatusPanel",
    "cStringTable",  "cSystemMessage",    "cTutorial",        "cUnitView",
    "cYesNoExitPanel", "cYesNoPanel",
};

bool isReportedClassName(const std::string& text, size_t from, size_t to) {
  const std::string_view name(text.data() + from, to - from);
  return std::binary_search(std::begin(kReportedClassNames), std::end(kReportedClassNames), name);
}

// The length of the function name that starts at text[at] with what ends it
// ("A::b(): ", "cAtlas: "), given the end of the name's characters there; 0
// when none starts there.
size_t functionNameLength(const std::string& text, size_t at, size_t end) {
  size_t after = 0;
  if (text.compare(end, 3, "():") == 0 && isQualifiedName(text, at, end)) {
    after = end + 3;
  } else if (end - at >= 3 && text[end - 1] == ':' && text[end - 2] != ':' && isReportedClassName(text, at, end - 1)) {
    after = end;
  } else {
    return 0;
  }
  if (after < text.size() && text[after] == ' ') ++after;
  return after - at;
}

} // namespace

std::string withoutFunctionNames(const std::string& text) {
  // One pass: each run of name characters is looked at once, so the time is
  // linear in the text and nothing recurses.
  std::string out;
  out.reserve(text.size());
  size_t at = 0;
  while (at < text.size()) {
    if (!isNameCharacter(text[at]) || !nameCanStart(text, at)) {
      out += text[at++];
      continue;
    }
    size_t end = at;
    while (end < text.size() && isNameCharacter(text[end])) ++end;
    const size_t name = functionNameLength(text, at, end);
    if (name > 0) {
      at += name;
    } else {
      out.append(text, at, end - at);
      at = end;
    }
  }
  return out;
}

void logError(const std::string& text) {
  try {
    cLogManager::getInstance()->getLog(L"error", false)->printf("%s", text.c_str());
  } catch (...) {
  }
}

} // namespace Engine
