// The typed property registry: values per type, recorded names, clearing, and
// the property file's text form, written byte for byte and read back through a
// real XML parser the way the profile store loads a property file. Then the
// profile store over a real file system: its files byte for byte, switching,
// creating and deleting players, and damaged files that must cost nobody's data.
#include "engine/core/Profiles.h"

#include <expat.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <sys/stat.h>  // mkdir
#include <vector>

#include "engine/core/FileSystem.h"
#include "engine/core/String.h"
#include "engine/platform/LastError.h"
#include "host/Utf.h"
#include "support/ErrorLog.h"
#include "support/FoundationServices.h"
#include "support/ScopedDataHome.h"
#include "support/ScopedFileSizeLimit.h"
#include "support/TempDir.h"

namespace Engine {
// GoogleTest finds PrintTo through the namespace of the argument's type, so these two must be in
// Engine; otherwise a failed comparison would not show readable values.
void PrintTo(const cVector2& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }
void PrintTo(const cColor& c, std::ostream* os) {
  *os << "(r " << c.r << ", g " << c.g << ", b " << c.b << ", a " << c.a << ")";
}
} // namespace Engine

namespace {

using Engine::cColor;
using Engine::cProfiles;
using Engine::cVector2;

// Compares exactly, without a tolerance. Expected colours therefore have to be built with
// channel(), whose product matches the reader's bit for bit.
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
  // The test builds the wrapper itself, so this text has to stay equal to what the store writes;
  // the ProfileStore tests below check the store's own files against the same form.
  std::wstring text = L"<?xml version=\"1.0\" encoding=\"UTF-16\"?><Props>";
  cProfiles::appendAllPropElements(text);
  text += L"</Props>";
  return host::wideToUtf16le(text, true);
}

// Nesting level shared by the two expat callbacks: 0 before the root, 1 directly inside it.
struct Loader {
  int depth = 0;
};

void XMLCALL onStart(void* data, const XML_Char*, const XML_Char** attributes) {
  Loader& loader = *static_cast<Loader*>(data);
  // The root arrives with depth 0 and is skipped, its children arrive with 1 and are used,
  // anything deeper is ignored. The increment happens even on the early return, because onEnd
  // counts down for every element.
  if (loader.depth++ != 1) return;
  std::wstring type, name, value;
  // Expat passes names and values alternately in one array that ends with a null pointer. The
  // texts are UTF-8 even though the file is UTF-16, hence the conversion.
  for (int i = 0; attributes[i] != nullptr; i += 2) {
    const std::string key = attributes[i];
    const std::wstring text = host::utf8ToWide(attributes[i + 1]);
    if (key == "Type") type = text;
    if (key == "Name") name = text;
    if (key == "Val") value = text;
  }
  // An attribute that was absent is passed as empty text, and attribute order does not matter
  // because all three are collected first.
  cProfiles::setPropFromText(type, name, value);
}

void XMLCALL onEnd(void* data, const XML_Char*) { --static_cast<Loader*>(data)->depth; }

// Feeds every child of the root to setPropFromText, as loading a profile does.
// Returns the parser's complaint, empty when the file is well-formed.
std::string loadPropertyFile(const std::string& bytes) {
  // With no encoding given, expat goes by the byte-order mark and the declaration, so the file's
  // own encoding marks are tested too.
  XML_Parser parser = XML_ParserCreate(nullptr);
  Loader loader;
  XML_SetUserData(parser, &loader);
  XML_SetElementHandler(parser, onStart, onEnd);
  std::string error;
  // XML_TRUE marks this as the last piece, so a document that stops early counts as an error and
  // is not left waiting for more input.
  if (XML_Parse(parser, bytes.data(), static_cast<int>(bytes.size()), XML_TRUE) != XML_STATUS_OK)
    error = XML_ErrorString(XML_GetErrorCode(parser));
  XML_ParserFree(parser);
  return error;
}

// Saves, empties the registry, loads the saved file again.
void saveAndReload() {
  // The bytes have to be taken before clearProps(), or an empty file would be loaded back.
  const std::string bytes = propertyFileBytes();
  cProfiles::clearProps();
  // A failed ASSERT leaves only this helper; the calling test goes on and its own expectations
  // then fail on the emptied registry.
  ASSERT_EQ(loadPropertyFile(bytes), "");
}

// The registry is static and outlives each test, so it is emptied on both sides: before, against
// leftovers of other tests, and after, so that nothing is passed on.
class Profiles : public ::testing::Test {
protected:
  void SetUp() override { cProfiles::clearProps(); }
  void TearDown() override { cProfiles::clearProps(); }
};

TEST_F(Profiles, EveryTypeSurvivesThePropertyFile) {
  const std::string longText(1000, 'x');
  // Holds every character that needs escaping in an attribute, a two-byte UTF-8 letter and 1000
  // further characters, so that neither escaping nor a length limit can go unnoticed.
  const std::string narrow = "two words & <tags> \"q\" 'a' h\xc3\xa9llo " + longText;
  // The last character lies above U+FFFF and takes a surrogate pair in the UTF-16 file, yet must
  // come back as the same wide text.
  const std::wstring wide = L"A & \"B\" <c> 'd' \u00e9 \u20ac \U0001F600";
  // Channels are exact multiples of 1/255, so nothing is lost on the way: this colour is written
  // as 0x40ff8000, alpha first. The alpha is not zero, which keeps all eight digits in the text.
  const cColor color(1.0f, channel(128), 0.0f, channel(64));

  cProfiles::setProp(L"Volume", 0.1f);
  cProfiles::setProp(L"Tiny", -2.5e-7f);
  cProfiles::setProp(L"Ratio", 0.1);
  cProfiles::setProp(L"Huge", 1e300);
  cProfiles::setProp(L"Min", INT_MIN);
  cProfiles::setProp(L"Max", UINT_MAX);
  // long may have 64 bits, but the text reader accepts only the 32-bit range for Long and ULong,
  // so the 32-bit limits are the widest values that survive.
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
  // Loading goes through setPropFromText, which has to record names just as setProp does. If it
  // did not, this second file would have no elements.
  saveAndReload();
  EXPECT_EQ(propertyFileBytes(), again);
}

