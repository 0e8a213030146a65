// The developer's word test: too short a buffer, the case folded on the
// buffer's side only, the cleared buffer; typed characters are not kept.
#include "game/states/Cheats.h"

#include <gtest/gtest.h>

#include "support/UiInputRig.h"

TEST(CheatsTest, MatchesTheBuffersEndFoldedToLowerCase) {
  const struct {
    const wchar_t* buffer;
    const wchar_t* word;
    bool matches;
  } cases[] = {
      {L"gold", L"gold", true},       {L"xxGOLD", L"gold", true}, {L"old", L"gold", false},
      {L"GOLD", L"GOLD", false},      {L"goldx", L"gold", false}, {L"", L"", true},
  };
  cCheats cheats;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "buffer '" << testing::PrintToString(std::wstring(c.buffer)) << "' word '"
                                    << testing::PrintToString(std::wstring(c.word)) << "'");
    cheats.buffer() = c.buffer;
    EXPECT_EQ(c.matches, cheats.match(c.word));
    EXPECT_EQ(c.matches ? L"" : c.buffer, cheats.buffer());
  }
}

TEST(CheatsTest, TypedCharactersAreNotKept) {
  test::UiInputRig ui;
  cCheats cheats;
  ui.type(u'g');
  ui.frame();
  EXPECT_EQ(L"", cheats.buffer());
}
