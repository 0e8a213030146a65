// The text box fed through the real input service's character signal: typing,
// backspace, enter, the width limit, the filter, characters the font lacks or XML
// cannot hold, the change signal, two boxes at once, disabling, the caret's
// glyph, place and blinking, and the caret side under Hebrew input.
#include "engine/ui/TextBox.h"
#include "host/Window.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include <boost/make_shared.hpp>

#include "engine/platform/Font.h"
#include "engine/platform/InputCodes.h"
#include "engine/platform/SystemFont.h"
#include "engine/ui/Caret.h"
#include "support/AssetWriter.h"
#include "support/ScopedEnv.h"
#include "support/TextRig.h"
#include "support/UiInputRig.h"

namespace {

using Engine::cTextBox;
using test::TextRig;

// A box whose font also covers the ASCII control characters and the Hebrew
// letter alef: 8 points wide glyphs on the rig's 256-point texture.
class CoveringBox : public cTextBox {
public:
  void useCoveringFont() {
    std::vector<test::FontRange> ranges = {{0x01, 0x7E, 0}, {0x05D0, 0x05D0, 0x7E}};
    std::vector<test::FontGlyph> glyphs(0x7F);
    for (test::FontGlyph& g : glyphs) {
      g.right = 8.0f / 256.0f;
      g.top = 1.0f;
      g.bottom = 0.75f;
      g.advance = 8.0f / 256.0f;
    }
    const std::string bytes = test::fontFile(ranges, glyphs);
    font_ = boost::make_shared<Engine::cFont>("fonts/covering.fnt", reinterpret_cast<const uint8_t*>(bytes.data()),
                                              bytes.size());
    invalidate();
  }
};

class TextBox : public testing::Test {
protected:
  void SetUp() override {
    input.moveTo(5, 5);
    input.frame();
  }

  std::string layout(const std::string& attributes) {
    return "<box Visible=\"1\" Enable=\"1\" position=\"400 300\" " + TextRig::fontAttributes() + " " + attributes +
           "/>";
  }

  // A box that has opened: the frame that shows it has run, so the keys struck
  // from now on type into it.
  std::unique_ptr<cTextBox> box(const std::string& attributes = "MaxLength=\"200\"") {
    auto made = std::make_unique<cTextBox>();
    made->loadXML(test::layout(layout(attributes)));
    made->connectChange([this] { ++changes; });
    input.frame();
    return made;
  }

  void type(const std::u16string& keys) {
    for (char16_t ch : keys) input.type(ch);
    input.frame();
  }