TEST_F(Profiles, WritesElementsInTypeOrderThenNameOrder) {
  // Set in scrambled order: the text depends only on types, names and values.
  cProfiles::setProp(L"Text", std::wstring(L"say \"hi\" & 'bye' <now>"));
  cProfiles::setProp(L"Title", std::string("R&D"));
  cProfiles::setProp(L"Pos", cVector2(1.5f, -2.0f));
  cProfiles::setProp(L"Short", static_cast<unsigned short>(65535));
  // Sound is set twice with different types and must give two elements, because a value belongs to
  // a name and a type together.
  cProfiles::setProp(L"Sound", true);
  // Half a channel is 127.5 and rounds to 0x80. Alpha and red are zero, and leading zeros are not
  // written, so 0x000080ff appears as 0x80ff.
  cProfiles::setProp(L"Hidden", cColor(0.0f, 0.5f, 1.0f, 0.0f));
  cProfiles::setProp(L"White", cColor(1.0f, 1.0f, 1.0f, 1.0f));
  cProfiles::setProp(L"Score", -9000000000LL);
  cProfiles::setProp(L"Mask", static_cast<unsigned long>(4294967295u));
  cProfiles::setProp(L"Offset", -5L);
  cProfiles::setProp(L"Stars", 4000000000u);
  cProfiles::setProp(L"Sound", 3);
  // Names are ordered as text and not by the number in them: Level10 comes before Level2 because
  // '1' is less than '2'.
  cProfiles::setProp(L"Level2", -1);
  cProfiles::setProp(L"Level10", 7);
  // Floating-point values are written with six significant digits, so this one turns into
  // 1.23457e+06 and loses its last digit.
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
  // The byte-order mark is spelled out here, and the converter is called without its flag, so the
  // mark is checked independently of the helper that normally adds it.
  const std::string expected = "\xff\xfe" +
      host::wideToUtf16le(L"<?xml version=\"1.0\" encoding=\"UTF-16\"?><Props>"
                          L"<prop Name=\"A\" Val=\"1\" Type=\"Int\" /></Props>");
  EXPECT_EQ(propertyFileBytes(), expected);
}

TEST_F(Profiles, LossyTypesComeBackAsDocumented) {
  // Six significant digits are kept, so both this float and the double below are written as
  // 1.23457.
  cProfiles::setProp(L"Seven", 1.2345678f);
  cProfiles::setProp(L"SevenD", 1.2345678);
  cProfiles::setProp(L"White", cColor(1.0f, 1.0f, 1.0f, 1.0f));
  // Channels are limited to 0..1 before rounding: 0.5 gives 128, 2 gives 255 and -1 gives 0. With
  // alpha 0 the text is 0xff digits short of a full colour, namely 0x80ff00.
  cProfiles::setProp(L"Half", cColor(0.5f, 2.0f, -1.0f, 0.0f));
  // Rounding is to the nearest byte: 0.2 * 255 is 51, 0.998 * 255 is 254.49 and gives 254, 0.001 *
  // 255 is 0.255 and gives 0, and 127.5 goes up to 128.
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
  // A value no getter would supply, so it shows whether a failed find leaves the caller's variable
  // alone.
  int out = 42;
  EXPECT_FALSE(cProfiles::findProp(key, out));
  EXPECT_FALSE(cProfiles::findProp(key, out));  // a failed find inserts nothing
  EXPECT_EQ(out, 42);

  // Unlike findProp, the plain getter creates the missing entry with a zero value of the requested
  // type, which the find further down then sees.
  EXPECT_EQ(cProfiles::getProp<int>(L"Never"), 0);
  EXPECT_FALSE(cProfiles::getProp<bool>(L"Never"));
  EXPECT_EQ(cProfiles::getProp<std::wstring>(L"Never"), L"");
  EXPECT_EQ(cProfiles::getProp<cVector2>(L"Never"), cVector2(0.0f, 0.0f));
  EXPECT_PRED2(sameColor, cProfiles::getProp<cColor>(L"Never"), cColor(0.0f, 0.0f, 0.0f, 0.0f));

  // The read inserted the zero value, but nothing is written for it.
  EXPECT_TRUE(cProfiles::findProp(key, out));
  EXPECT_EQ(out, 0);
  // Writing goes by the recorded names, and only setting records one. Code that merely asks for a
  // property therefore does not add it to the player's file.
  EXPECT_EQ(elements(), L"");
}

TEST_F(Profiles, TryGetKeepsTheDefaultAndInsertsNothing) {
  int level = -1;
  // The caller's value acts as the default: on a miss it stays as it was, where getProp would have
  // returned 0, which could be mistaken for a real level.
  EXPECT_FALSE(cProfiles::tryGetProp(L"CurrentSelectedLevel", level));
  EXPECT_EQ(level, -1);
  // Still absent: the plain getter's insertion would make findProp succeed.
  int probe = 7;
  // Uses the key lookup because it has no side effect; checking with getProp would itself create
  // the entry.
  EXPECT_FALSE(cProfiles::findProp(cProfiles::getPropKey(L"CurrentSelectedLevel"), probe));
  EXPECT_EQ(probe, 7);

  cProfiles::setProp(L"CurrentSelectedLevel", 4);
  EXPECT_TRUE(cProfiles::tryGetProp(L"CurrentSelectedLevel", level));
  EXPECT_EQ(level, 4);
  EXPECT_EQ(elements(), L"<prop Name=\"CurrentSelectedLevel\" Val=\"4\" Type=\"Int\" />");
}

