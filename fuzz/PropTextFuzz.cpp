// Property elements read from a profile's property file: whatever the type names,
// names and value texts, the property file written afterwards is well-formed XML,
// and once saved it reads back to the same text.
#include <expat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/Profiles.h"
#include "host/Utf.h"

namespace {

using Engine::cProfiles;

// Input: records of [type selector byte][name]\0[value]\0; selector 13 and 14 give
// type names that match none, 15 takes the type name from the input as well.
const wchar_t* const kTypes[] = {L"Float", L"Double", L"Int",     L"UInt",    L"Long",
                                 L"ULong", L"LongLong", L"DXColor", L"Bool",  L"UInt16",
                                 L"Vector2", L"String", L"WString", L"int",   L""};

std::string nextField(const uint8_t*& p, const uint8_t* end) {
  const uint8_t* start = p;
  while (p < end && *p != 0) ++p;
  std::string field(reinterpret_cast<const char*>(start), static_cast<size_t>(p - start));
  if (p < end) ++p;
  return field;
}

std::wstring propertyFile() {
  std::wstring text = L"<?xml version=\"1.0\" encoding=\"UTF-16\"?><Props>";
  cProfiles::appendAllPropElements(text);
  return text + L"</Props>";
}

bool isXmlChar(wchar_t ch) {
  const uint32_t u = static_cast<uint32_t>(ch);
  return u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u <= 0xD7FF) ||
         (u >= 0xE000 && u <= 0xFFFD) || (u >= 0x10000 && u <= 0x10FFFF);
}

void fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

void XMLCALL onStart(void* data, const XML_Char*, const XML_Char** attributes) {
  int& depth = *static_cast<int*>(data);
  if (depth++ != 1) return;
  std::wstring type, name, value;
  for (int i = 0; attributes[i] != nullptr; i += 2) {
    const std::string key = attributes[i];
    const std::wstring text = host::utf8ToWide(attributes[i + 1]);
    if (key == "Type") type = text;
    if (key == "Name") name = text;
    if (key == "Val") value = text;
  }
  cProfiles::setPropFromText(type, name, value);
}

void XMLCALL onEnd(void* data, const XML_Char*) { --*static_cast<int*>(data); }

void load(const std::wstring& text) {
  const std::string bytes = host::wideToUtf16le(text, true);
  XML_Parser parser = XML_ParserCreate(nullptr);
  int depth = 0;
  XML_SetUserData(parser, &depth);
  XML_SetElementHandler(parser, onStart, onEnd);
  const bool ok =
      XML_Parse(parser, bytes.data(), static_cast<int>(bytes.size()), XML_TRUE) == XML_STATUS_OK;
  XML_ParserFree(parser);
  if (!ok) fail("the property file written is not well-formed XML");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t* p = data;
  const uint8_t* end = data + size;
  cProfiles::clearProps();
  for (int record = 0; record < 16 && p < end; ++record) {
    const unsigned selector = *p++ % 16;
    std::wstring type = selector < 15 ? kTypes[selector] : host::utf8ToWide(nextField(p, end));
    const std::wstring name = host::utf8ToWide(nextField(p, end));
    const std::wstring value = host::utf8ToWide(nextField(p, end));
    cProfiles::setPropFromText(type, name, value);
  }

  // The first save may merge names that differed only in dropped characters;
  // from then on the file reads back to itself.
  const std::wstring first = propertyFile();
  for (wchar_t ch : first)
    if (!isXmlChar(ch)) fail("a character XML forbids was written");
  cProfiles::clearProps();
  load(first);
  const std::wstring second = propertyFile();
  cProfiles::clearProps();
  load(second);
  if (propertyFile() != second) fail("the property file changed after reading it back");
  cProfiles::clearProps();
  return 0;
}
