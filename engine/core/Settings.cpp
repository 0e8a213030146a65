// Settings store: the setters and the save at destruction.
#include "engine/core/Settings.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <locale>
#include <sstream>

#include "engine/core/Color.h"
#include "engine/core/FileSystem.h"
#include "engine/core/LogManager.h"
#include "engine/core/String.h"
#include "engine/core/TextUtils.h"
#include "engine/platform/LastError.h"

namespace Engine {

namespace {

// Doubles in the default stream format, classic locale.
std::wstring formatDouble(double value) {
  std::wostringstream stream;
  // Pins the decimal point to "." and turns digit grouping off. Under a global locale with other
  // rules, 1234.5 could be stored as "1.234,5".
  stream.imbue(std::locale::classic());
  stream << value;
  return stream.str();
}

} // namespace

cSettings::cSettings(const char* fileName) : cConfigStore(fileName) {}

// The save has to happen in this body: the groups live in the cConfigStore base, which is
// destroyed only after the body ends.
cSettings::~cSettings() {
  std::string reason;
  try {
    save();
    return;
  } catch (const std::string& text) {
    // Strings and plain character pointers do not derive from std::exception, so each thrown form
    // needs its own handler to keep its reason.
    reason = text;
  } catch (const std::wstring& text) {
    reason = toNarrow(text);
  } catch (const char* text) {
    reason = text ? text : "";
  } catch (const std::exception& e) {
    reason = e.what();
  } catch (...) {
    reason = lastErrorMessage();
  }
  try {
    // Building the text and logging can throw too, hence the second try: an exception leaving a
    // destructor would end the process.
    lastErrorMessage() = "The settings could not be saved to \"" + getFileName() + "\": " + reason;
    // Passed through "%s" because a percent sign in the file name or reason would otherwise be
    // read as a format.
    cLogManager::getInstance()->getLog(L"error", false)->printf("%s", lastErrorMessage().c_str());
  } catch (...) {
    // Nothing more can be done from a destructor.
  }
}

void cSettings::setColor(const std::wstring& group, const std::wstring& key, const cColor& value) {
  const uint32_t packed = packColor(value);
  // Always eight digits: a shorter text would read back as RRGGBB with the alpha kept.
  wchar_t text[16];
  // The size counts wide characters, not bytes. Alpha 0, red 1, green 0.5, blue 0 gives
  // "0x00ff8000": 0.5 * 255 + 0.5 truncates to 128, hex 80.
  std::swprintf(text, sizeof text / sizeof text[0], L"0x%08x", static_cast<unsigned>(packed));
  groups()[group][key] = text;
}

void cSettings::setWString(const std::wstring& group, const std::wstring& key, const std::wstring& value) {
  groups()[group][key] = value;
}

void cSettings::setString(const std::wstring& group, const std::wstring& key, const std::string& value) {
  groups()[group][key] = toWide(value);
}

void cSettings::setVector3(const std::wstring& group, const std::wstring& key, const FloatTriple& value) {
  groups()[group][key] = formatDouble(value[0]) + L" " + formatDouble(value[1]) + L" " + formatDouble(value[2]);
}

void cSettings::setFloat(const std::wstring& group, const std::wstring& key, float value) {
  groups()[group][key] = formatDouble(value);
}

void cSettings::setULong(const std::wstring& group, const std::wstring& key, unsigned long value) {
  // Integers bypass formatDouble and keep every digit: 1234567 stays "1234567", while setFloat
  // would store "1.23457e+06".
  groups()[group][key] = std::to_wstring(value);
}

void cSettings::setLong(const std::wstring& group, const std::wstring& key, long value) {
  groups()[group][key] = std::to_wstring(value);
}

void cSettings::setUInt(const std::wstring& group, const std::wstring& key, unsigned int value) {
  groups()[group][key] = std::to_wstring(value);
}

void cSettings::setInt(const std::wstring& group, const std::wstring& key, int value) {
  groups()[group][key] = std::to_wstring(value);
}

void cSettings::setBool(const std::wstring& group, const std::wstring& key, bool value) {
  groups()[group][key] = value ? L"1" : L"0";
}

std::wstring cSettings::fileText(const Groups& groups) {
  std::wstring text = L"<?xml version=\"1.0\" encoding=\"UTF-16\"?><main>";
  for (const auto& group : groups) {
    text += L"<" + group.first + L" ";
    // Only values are escaped, so group and key names must already be valid XML names. The
    // trailing space separates attributes.
    for (const auto& key : group.second) text += key.first + L"=\"" + escapeXml(key.second) + L"\" ";
    text += L"/>";
  }
  text += L"</main>";
  return text;
}

// The whole text is built before writeTextFile is called, so a throw while building leaves the
// file untouched.
void cSettings::save() { writeTextFile(getFileName(), fileText(getGroups())); }

} // namespace Engine
