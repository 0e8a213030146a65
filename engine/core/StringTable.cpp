// The strings table: entries of sys/strings.xml, the lookup with its shared
// fallback text, and the dump of untranslated texts written at exit.
#include "engine/core/StringTable.h"


#include "engine/core/Constants.h"
#include "engine/core/ErrorReport.h"
#include "engine/core/FileSystem.h"
#include "engine/core/TextUtils.h"
#include "engine/core/XmlNode.h"
#include "engine/platform/LastError.h"
#include "engine/platform/ResourceManager.h"

namespace Engine {
namespace {

const char kStringsPath[] = "sys/strings.xml";
const char kDumpPath[] = "strdubp.xml";
const wchar_t kMissingPrefix[] = L"!!!!!!!";

} // namespace

// The dump switch is read before the early return, so it holds even when the table stays empty.
cStringTable::cStringTable() {
  if (cConstants* constants = cConstants::getInstance()) constants->getBool(L"game", L"DumpStrings", dump_);

  cFileSystem* files = getFileSystem();
  cResourceManager* resources = getResourceManager();
  if (files == nullptr || resources == nullptr || !files->exists(kStringsPath)) return;

  XmlNodePtr root = resources->getDocument(kStringsPath, true);
  const uint32_t count = root->getChildCount();
  for (uint32_t i = 0; i < count; ++i) {
    XmlNodePtr entry;
    if (!root->getChildAt(i, entry)) break;
    // Declared inside the loop because a getter leaves its argument alone when the child is
    // missing; outside it, such an entry would inherit the previous entry's text.
    std::wstring text;
    std::wstring translation;
    entry->getWString(L"text", text);
    entry->getWString(L"translation", translation);
    translations_[text] = translation;
  }
}

cStringTable::~cStringTable() {
  if (!dump_) return;
  // An exception that leaves a destructor ends the program, so whatever writeDump() throws stops
  // here and becomes a log line.
  try {
    writeDump();
  } catch (...) {
    const std::string text = "cStringTable: strings dump not written: " + currentExceptionText();
    lastErrorMessage() = text;
    logError(text);
  }
}

const std::wstring& cStringTable::translate(const std::wstring& text) {
  if (text.empty()) return text;
  auto found = translations_.find(text);
  if (found != translations_.end()) return found->second;

  // Shared by all calls: the answer of the latest lookup that found nothing.
  static std::wstring fallback;
  fallback = text;
  // With the dump on, "Play" is answered as "!!!!!!!Play". The marked text also enters the table,
  // so the next lookup of "Play" ends at find() and returns the table's own string instead of the
  // shared one.
  if (dump_) {
    fallback = kMissingPrefix + text;
    translations_[text] = fallback;
    missing_.insert(text);
  }
  return fallback;
}

bool cStringTable::isDumpEnabled() const { return dump_; }

// Affects later lookups only: texts that missed while the dump was off are not in missing_, and
// the destructor goes by the value it finds then.
void cStringTable::setDumpEnabled(bool enabled) { dump_ = enabled; }

void cStringTable::writeDump() const {
  std::wstring text = L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<Strings>";
  for (const std::wstring& missing : missing_) {
    // Escaped once for both elements; a raw & or < in a text would break the document.
    const std::wstring escaped = escapeXml(missing);
    text += L"<s>\n<text>";
    text += escaped;
    text += L"</text>\n<translation>";
    text += escaped;
    text += L"</translation>\n</s>";
  }
  text += L"</Strings>";

  if (getFileSystem() == nullptr) throw std::string("cStringTable::writeDump(): no file system.");
  writeUtf16File(kDumpPath, text, false);
}

std::wstring translated(const std::wstring& text) {
  cStringTable* table = cStringTable::getInstance();
  // The table's answer may live in a shared buffer: copy it at once.
  return table != nullptr ? std::wstring(table->translate(text)) : text;
}

} // namespace Engine