TEST_F(Profiles, SetStoresPerTypeAndReturnsTheStoredValue) {
  cProfiles::setProp(L"Same", -3);
  cProfiles::setProp(L"Same", true);
  cProfiles::setProp(L"Same", static_cast<long>(8));
  EXPECT_EQ(cProfiles::getProp<int>(L"Same"), -3);
  EXPECT_TRUE(cProfiles::getProp<bool>(L"Same"));
  EXPECT_EQ(cProfiles::getProp<long>(L"Same"), 8);
  // Nothing was set under this type, so the value is 0 despite the int of the same name. The read
  // also creates an unsigned entry, yet the text below has no UInt element: names are recorded per
  // type too.
  EXPECT_EQ(cProfiles::getProp<unsigned int>(L"Same"), 0u);

  // setProp returns a reference to the stored value, so the assignment changes the registry itself
  // and 9 is what gets read and written afterwards.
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
  // The entry itself must be gone, not merely reset to zero. That is why the find comes before the
  // getProp calls, which would insert it again.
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
  // Text that does not parse gives 0, while leading digits count: "12abc" is 12. Values outside a
  // type's range also give 0 and are not limited to the nearest bound, as 70000 for UInt16 shows.
  // Only a lower-case 0x prefix is accepted for ULong, colours are read as hex with or without it,
  // and type names must match exactly.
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
    // All cases use the name P, so an element left by the previous case would spoil the
    // comparison, above all where nothing should be set.
    cProfiles::clearProps();
    cProfiles::setPropFromText(c.type, L"P", c.text);
    // The written element repeats the type and name given, so this checks which type's store
    // received the value as well as the value.
    const std::wstring expected =
        c.written == nullptr ? L""
                             : std::wstring(L"<prop Name=\"P\" Val=\"") + c.written +
                                   L"\" Type=\"" + c.type + L"\" />";
    EXPECT_EQ(elements(), expected);
  }
}

TEST_F(Profiles, ForbiddenCharactersAreDroppedAndLineBreaksSurvive) {
  // Characters that XML 1.0 does not allow: control characters, both ends of the surrogate range,
  // U+FFFE, U+FFFF and the first value past Unicode. One of them in the file would make the parser
  // reject all of it.
  const std::wstring forbidden = {wchar_t(0x01), wchar_t(0x08), wchar_t(0x0B), wchar_t(0x0C),
                                  wchar_t(0x1F), wchar_t(0xD800), wchar_t(0xDFFF),
                                  wchar_t(0xFFFE), wchar_t(0xFFFF), wchar_t(0x110000)};
  // Starts with the allowed neighbours of the forbidden ranges, U+E000 and U+FFFD. An XML parser
  // turns raw tabs and line breaks inside an attribute into blanks, so they survive only if
  // written as character references.
  const std::wstring kept = L"\uE000\uFFFD\U0001F600& line\nbreak\ttab\r\n";
  std::wstring value;
  // The x after each forbidden character shows that just that character is dropped: ten of them go
  // in and exactly ten x must come back.
  for (wchar_t ch : forbidden) value += std::wstring(1, ch) + L"x";
  value += kept;

  // Names are filtered like values, so after loading this property is found as BadName.
  cProfiles::setProp(L"Bad\x01Name", value);
  // The literals are split because b and c are hex digits and would otherwise be taken into the
  // escape before them.
  cProfiles::setProp(L"Narrow", std::string("a\x01" "b\x1f" "c"));
  cProfiles::setProp(L"Fine", 1);

  const std::wstring text = elements();
  for (wchar_t ch : forbidden) EXPECT_EQ(text.find(ch), std::wstring::npos) << int(ch);

  saveAndReload();
  // A parse error on the way would have lost the other properties as well, so the reads below also
  // show that one bad value does no harm to its neighbours.
  EXPECT_EQ(cProfiles::getProp<std::wstring>(L"BadName"), std::wstring(forbidden.size(), L'x') + kept);
  EXPECT_EQ(cProfiles::getProp<std::string>(L"Narrow"), "abc");
  EXPECT_EQ(cProfiles::getProp<int>(L"Fine"), 1);
}

} // namespace

// ---- The profile store over a real file system ------------------------------------

namespace {

using Engine::cProfiles;

const char kApp[] = "Quillmoor Profile Store Test";
const std::wstring kDeclaration = L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>";

// One row of the expected list. The name goes into the text unchanged, so the test has to supply
// the escaped form itself.
struct Listed {
  std::wstring name;  // as written, escaped
  uint32_t id;
};

// profiles.xml as the store writes it.
std::wstring listText(uint32_t nextId, const std::wstring& current, bool nowPlaying,
                      const std::vector<Listed>& profiles) {
  // Unlike the one-line property file, the list has a line break after the declaration and after
  // each element, but none after the closing tag. nowPlaying is 1 while a store exists and 0 once
  // it has been destroyed.
  std::wstring text = kDeclaration + L"\n<Profiles NextID=\"" + std::to_wstring(nextId) + L"\" CurrentUser=\"" +
                      current + L"\" NowPlaying=\"" + (nowPlaying ? L"1" : L"0") + L"\" >\n";
  for (const Listed& p : profiles)
    text += L"<Profile Name=\"" + p.name + L"\" ID=\"" + std::to_wstring(p.id) + L"\" />\n";
  return text + L"</Profiles>";
}

std::string utf16File(const std::wstring& text) { return host::wideToUtf16le(text, true); }

// A data root whose constants put the profiles into "Profiles" (capitals on
// purpose: every key the store uses must come out lower-case), a private data
// home, and the services started over them. Files planted on disk behind the file
// system's back are seen after restart().
class ProfileStore : public ::testing::Test {
protected:
  void SetUp() override {
    test::errorLogText();  // opens the "error" channel in a folder of its own
    // kApp has to be the same name that path() passes to dataFolder(), or the tests would look in
    // a different folder from the one the store writes to.
    root_.write("sys/constants.xml", std::string("<constants><game app_directory=\"") + kApp +
                                         "\" profiles=\"Profiles\"/></constants>");
    cProfiles::clearProps();
    start();
  }
  void TearDown() override {
    stop();
    cProfiles::clearProps();
  }