  TextRig rig;
  test::UiInputRig input;
  int changes = 0;
};

TEST_F(TextBox, TypingAppendsBackspaceDeletesAndEnterOnlySignals) {
  auto b = box();
  EXPECT_FALSE(b->isLocalized());
  type(u"ab a");
  EXPECT_EQ(b->getText(), L"ab a");
  EXPECT_EQ(changes, 4);
  type(u"\b\r\n");
  EXPECT_EQ(b->getText(), L"ab ");
  EXPECT_EQ(changes, 7);
  type(u"\b\b\b\b");
  EXPECT_EQ(b->getText(), L"");
  EXPECT_EQ(changes, 11);
  // A character the font lacks is dropped and still signals.
  type(u"z");
  EXPECT_EQ(b->getText(), L"");
  EXPECT_EQ(changes, 12);
}

TEST_F(TextBox, WidthLimitRefusesACharacterThatWouldReachIt) {
  // Caret 16 points wide (the underscore's advance); 'a' advances 16 points.
  struct Case {
    const char* name;
    const char* maxLength;
    std::wstring expected;
  };
  const Case cases[] = {
      {"default 10 takes nothing", "", L""},
      {"reaching it exactly is refused", "MaxLength=\"48\"", L"a"},
      {"one point more takes the next", "MaxLength=\"49\"", L"aa"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto b = box(c.maxLength);
    EXPECT_FLOAT_EQ(b->getCaretWidth(), 16.0f);
    type(u"aaaa");
    EXPECT_EQ(b->getText(), c.expected);
  }
}

TEST_F(TextBox, FilterRewritesOrRefusesCharacters) {
  auto b = box();
  b->setFilter([](wchar_t& ch) {
    if (ch == L'x') return false;
    if (ch == L'w') ch = L'W';
    return true;
  });
  type(u"wxa");
  EXPECT_EQ(b->getText(), L"Wa");
  // The refused character fired nothing; the filter also sees backspace.
  EXPECT_EQ(changes, 2);
  type(u"\b");
  EXPECT_EQ(b->getText(), L"W");
}

TEST_F(TextBox, CharactersXmlCannotHoldAreNeverAppended) {
  CoveringBox b;
  b.loadXML(test::layout(layout("MaxLength=\"400\"")));
  b.connectChange([this] { ++changes; });
  b.useCoveringFont();
  input.frame();
  // Escape, Ctrl+A and unit separator as the input layer makes them, then tab
  // and letters, which XML holds.
  type(u"\x1b\x01\x1f" u"A\tB");
  EXPECT_EQ(b.getText(), L"A\tB");
  EXPECT_EQ(changes, 6);

  struct Case {
    wchar_t ch;
    bool allowed;
  };
  const Case cases[] = {{0x08, false}, {0x09, true}, {0x0A, true}, {0x0D, true}, {0x1B, false},
                        {0x20, true},  {0xD7FF, true}, {0xD800, false}, {0xDFFF, false}, {0xE000, true},
                        {0xFFFD, true}, {0xFFFE, false}, {0xFFFF, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.ch));
    EXPECT_EQ(cTextBox::isXmlCharacter(c.ch), c.allowed);
  }
}

TEST_F(TextBox, EveryEnabledBoxTakesTheCharactersAndADisabledOneNone) {
  auto first = box();
  auto second = box();
  type(u"ab");
  EXPECT_EQ(first->getText(), L"ab");
  EXPECT_EQ(second->getText(), L"ab");
  second->disable();
  type(u"c");
  EXPECT_EQ(first->getText(), L"abc");
  EXPECT_EQ(second->getText(), L"ab");
  second->enable();
  input.frame();
  type(u"a");
  EXPECT_EQ(second->getText(), L"aba");
}

// A key struck before a box opened was meant for what the screen showed then:
// it does not type into the box, whether its character is still on the way
// when the box opens or its auto-repeat goes on while it is held. The first key
// struck after the box opened types.
TEST_F(TextBox, AKeyStruckBeforeTheBoxOpenedDoesNotTypeIntoIt) {
  constexpr uint8_t kA = 30;
  // The window's order: the key-down, then the character it makes.
  const auto space = [this] {
    input.keyDown(host::vk::Space);
    input.type(u' ', Engine::KEY_SPACE);
  };
  const struct {
    const char* name;
    bool held;  // Space held from before the box opened, else struck while its frame ran
  } cases[] = {{"struck while the frame that opens the box runs", false},
               {"held from before, repeating", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.held) {
      input.devices->key(Engine::KEY_SPACE, true);
      space();
      input.frame();
    }
    auto b = std::make_unique<cTextBox>();
    b->loadXML(test::layout(layout("MaxLength=\"200\"")));
    if (!c.held) {
      input.devices->key(Engine::KEY_SPACE, true);
      input.devices->key(Engine::KEY_SPACE, false);
    }
    space();
    input.frame();
    EXPECT_EQ(b->getText(), L"");
    space();
    space();
    input.frame();
    EXPECT_EQ(b->getText(), c.held ? L"" : L"  ") << "a space struck after the box opened types";
    if (c.held) {
      input.devices->key(kA, true);
      input.devices->key(kA, false);
      input.keyDown(host::vk::KeyA);
      input.type(u'a', kA);
      input.frame();
      EXPECT_EQ(b->getText(), L"a");
      input.devices->key(Engine::KEY_SPACE, false);
      input.frame();
    }
  }
}

TEST_F(TextBox, CaretShowsTheUnderscoreAtTheEndOfTheText) {
  auto b = box("MaxLength=\"200\" deep=\"3\" Align=\"1\"");
  Engine::cCaret* caret = b->getCaret();
  ASSERT_NE(caret, nullptr);
  EXPECT_TRUE(caret->isVisible());
  EXPECT_FLOAT_EQ(caret->getDeep(), 23.0f);
  EXPECT_EQ(caret->getSize(), Engine::cVector2(16, 4));
  const Engine::cTextureRect& rect = caret->getTextureRect();
  EXPECT_FLOAT_EQ(rect.left, 96.0f / 256.0f);
  EXPECT_FLOAT_EQ(rect.right, 112.0f / 256.0f);
  EXPECT_FLOAT_EQ(rect.top, 0.0f);
  EXPECT_FLOAT_EQ(rect.bottom, 4.0f / 128.0f);
  EXPECT_FLOAT_EQ(caret->getPosition().x, 408.0f);
  type(u"ab");
  // Align 1: the text starts at the position; the caret follows its end.
  EXPECT_FLOAT_EQ(caret->getPosition().x, 400.0f + 32.0f + 8.0f);
  EXPECT_FLOAT_EQ(caret->getPosition().y, 300.0f);
}

TEST_F(TextBox, CaretBlinksEveryPeriod) {
  auto b = box("MaxLength=\"200\" BlinkingPeriod=\"0.25\"");
  Engine::cCaret* caret = b->getCaret();
  std::string seen;
  for (int i = 0; i < 6; ++i) {
    input.frame();
    seen += caret->getVisibleFlag() ? '1' : '0';
  }
  // Three steps of 0.1 s pass the period, the frame that opened the box the
  // first of them; the excess is dropped.
  EXPECT_EQ(seen, "100011");
}

TEST(TextBoxTrueType, TypesWithTheSystemFontUpToItsWidthLimit) {
  test::TextRigOptions options;
  options.trueType = true;
  TextRig rig(options);
  test::UiInputRig input;
  const Engine::cSystemFont one(L"W", std::string());
  const float w = float(one.getWidth());
  ASSERT_GT(w, 1.0f);
  cTextBox b;
  b.loadXML(test::layout("<box Visible=\"1\" Enable=\"1\" position=\"400 300\" MaxLength=\"" +
                         std::to_string(2.5f * w) + "\" " + TextRig::fontAttributes() + "/>"));
  ASSERT_TRUE(b.isTrueType());
  input.frame();
  // Two W fit below 2.5 widths, a third would not.
  for (char16_t ch : std::u16string(u"WWWW")) input.type(ch);
  input.frame();
  EXPECT_EQ(b.getText(), L"WW");
  auto font = boost::dynamic_pointer_cast<Engine::cSystemFont>(b.getFrame());
  ASSERT_TRUE(font);
  EXPECT_EQ(font->getText(), L"WW");
  EXPECT_FLOAT_EQ(b.getTextWidth(), float(font->getWidth()));
  input.type(u'\b');
  input.frame();
  EXPECT_EQ(b.getText(), L"W");
}

TEST(TextBoxKeyboard, HebrewInputPutsTheCaretOnTheLeftWhenRightToLeftIsOn) {
  struct Case {
    const char* name;
    bool rightToLeft;
    const char* lang;
    // Caret x after alef, after backspace, after 'a'.
    float afterAlef, afterBackspace, afterLatin;
  };
  // Align 0: the caret sits half the text and half its own 16 points off the
  // position, on the right or, for Hebrew input, on the left.
  const Case cases[] = {
      {"Hebrew layout", true, "he_IL.UTF-8", 400 - 12, 400 - 8, 400 + 12},
      {"other layout", true, "en_US.UTF-8", 400 + 12, 400 + 8, 400 + 12},
      {"right to left off", false, "he_IL.UTF-8", 400 + 12, 400 + 8, 400 + 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScopedEnv all("LC_ALL", std::nullopt);
    test::ScopedEnv ctype("LC_CTYPE", std::nullopt);
    test::ScopedEnv lang("LANG", std::string(c.lang));
    test::TextRigOptions options;
    options.rightToLeft = c.rightToLeft;
    TextRig rig(options);
    test::UiInputRig input;
    CoveringBox b;
    b.loadXML(test::layout("<box Visible=\"1\" Enable=\"1\" position=\"400 300\" MaxLength=\"200\" " +
                           TextRig::fontAttributes() + "/>"));
    b.useCoveringFont();
    input.frame();
    input.type(0x05D0);
    input.frame();
    EXPECT_FLOAT_EQ(b.getCaret()->getPosition().x, c.afterAlef);
    EXPECT_EQ(b.isCaretOnLeft(), c.afterAlef < 400);
    input.type(u'\b');
    input.frame();
    EXPECT_FLOAT_EQ(b.getCaret()->getPosition().x, c.afterBackspace);
    input.type(u'a');
    input.frame();
    EXPECT_FLOAT_EQ(b.getCaret()->getPosition().x, c.afterLatin);
  }
}

} // namespace
