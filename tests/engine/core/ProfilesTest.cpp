// The typed property registry: values per type, recorded names, clearing, and
// the property file's text form, written byte for byte and read back through a
// real XML parser the way the profile store loads a property file.
#include "engine/core/Profiles.h"

#include <expat.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "host/Utf.h"

namespace Engine {
void PrintTo(const cVector2& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }
void PrintTo(const cColor& c, std::ostream* os) {
  *os << "(r " << c.r << ", g " << c.g << ", b " << c.b << ", a " << c.a << ")";
}
} // namespace Engine

namespace {

using Engine::cColor;
using Engine::cProfiles;
using Engine::cVector2;

bool sameColor(const cColor& x, const cColor& y) {
  return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
}

// A channel as the colour reader gives it back: a byte times the single-precision 1/255.
float channel(int byte) { return static_cast<float>(byte) * (1.0f / 255.0f); }

std::wstring elements() {
  std::wstring text;
  cProfiles::appendAllPropElements(text);
  return text;
}

// The property file as the profile store writes it: UTF-16LE with a byte-order
// mark, one line, the elements of all types inside <Props>.
std::string propertyFileBytes() {
  std::wstring text = L"<?xml version=\"1.0\" encoding=\"UTF-16\"?><Props>";
  cProfiles::appendAllPropElements(text);
  text += L"</Props>";
  return host::wideToUtf16le(text, true);
}

struct Loader {
  int depth = 0;
};

void XMLCALL onStart(void* data, const XML_Char*, const XML_Char** attributes) {
  Loader& loader = *static_cast<Loader*>(data);
  if (loader.depth++ != 1) return;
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

void XMLCALL onEnd(void* data, const XML_Char*) { --static_cast<Loader*>(data)->depth; }

// Feeds every child of the root to setPropFromText, as loading a profile does.
// Returns the parser's complaint, empty when the file is well-formed.
std::string loadPropertyFile(const std::string& bytes) {
  XML_Parser parser = XML_ParserCreate(nullptr);
  Loader loader;
  XML_SetUserData(parser, &loader);
  XML_SetElementHandler(parser, onStart, onEnd);
  std::string error;
  if (XML_Parse(parser, bytes.data(), static_cast<int>(bytes.size()), XML_TRUE) != XML_STATUS_OK)
    error = XML_ErrorString(XML_GetErrorCode(parser));
  XML_ParserFree(parser);
  return error;
}

// Saves, empties the registry, loads the saved file again.
void saveAndReload() {
  const std::string bytes = propertyFileBytes();
  cProfiles::clearProps();
  ASSERT_EQ(loadPropertyFile(bytes), "");
}

class Profiles : public ::testing::Test {
protected:
  void SetUp() override { cProfiles::clearProps(); }
  void TearDown() override { cProfiles::clearProps(); }
};

TEST_F(Profiles, EveryTypeSurvivesThePropertyFile) {
  const std::string longText(1000, 'x');
  const std::string narrow = "two words & <tags> \"q\" 'a' h\xc3\xa9llo " + longText;
  const std::wstring wide = L"A & \"B\" <c> 'd' \u00e9 \u20ac \U0001F600";
  const cColor color(1.0f, channel(128), 0.0f, channel(64));

  cProfiles::setProp(L"Volume", 0.1f);
  cProfiles::setProp(L"Tiny", -2.5e-7f);
  cProfiles::setProp(L"Ratio", 0.1);
  cProfiles::setProp(L"Huge", 1e300);
  cProfiles::setProp(L"Min", INT_MIN);
  cProfiles::setProp(L"Max", UINT_MAX);
  cProfiles::setProp(L"LongMin", static_cast<long>(INT32_MIN));
  cProfiles::setProp(L"LongMax", static_cast<long>(INT32_MAX));
  cProfiles::setProp(L"ULongMax", static_cast<unsigned long>(UINT32_MAX));
  cProfiles::setProp(L"Big", LLONG_MIN);
  cProfiles::setProp(L"Bigger", LLONG_MAX);
  cProfiles::setProp(L"Tint", color);
  cProfiles::setProp(L"Seen", true);
  cProfiles::setProp(L"Short", static_cast<unsigned short>(65535));
  cProfiles::setProp(L"Pos", cVector2(1.5f, -2.0f));
  cProfiles::setProp(L"Narrow", narrow);
  cProfiles::setProp(L"Wide", wide);
  cProfiles::setProp(L"Empty", std::wstring());

  saveAndReload();

  EXPECT_EQ(cProfiles::getProp<float>(L"Volume"), 0.1f);
  EXPECT_EQ(cProfiles::getProp<float>(L"Tiny"), -2.5e-7f);
  EXPECT_EQ(cProfiles::getProp<double>(L"Ratio"), 0.1);
  EXPECT_EQ(cProfiles::getProp<double>(L"Huge"), 1e300);
  EXPECT_EQ(cProfiles::getProp<int>(L"Min"), INT_MIN);
  EXPECT_EQ(cProfiles::getProp<unsigned int>(L"Max"), UINT_MAX);
  EXPECT_EQ(cProfiles::getProp<long>(L"LongMin"), INT32_MIN);
  EXPECT_EQ(cProfiles::getProp<long>(L"LongMax"), INT32_MAX);
  EXPECT_EQ(cProfiles::getProp<unsigned long>(L"ULongMax"), UINT32_MAX);
  EXPECT_EQ(cProfiles::getProp<long long>(L"Big"), LLONG_MIN);
  EXPECT_EQ(cProfiles::getProp<long long>(L"Bigger"), LLONG_MAX);
  EXPECT_PRED2(sameColor, cProfiles::getProp<cColor>(L"Tint"), color);
  EXPECT_TRUE(cProfiles::getProp<bool>(L"Seen"));
  EXPECT_EQ(cProfiles::getProp<unsigned short>(L"Short"), 65535);
  EXPECT_EQ(cProfiles::getProp<cVector2>(L"Pos"), cVector2(1.5f, -2.0f));
  EXPECT_EQ(cProfiles::getProp<std::string>(L"Narrow"), narrow);
  EXPECT_EQ(cProfiles::getProp<std::wstring>(L"Wide"), wide);
  EXPECT_EQ(cProfiles::getProp<std::wstring>(L"Empty"), L"");

  // The names came back as set names: a second save writes the same file.
  const std::string again = propertyFileBytes();
  saveAndReload();
  EXPECT_EQ(propertyFileBytes(), again);
}

TEST_F(Profiles, WritesElementsInTypeOrderThenNameOrder) {
  // Set in scrambled order: the text depends only on types, names and values.
  cProfiles::setProp(L"Text", std::wstring(L"say \"hi\" & 'bye' <now>"));
  cProfiles::setProp(L"Title", std::string("R&D"));
  cProfiles::setProp(L"Pos", cVector2(1.5f, -2.0f));
  cProfiles::setProp(L"Short", static_cast<unsigned short>(65535));
  cProfiles::setProp(L"Sound", true);
  cProfiles::setProp(L"Hidden", cColor(0.0f, 0.5f, 1.0f, 0.0f));
  cProfiles::setProp(L"White", cColor(1.0f, 1.0f, 1.0f, 1.0f));
  cProfiles::setProp(L"Score", -9000000000LL);
  cProfiles::setProp(L"Mask", static_cast<unsigned long>(4294967295u));
  cProfiles::setProp(L"Offset", -5L);
  cProfiles::setProp(L"Stars", 4000000000u);
  cProfiles::setProp(L"Sound", 3);
  cProfiles::setProp(L"Level2", -1);
  cProfiles::setProp(L"Level10", 7);
  cProfiles::setProp(L"Ratio", 1234567.0);
  cProfiles::setProp(L"Volume", 0.1f);

  EXPECT_EQ(elements(),
            L"<prop Name=\"Volume\" Val=\"0.1\" Type=\"Float\" />"
            L"<prop Name=\"Ratio\" Val=\"1.23457e+06\" Type=\"Double\" />"
            L"<prop Name=\"Level10\" Val=\"7\" Type=\"Int\" />"
            L"<prop Name=\"Level2\" Val=\"-1\" Type=\"Int\" />"
            L"<prop Name=\"Sound\" Val=\"3\" Type=\"Int\" />"
            L"<prop Name=\"Stars\" Val=\"4000000000\" Type=\"UInt\" />"
            L"<prop Name=\"Offset\" Val=\"-5\" Type=\"Long\" />"
            L"<prop Name=\"Mask\" Val=\"4294967295\" Type=\"ULong\" />"
            L"<prop Name=\"Score\" Val=\"-9000000000\" Type=\"LongLong\" />"
            L"<prop Name=\"Hidden\" Val=\"0x80ff\" Type=\"DXColor\" />"
            L"<prop Name=\"White\" Val=\"0xffffffff\" Type=\"DXColor\" />"
            L"<prop Name=\"Sound\" Val=\"1\" Type=\"Bool\" />"
            L"<prop Name=\"Short\" Val=\"65535\" Type=\"UInt16\" />"
            L"<prop Name=\"Pos\" Val=\"1.5 -2\" Type=\"Vector2\" />"
            L"<prop Name=\"Title\" Val=\"R&amp;D\" Type=\"String\" />"
            L"<prop Name=\"Text\" Val=\"say &quot;hi&quot; &amp; &apos;bye&apos; &lt;now&gt;\" "
            L"Type=\"WString\" />");

  // The file itself: UTF-16LE with FF FE, no line break anywhere.
  cProfiles::clearProps();
  cProfiles::setProp(L"A", 1);
  const std::string expected = "\xff\xfe" +
      host::wideToUtf16le(L"<?xml version=\"1.0\" encoding=\"UTF-16\"?><Props>"
                          L"<prop Name=\"A\" Val=\"1\" Type=\"Int\" /></Props>");
  EXPECT_EQ(propertyFileBytes(), expected);
}

TEST_F(Profiles, LossyTypesComeBackAsDocumented) {
  cProfiles::setProp(L"Seven", 1.2345678f);
  cProfiles::setProp(L"SevenD", 1.2345678);
  cProfiles::setProp(L"White", cColor(1.0f, 1.0f, 1.0f, 1.0f));
  cProfiles::setProp(L"Half", cColor(0.5f, 2.0f, -1.0f, 0.0f));
  cProfiles::setProp(L"Rounding", cColor(0.2f, 0.998f, 0.001f, 0.5f));
  saveAndReload();

  EXPECT_EQ(cProfiles::getProp<float>(L"Seven"), 1.23457f);
  EXPECT_EQ(cProfiles::getProp<double>(L"SevenD"), 1.23457);
  EXPECT_PRED2(sameColor, cProfiles::getProp<cColor>(L"White"), cColor(1.0f, 1.0f, 1.0f, 1.0f));
  // Alpha 0 and red 0: few digits, read as RRGGBB with alpha left at zero.
  EXPECT_PRED2(sameColor, cProfiles::getProp<cColor>(L"Half"),
               cColor(channel(128), 1.0f, 0.0f, 0.0f));
  EXPECT_PRED2(sameColor, cProfiles::getProp<cColor>(L"Rounding"),
               cColor(channel(51), channel(254), channel(0), channel(128)));
}

TEST_F(Profiles, ReadingDoesNotRecordTheName) {
  const uint32_t key = cProfiles::getPropKey(L"Never");
  int out = 42;
  EXPECT_FALSE(cProfiles::findProp(key, out));
  EXPECT_FALSE(cProfiles::findProp(key, out));  // a failed find inserts nothing
  EXPECT_EQ(out, 42);

  EXPECT_EQ(cProfiles::getProp<int>(L"Never"), 0);
  EXPECT_FALSE(cProfiles::getProp<bool>(L"Never"));
  EXPECT_EQ(cProfiles::getProp<std::wstring>(L"Never"), L"");
  EXPECT_EQ(cProfiles::getProp<cVector2>(L"Never"), cVector2(0.0f, 0.0f));
  EXPECT_PRED2(sameColor, cProfiles::getProp<cColor>(L"Never"), cColor(0.0f, 0.0f, 0.0f, 0.0f));

  // The read inserted the zero value, but nothing is written for it.
  EXPECT_TRUE(cProfiles::findProp(key, out));
  EXPECT_EQ(out, 0);
  EXPECT_EQ(elements(), L"");
}

TEST_F(Profiles, SetStoresPerTypeAndReturnsTheStoredValue) {
  cProfiles::setProp(L"Same", -3);
  cProfiles::setProp(L"Same", true);
  cProfiles::setProp(L"Same", static_cast<long>(8));
  EXPECT_EQ(cProfiles::getProp<int>(L"Same"), -3);
  EXPECT_TRUE(cProfiles::getProp<bool>(L"Same"));
  EXPECT_EQ(cProfiles::getProp<long>(L"Same"), 8);
  EXPECT_EQ(cProfiles::getProp<unsigned int>(L"Same"), 0u);

  cProfiles::setProp(L"Ref", 1) = 9;
  EXPECT_EQ(cProfiles::getProp<int>(L"Ref"), 9);

  cProfiles::setProp(L"Same", -4);  // a second set keeps one element
  EXPECT_EQ(elements(),
            L"<prop Name=\"Ref\" Val=\"9\" Type=\"Int\" />"
            L"<prop Name=\"Same\" Val=\"-4\" Type=\"Int\" />"
            L"<prop Name=\"Same\" Val=\"8\" Type=\"Long\" />"
            L"<prop Name=\"Same\" Val=\"1\" Type=\"Bool\" />");
}

TEST_F(Profiles, ClearEmptiesValuesAndNames) {
  cProfiles::setProp(L"CurrentLevel", -1);
  cProfiles::setProp(L"Player", std::wstring(L"Anna"));
  cProfiles::clearProps();

  int out = 5;
  EXPECT_FALSE(cProfiles::findProp(cProfiles::getPropKey(L"CurrentLevel"), out));
  EXPECT_EQ(elements(), L"");
  EXPECT_EQ(cProfiles::getProp<int>(L"CurrentLevel"), 0);
  EXPECT_EQ(cProfiles::getProp<std::wstring>(L"Player"), L"");
}

TEST_F(Profiles, ReadsValueTextsStartingFromZero) {
  struct Case {
    const char* name;
    const wchar_t* type;
    const wchar_t* text;
    const wchar_t* written;  // Val of the element written back; null: nothing set
  };
  const Case cases[] = {
      {"empty bool", L"Bool", L"", L"0"},
      {"bool one", L"Bool", L"1", L"1"},
      {"bool word", L"Bool", L"true", L"0"},
      {"int letters", L"Int", L"abc", L"0"},
      {"int digits then letters", L"Int", L"12abc", L"12"},
      {"uint", L"UInt", L"4294967295", L"4294967295"},
      {"long lowest", L"Long", L"-2147483648", L"-2147483648"},
      {"long below 32 bits", L"Long", L"-2147483649", L"0"},
      {"long above 32 bits", L"Long", L"2147483648", L"0"},
      {"ulong highest", L"ULong", L"4294967295", L"4294967295"},
      {"ulong above 32 bits", L"ULong", L"4294967296", L"0"},
      {"ulong far above 32 bits", L"ULong", L"0x100000000", L"0"},
      {"ulong hex", L"ULong", L"0x1F", L"31"},
      {"ulong upper-case prefix", L"ULong", L"0X1F", L"0"},
      {"long long", L"LongLong", L"-9223372036854775808", L"-9223372036854775808"},
      {"uint16 too big", L"UInt16", L"70000", L"0"},
      {"colour rrggbb", L"DXColor", L"FF8000", L"0xff8000"},
      {"colour aarrggbb", L"DXColor", L"80FF8000", L"0x80ff8000"},
      {"colour prefixed six digits", L"DXColor", L"0xff0000", L"0xff0000"},
      {"vector comma", L"Vector2", L"3,4", L"3 4"},
      {"vector one number", L"Vector2", L"3", L"3 0"},
      {"float", L"Float", L"2.5", L"2.5"},
      {"float letters", L"Float", L"x", L"0"},
      {"double", L"Double", L"-0.25", L"-0.25"},
      {"string keeps blanks", L"String", L"two words", L"two words"},
      {"wstring", L"WString", L" a b ", L" a b "},
      {"lower-case type", L"int", L"5", nullptr},
      {"empty type", L"", L"5", nullptr},
      {"type with blank", L"Int ", L"5", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cProfiles::clearProps();
    cProfiles::setPropFromText(c.type, L"P", c.text);
    const std::wstring expected =
        c.written == nullptr ? L""
                             : std::wstring(L"<prop Name=\"P\" Val=\"") + c.written +
                                   L"\" Type=\"" + c.type + L"\" />";
    EXPECT_EQ(elements(), expected);
  }
}

TEST_F(Profiles, ForbiddenCharactersAreDroppedAndLineBreaksSurvive) {
  const std::wstring forbidden = {wchar_t(0x01), wchar_t(0x08), wchar_t(0x0B), wchar_t(0x0C),
                                  wchar_t(0x1F), wchar_t(0xD800), wchar_t(0xDFFF),
                                  wchar_t(0xFFFE), wchar_t(0xFFFF), wchar_t(0x110000)};
  const std::wstring kept = L"\uE000\uFFFD\U0001F600& line\nbreak\ttab\r\n";
  std::wstring value;
  for (wchar_t ch : forbidden) value += std::wstring(1, ch) + L"x";
  value += kept;

  cProfiles::setProp(L"Bad\x01Name", value);
  cProfiles::setProp(L"Narrow", std::string("a\x01" "b\x1f" "c"));
  cProfiles::setProp(L"Fine", 1);

  const std::wstring text = elements();
  for (wchar_t ch : forbidden) EXPECT_EQ(text.find(ch), std::wstring::npos) << int(ch);

  saveAndReload();
  EXPECT_EQ(cProfiles::getProp<std::wstring>(L"BadName"), std::wstring(forbidden.size(), L'x') + kept);
  EXPECT_EQ(cProfiles::getProp<std::string>(L"Narrow"), "abc");
  EXPECT_EQ(cProfiles::getProp<int>(L"Fine"), 1);
}

} // namespace