  void start() { services_ = std::make_unique<test::FoundationServices>(root_.path()); }
  void stop() {
    // The store goes first because its destructor saves, and it needs the file system inside the
    // services for that.
    store_.reset();
    services_.reset();
  }
  void restart() {
    stop();
    start();
  }
  // Replaces the store as the game does: the old one is destroyed (and saves) first.
  cProfiles& use(const std::wstring& user) {
    // The explicit reset is needed: assigning straight from make_unique would build the new store
    // while the old one still exists, and the constructor refuses that.
    store_.reset();
    store_ = std::make_unique<cProfiles>(user);
    return *store_;
  }
  void drop() { store_.reset(); }

  // Spelled in lower case although the constants say "Profiles", so on a case-sensitive file
  // system every check through this path also tests the lower-casing.
  std::string path(const std::string& name) const { return home_.dataFolder(kApp) + "profiles/" + name; }
  bool has(const std::string& name) const {
    struct stat st {};
    return stat(path(name).c_str(), &st) == 0;
  }
  std::string bytes(const std::string& name) const { return test::TempDir::read(path(name)); }
  std::wstring list() const { return test::readUtf16File(path("profiles.xml")); }
  std::vector<std::wstring> names() const {
    std::vector<std::wstring> out;
    store_->getNames(out);
    return out;
  }
  // Writes a file of the profiles folder through the file system, as the game's
  // level save does.
  void writeUserFile(const std::string& name, const std::string& content) {
    // The pointer owns the stream and releases it at the end of the function, so the tests read
    // the file only after it has been closed.
    std::unique_ptr<Engine::cStream> stream(services_->files().createUserFile("Profiles/" + name, true));
    stream->write(content.data(), unsigned(content.size()));
  }
  // Every file of the profiles folder on disk, sorted.
  std::vector<std::string> filesOnDisk() const {
    std::vector<std::wstring> found;
    services_->files().listFolder(Engine::toWide(home_.dataFolder(kApp) + "profiles"), found, false);
    std::vector<std::string> out;
    // The listing gives paths, and only the part after the last slash is kept. Without a slash
    // rfind gives npos, npos + 1 wraps to 0, and the whole text is kept.
    for (const std::wstring& f : found) out.push_back(Engine::toNarrow(f.substr(f.rfind(L'/') + 1)));
    return out;
  }

  // Members are destroyed from the bottom up, so the store goes before the services and both go
  // before the folders they write to.
  test::ScopedDataHome home_;
  test::TempDir root_;
  std::unique_ptr<test::FoundationServices> services_;
  std::unique_ptr<cProfiles> store_;
};

TEST_F(ProfileStore, LifeOfTheProfileList) {
  struct Case {
    const char* name;
    std::function<void()> run;        // starts with no store and an empty data folder
    std::wstring list;                // profiles.xml after the last store is gone; empty: no file
    std::vector<std::string> files;   // the profiles folder then
  };
  // The lambdas only run in the loop below, each on an emptied data folder. The loop then drops
  // the last store, so the expected list and files include what its destructor saves.
  const Case cases[] = {
      {"first run without a list",
       [&] {
         EXPECT_FALSE(cProfiles::hasProfilesFile());
         EXPECT_EQ(cProfiles::readCurrentUser(), L"");
         use(L"Anna");
         // The list is written as soon as the store is made, with the new player already in it and
         // the next id moved on to 2.
         EXPECT_EQ(list(), listText(2, L"Anna", true, {{L"Anna", 1}}));
         EXPECT_FALSE(has("00000001.xml"));  // no property file before the first save
         EXPECT_EQ(store_->getCurrentId(), "00000001");
         store_->saveAll();
         // A player without properties still gets a file, with an empty root element.
         EXPECT_EQ(test::readUtf16File(path("00000001.xml")), kDeclaration + L"<Props></Props>");
         EXPECT_TRUE(cProfiles::hasProfilesFile());
         EXPECT_EQ(cProfiles::readCurrentUser(), L"Anna");
       },
       listText(2, L"Anna", false, {{L"Anna", 1}}), {"00000001.xml", "profiles.xml"}},

      {"names in case-sensitive order, new ids one after the other, known names keep theirs",
       [&] {
         use(L"anna");
         use(L"Bob");
         EXPECT_EQ(store_->getCurrentId(), "00000002");
         // Upper-case letters sort before lower-case ones, so Bob comes first although anna is
         // older and has the smaller id.
         EXPECT_EQ(names(), (std::vector<std::wstring>{L"Bob", L"anna"}));
         use(L"anna");
         EXPECT_EQ(store_->getCurrentId(), "00000001");
         // getNames adds to the vector and does not clear it, so a caller that reuses one gets the
         // names after its old content.
         std::vector<std::wstring> appended{L"kept"};
         store_->getNames(appended);
         EXPECT_EQ(appended, (std::vector<std::wstring>{L"kept", L"Bob", L"anna"}));
       },
       listText(3, L"anna", false, {{L"Bob", 2}, {L"anna", 1}}),
       {"00000001.xml", "00000002.xml", "profiles.xml"}},

      {"A to B to A: each sees its own properties as last saved",
       [&] {
         EXPECT_EQ(cProfiles::readCurrentUser(), L"");
         use(L"A");
         cProfiles::setProp(L"Level", 5);
         use(L"B");
         // B must start from an emptied registry. Were A's values still there, B would see 5 and
         // save it into its own file.
         EXPECT_EQ(cProfiles::getProp<int>(L"Level"), 0);
         cProfiles::setProp(L"Level", 7);
         use(L"A");
         EXPECT_EQ(cProfiles::getProp<int>(L"Level"), 5);
         cProfiles::setProp(L"Level", 6);  // A's file is read (and cached) now; it changes again
         use(L"B");
         EXPECT_EQ(cProfiles::getProp<int>(L"Level"), 7);
         EXPECT_EQ(cProfiles::readCurrentUser(), L"B");
         use(L"A");
         // Getting 6 and not 5 shows that saving also replaces the cached copy of A's file that
         // the earlier switch had read.
         EXPECT_EQ(cProfiles::getProp<int>(L"Level"), 6);
         EXPECT_EQ(cProfiles::readCurrentUser(), L"A");
         use(L"C");
         EXPECT_EQ(names(), (std::vector<std::wstring>{L"A", L"B", L"C"}));
         use(L"A");
       },
       listText(4, L"A", false, {{L"A", 1}, {L"B", 2}, {L"C", 3}}),
       {"00000001.xml", "00000002.xml", "00000003.xml", "profiles.xml"}},

      {"deleting the current profile, not the last",
       [&] {
         use(L"Ann");
         cProfiles::setProp(L"Who", std::wstring(L"Ann"));
         use(L"Cid");
         use(L"Bea");
         cProfiles::setProp(L"Who", std::wstring(L"Bea"));
         store_->saveAll();
         // Both files start with Bea's id, 00000003. Deleting a profile removes whatever carries
         // that prefix, not just the property file.
         writeUserFile("00000003.save", "level save");
         writeUserFile("00000003-extra.txt", "anything the profile owns");
         const std::string annBefore = bytes("00000001.xml");

         store_->deleteProfile(L"Nobody");  // unknown: no change
         EXPECT_EQ(store_->getCurrentUser(), L"Bea");
         store_->deleteProfile(L"Bea");
         EXPECT_EQ(store_->getCurrentUser(), L"Ann");  // the smallest name left
         // NextID stays at 4, so the freed number 3 is not handed out again.
         EXPECT_EQ(list(), listText(4, L"Ann", true, {{L"Ann", 1}, {L"Cid", 2}}));
         EXPECT_FALSE(has("00000003.xml"));
         EXPECT_FALSE(has("00000003.save"));
         EXPECT_FALSE(has("00000003-extra.txt"));
         // After a deletion the current user is Ann while the registry holds Bea's values. Saving
         // now would put them into Ann's file, so this store no longer writes properties; a new
         // store has to be made for Ann, as is done below.
         store_->saveAll();  // spent: the registry still holds Bea's values
         EXPECT_EQ(bytes("00000001.xml"), annBefore);
         drop();  // saves nothing either
         EXPECT_EQ(bytes("00000001.xml"), annBefore);
         use(L"Ann");
         EXPECT_EQ(cProfiles::getProp<std::wstring>(L"Who"), L"Ann");
         EXPECT_EQ(names(), (std::vector<std::wstring>{L"Ann", L"Cid"}));
       },
       listText(4, L"Ann", false, {{L"Ann", 1}, {L"Cid", 2}}),
       {"00000001.xml", "00000002.xml", "profiles.xml"}},

      {"deleting the last profile",
       [&] {
         use(L"Solo");
         store_->saveAll();
         writeUserFile("00000001.save", "level save");
         // Puts the list into the cache on purpose: after the deletion the store has to forget
         // that copy too, or the deleted player would still be reported.
         EXPECT_EQ(cProfiles::readCurrentUser(), L"Solo");  // the list is cached now
         store_->deleteProfile(L"Solo");
         EXPECT_EQ(store_->getCurrentUser(), L"");
         EXPECT_FALSE(cProfiles::hasProfilesFile());
         EXPECT_EQ(cProfiles::readCurrentUser(), L"");
         drop();
         // A new first player starts afresh, with an id no file of the old one has.
         use(L"Next");
         // With no list and no numbered file left, counting starts again at 1. An id of 2 here
         // would mean that something of Solo's had been left behind.
         EXPECT_EQ(store_->getCurrentId(), "00000001");  // the old player's files are gone
         store_->deleteProfile(L"Next");
       },
       L"", {}},

      {"an empty name reads and writes nothing",
       [&] {
         use(L"");
         EXPECT_TRUE(names().empty());
         drop();
         EXPECT_FALSE(has("profiles.xml"));
         use(L"Anna");
         drop();
         // Taken after Anna's store is gone, so any write by the nameless store would show, such
         // as a changed current user.
         const std::string before = bytes("profiles.xml");
         use(L"");
         store_->saveAll();
         drop();
         EXPECT_EQ(bytes("profiles.xml"), before);
       },
       listText(2, L"Anna", false, {{L"Anna", 1}}), {"00000001.xml", "profiles.xml"}},

      {"names with markup characters are escaped and read back; forbidden ones dropped",
       [&] {
         use(L"Tom & \"Jerry\" <3>");
         use(L"Bad\x01Name\xD800");
         drop();
         EXPECT_EQ(cProfiles::readCurrentUser(), L"BadName");
         // Finding id 1 again shows that the name was unescaped correctly on reading; otherwise
         // the store would take it for a new player and give it id 3.
         use(L"Tom & \"Jerry\" <3>");
         EXPECT_EQ(store_->getCurrentId(), "00000001");
         EXPECT_EQ(names(), (std::vector<std::wstring>{L"BadName", L"Tom & \"Jerry\" <3>"}));
       },
       listText(3, L"Tom &amp; &quot;Jerry&quot; &lt;3&gt;", false,
                {{L"BadName", 2}, {L"Tom &amp; &quot;Jerry&quot; &lt;3&gt;", 1}}),
       {"00000001.xml", "00000002.xml", "profiles.xml"}},

      {"a list with two entries of one name keeps the first",
       [&] {
         // The services are stopped while the list is planted, so the new run reads it from disk.
         // Rows count whatever their element is called: Other becomes the profile Any. An ID that
         // is no number reads as 0, and the repeated Twin with id 5 is ignored.
         stop();
         test::TempDir::writeFile(
             path("profiles.xml"),
             utf16File(kDeclaration + L"<Profiles NextID=\"9\" CurrentUser=\"Old\" NowPlaying=\"1\">"
                                      L"<Other Name=\"Any\" ID=\"6\"/><Profile Name=\"Twin\" ID=\"4\"/>"
                                      L"<Profile Name=\"Twin\" ID=\"5\"/><Profile Name=\"Bad\" ID=\"x\"/></Profiles>"));
         start();
         use(L"Twin");
         EXPECT_EQ(store_->getCurrentId(), "00000004");
       },
       listText(9, L"Twin", false, {{L"Any", 6}, {L"Bad", 0}, {L"Twin", 4}}), {"00000004.xml", "profiles.xml"}},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Stopping comes before the folder is removed, because a store destroyed later would write its
    // files into the folder meant to be empty.
    stop();
    std::filesystem::remove_all(home_.dataFolder(kApp));
    cProfiles::clearProps();
    start();
    c.run();
    // The destructor's save sets NowPlaying to 0, which is why the expected lists have it so
    // although they show 1 while a store is in use.
    drop();
    EXPECT_EQ(list(), c.list);
    EXPECT_EQ(filesOnDisk(), c.files);
  }
}

TEST_F(ProfileStore, IdTextHasAtLeastEightDigits) {
  EXPECT_EQ(cProfiles::formatProfileId(0), "00000000");
  EXPECT_EQ(cProfiles::formatProfileId(1), "00000001");
  EXPECT_EQ(cProfiles::formatProfileId(123), "00000123");
  // The largest number that fills eight digits exactly; the next one must grow to nine digits and
  // not be cut.
  EXPECT_EQ(cProfiles::formatProfileId(99999999), "99999999");
  EXPECT_EQ(cProfiles::formatProfileId(100000000), "100000000");
  EXPECT_EQ(cProfiles::formatProfileId(4294967295u), "4294967295");
}

TEST_F(ProfileStore, EveryTypeRoundTripsThroughThePropertyFile) {
  use(L"Anna");
  cProfiles::setProp(L"F", 0.1f);
  cProfiles::setProp(L"D", -2.5);
  cProfiles::setProp(L"I", -7);
  cProfiles::setProp(L"U", 4000000000u);
  // Written as a subtraction because 2147483648 alone does not fit a 32-bit long.
  cProfiles::setProp(L"L", -2147483647L - 1);
  cProfiles::setProp(L"UL", 4294967295UL);
  cProfiles::setProp(L"LL", -9000000000000000000LL);
  cProfiles::setProp(L"C", Engine::cColor{1.0f, 0.0f, 1.0f, 1.0f});
  cProfiles::setProp(L"B", true);
  cProfiles::setProp(L"S16", static_cast<unsigned short>(65535));
  cProfiles::setProp(L"V", Engine::cVector2(1.5f, -2.0f));
  // The narrow string holds é as two UTF-8 bytes, while the expected file has it as one character:
  // narrow text is decoded before it is written.
  cProfiles::setProp(L"N", std::string("caf\xC3\xA9 & <bar>"));
  cProfiles::setProp(L"W", std::wstring(L"\"quoted\" \u00e9"));
  store_->saveAll();

  const std::wstring expected =
      kDeclaration +
      L"<Props>"
      L"<prop Name=\"F\" Val=\"0.1\" Type=\"Float\" />"
      L"<prop Name=\"D\" Val=\"-2.5\" Type=\"Double\" />"
      L"<prop Name=\"I\" Val=\"-7\" Type=\"Int\" />"
      L"<prop Name=\"U\" Val=\"4000000000\" Type=\"UInt\" />"
      L"<prop Name=\"L\" Val=\"-2147483648\" Type=\"Long\" />"
      L"<prop Name=\"UL\" Val=\"4294967295\" Type=\"ULong\" />"
      L"<prop Name=\"LL\" Val=\"-9000000000000000000\" Type=\"LongLong\" />"
      L"<prop Name=\"C\" Val=\"0xffff00ff\" Type=\"DXColor\" />"
      L"<prop Name=\"B\" Val=\"1\" Type=\"Bool\" />"
      L"<prop Name=\"S16\" Val=\"65535\" Type=\"UInt16\" />"
      L"<prop Name=\"V\" Val=\"1.5 -2\" Type=\"Vector2\" />"
      L"<prop Name=\"N\" Val=\"caf\u00e9 &amp; &lt;bar&gt;\" Type=\"String\" />"
      L"<prop Name=\"W\" Val=\"&quot;quoted&quot; \u00e9\" Type=\"WString\" />"
      L"</Props>";
  EXPECT_EQ(bytes("00000001.xml"), utf16File(expected));

  // Switching away empties the registry, so the values checked below can only come from Anna's
  // file.
  use(L"Other");
  EXPECT_EQ(cProfiles::getProp<int>(L"I"), 0);
  // Starting the services anew drops whatever the old ones had cached.
  restart();  // a fresh run reads the file from the disk
  use(L"Anna");
  EXPECT_EQ(cProfiles::getProp<float>(L"F"), 0.1f);
  EXPECT_EQ(cProfiles::getProp<double>(L"D"), -2.5);
  EXPECT_EQ(cProfiles::getProp<int>(L"I"), -7);
  EXPECT_EQ(cProfiles::getProp<unsigned int>(L"U"), 4000000000u);
  EXPECT_EQ(cProfiles::getProp<long>(L"L"), -2147483647L - 1);
  EXPECT_EQ(cProfiles::getProp<unsigned long>(L"UL"), 4294967295UL);
  EXPECT_EQ(cProfiles::getProp<long long>(L"LL"), -9000000000000000000LL);
  const Engine::cColor c = cProfiles::getProp<Engine::cColor>(L"C");
  EXPECT_TRUE(c.r == 1.0f && c.g == 0.0f && c.b == 1.0f && c.a == 1.0f);
  EXPECT_EQ(cProfiles::getProp<bool>(L"B"), true);
  EXPECT_EQ(cProfiles::getProp<unsigned short>(L"S16"), 65535);
  EXPECT_EQ(cProfiles::getProp<Engine::cVector2>(L"V"), Engine::cVector2(1.5f, -2.0f));
  EXPECT_EQ(cProfiles::getProp<std::string>(L"N"), "caf\xC3\xA9 & <bar>");
  EXPECT_EQ(cProfiles::getProp<std::wstring>(L"W"), L"\"quoted\" \u00e9");
  // Saving what was read writes the same bytes again.
  store_->saveAll();
  // If a value changed a little on each load and save, it would drift over many sessions; equal
  // bytes rule that out for these values.
  EXPECT_EQ(bytes("00000001.xml"), utf16File(expected));
}

// A damaged profiles.xml reads as missing: the game starts, no other player's files
// are touched, and the next new player takes none of them over.
TEST_F(ProfileStore, DamagedListCostsNoPlayerData) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const std::string good = utf16File(listText(3, L"Ann", false, {{L"Ann", 1}, {L"Bea", 2}}));
  // The three-byte case passes its length explicitly, because it contains a zero byte at which a
  // plain literal would end.
  const Case cases[] = {
      {"cut short", good.substr(0, good.size() / 2)},
      {"empty", ""},
      {"not XML", "garbage <<< & \x01"},
      {"binary form cut short", std::string(">\x05\x00", 3)},
      {"unclosed root", utf16File(kDeclaration + L"<Profiles NextID=\"3\"><Profile Name=\"Ann\" ID=\"1\"/>")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    stop();
    std::filesystem::remove_all(home_.dataFolder(kApp));
    start();
    // Builds two real players with ids 1 and 2 first, so the damaged list has files on disk that
    // could be lost or taken over.
    use(L"Ann");
    cProfiles::setProp(L"Level", 1);
    use(L"Bea");
    cProfiles::setProp(L"Level", 2);
    store_->saveAll();
    writeUserFile("00000002.save", "Bea's level");
    drop();
    const std::string ann = bytes("00000001.xml");
    const std::string bea = bytes("00000002.xml");

    // The damage may be met first by readCurrentUser or by the store's constructor, and both ways
    // must end with the same result.
    for (bool readFirst : {true, false}) {
      SCOPED_TRACE(readFirst ? "current user read first" : "store made at once");
      stop();
      // With this file left over, the second round would see id 3 as taken and give Cid 4. In the
      // first round there is nothing to remove, which is no error.
      std::filesystem::remove(path("00000003.xml"));  // the previous round's new player
      test::TempDir::writeFile(path("profiles.xml"), c.bytes);
      start();
      const size_t before = test::errorLogLines("profiles.xml");
      if (readFirst) {
        EXPECT_EQ(cProfiles::readCurrentUser(), L"");
      }
      ASSERT_NO_THROW(use(L"Cid"));
      // Exactly one log line in both rounds: when readCurrentUser has already reported the damage,
      // making the store must not report it again.
      EXPECT_EQ(test::errorLogLines("profiles.xml"), before + 1);
      // The list gives no ids here, so the number comes from the files: the highest they carry is
      // 2, and the new player gets 3.
      EXPECT_EQ(store_->getCurrentId(), "00000003");  // not 1: that is Ann's
      EXPECT_EQ(cProfiles::getProp<int>(L"Level"), 0);
      // Only Cid is listed afterwards. The other players' entries are not rebuilt from their
      // files; what is kept is the files themselves.
      EXPECT_EQ(list(), listText(4, L"Cid", true, {{L"Cid", 3}}));
      drop();
      EXPECT_EQ(bytes("00000001.xml"), ann);
      EXPECT_EQ(bytes("00000002.xml"), bea);
      EXPECT_EQ(bytes("00000002.save"), "Bea's level");
    }
  }
}

TEST_F(ProfileStore, DamagedPropertyFileGivesThatPlayerDefaults) {
  use(L"Ann");
  cProfiles::setProp(L"Level", 3);
  use(L"Bea");
  cProfiles::setProp(L"Level", 4);
  drop();
  const std::string bea = bytes("00000002.xml");
  const std::string ann = bytes("00000001.xml");

  stop();
  // The closing tag takes 16 bytes in UTF-16, so removing 7 cuts it in the middle and leaves the
  // root element open.
  test::TempDir::writeFile(path("00000001.xml"), ann.substr(0, ann.size() - 7));
  start();
  const size_t before = test::errorLogLines("00000001.xml");
  ASSERT_NO_THROW(use(L"Ann"));
  EXPECT_EQ(test::errorLogLines("00000001.xml"), before + 1);
  // The saved 3 stood before the cut, but a file that does not parse to its end counts as a whole
  // as unreadable, so the default applies.
  EXPECT_EQ(cProfiles::getProp<int>(L"Level"), 0);
  EXPECT_EQ(names(), (std::vector<std::wstring>{L"Ann", L"Bea"}));
  cProfiles::setProp(L"Level", 5);
  use(L"Bea");
  EXPECT_EQ(cProfiles::getProp<int>(L"Level"), 4);
  EXPECT_EQ(bytes("00000002.xml"), bea);
  use(L"Ann");
  // Ann's save on leaving replaced the damaged file, so the new value loads normally.
  EXPECT_EQ(cProfiles::getProp<int>(L"Level"), 5);
}

// A new profile's id is above NextID, above every id of the list and above every
// id that a file of the profiles folder carries.
TEST_F(ProfileStore, NewIdsNeverTakeOverAnotherPlayersFiles) {
  struct Case {
    const char* name;
    std::wstring list;  // empty: no profiles.xml
    std::vector<std::string> files;
    std::string expected;
  };
  // The id is the largest of NextID, the highest listed id plus one and the highest id in a file
  // name plus one: NextID 2, list 1 and file 12 give 13. A NextID of 40 is used as it is. File
  // names count only if they begin with at least eight digits whose number is a usable id, so
  // seven digits, leading letters and 12345678901 are passed over.
  const Case cases[] = {
      {"nothing at all", L"", {}, "00000001"},
      {"list lost, files left", L"", {"00000004.xml", "00000007.save", "00000002.xml"}, "00000008"},
      {"NextID behind the list", listText(2, L"X", false, {{L"X", 5}}), {}, "00000006"},
      {"NextID ahead of everything", listText(40, L"X", false, {{L"X", 5}}), {"00000009.xml"}, "00000040"},
      {"files beside the list", listText(2, L"X", false, {{L"X", 1}}), {"00000001.xml", "00000012.save"},
       "00000013"},
      {"names that carry no id", L"",
       {"1234567.xml", "abc00000099.xml", "notes.txt", "12345678901.xml"}, "00000001"},
      {"a long id", L"", {"123456789.save"}, "123456790"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    stop();
    std::filesystem::remove_all(home_.dataFolder(kApp));
    if (!c.list.empty()) test::TempDir::writeFile(path("profiles.xml"), utf16File(c.list));
    // The content is no XML at all, which shows that the names alone decide the id and that these
    // files are not read for the new player.
    for (const std::string& f : c.files) test::TempDir::writeFile(path(f), "x");
    start();
    use(L"New");
    EXPECT_EQ(store_->getCurrentId(), c.expected);
    drop();
  }
}

TEST_F(ProfileStore, FailedSaveAtDestructionIsReportedNotThrown) {
  use(L"Ann");
  cProfiles::setProp(L"Level", 3);
  // A folder where the property file belongs: the property file cannot be written.
  ASSERT_EQ(mkdir(path("00000001.xml").c_str(), 0700), 0);
  // An explicit save reports its failure to the caller, in contrast to the destructor below, which
  // must not throw.
  EXPECT_ANY_THROW(store_->saveAll());

  // saveAll has just failed on the same file and may have left its message, so it is cleared to
  // make sure the text checked below comes from the destructor.
  Engine::lastErrorMessage().clear();
  const size_t before = test::errorLogLines("cProfiles");
  EXPECT_NO_THROW(drop());
  EXPECT_EQ(test::errorLogLines("cProfiles"), before + 1);
  EXPECT_NE(Engine::lastErrorMessage().find("00000001.xml"), std::string::npos) << Engine::lastErrorMessage();
  // The list was saved on its own.
  EXPECT_EQ(list(), listText(2, L"Ann", false, {{L"Ann", 1}}));
  // Left-over values would otherwise reach the next player's store and be saved under the wrong
  // name.
  EXPECT_EQ(cProfiles::getProp<int>(L"Level"), 0);  // the registry was emptied all the same
}

// A write that falls short (a full disk) keeps the files as they were.
TEST_F(ProfileStore, SaveThatFallsShortKeepsTheOldFiles) {
  use(L"Ann");
  cProfiles::setProp(L"Notes", std::wstring(L"old"));
  store_->saveAll();
  const std::string props = bytes("00000001.xml");

  // 20000 characters take 40000 bytes in UTF-16, well above the limit of 16384 set below, while
  // the old file and the list stay under it.
  cProfiles::setProp(L"Notes", std::wstring(20000, L'n'));  // 40 KB and more on disk
  {
    test::ScopedFileSizeLimit limit(16384);
    EXPECT_ANY_THROW(store_->saveAll());
    EXPECT_EQ(bytes("00000001.xml"), props);
    // Dropped while the limit still holds, so the destructor's own save falls short as well and
    // must also leave the old file in place.
    EXPECT_NO_THROW(drop());
  }
  EXPECT_EQ(bytes("00000001.xml"), props);
  use(L"Ann");
  // The long text is gone for good: the failed saves kept the old file, and the registry was
  // emptied with the store.
  EXPECT_EQ(cProfiles::getProp<std::wstring>(L"Notes"), L"old");
  EXPECT_EQ(names(), std::vector<std::wstring>{L"Ann"});
}

TEST_F(ProfileStore, SecondStoreIsRefusedAndCurrentIdNeedsAListedUser) {
  use(L"Ann");
  EXPECT_EQ(Engine::getProfiles(), store_.get());
  try {
    // The constructor throws a std::string, so the handler has to name that type; a handler for
    // std::exception would not catch it.
    cProfiles second(L"Bea");
    ADD_FAILURE() << "a second store was made";
  } catch (const std::string& text) {
    EXPECT_EQ(text, "Object already exist.");
  }
  // The refused store must not have replaced or cleared the registered one on its way out.
  EXPECT_EQ(Engine::getProfiles(), store_.get());
  drop();
  EXPECT_EQ(Engine::getProfiles(), nullptr);

  use(L"");  // the empty user is never in the list
  try {
    // With no listed user there is no id to return, and the failure is thrown as a plain C string,
    // unlike the std::string of the constructor.
    store_->getCurrentId();
    ADD_FAILURE() << "an id for nobody";
  } catch (const char* text) {
    EXPECT_STREQ(text, "ProfileID error.");
  }
}

} // namespace
