// Layouts of the main menu for its tests; see MenuLayouts.h.
#include "support/game/MenuLayouts.h"

#include <algorithm>

#include "support/AssetWriter.h"
#include "support/SoundFixtures.h"

namespace test {

// Supplies the menu tests with layout text and a bitmap font. Small helpers write the repeated
// parts (a button element, the font attributes), the layout functions join them into whole
// screens, and menuFiles() pairs the results with the paths of a data root. The font is tied
// together by these two names: menuFontFile() gives the glyphs, menuFontAttributes() refers to
// both paths, and addMenuFontFrame() gives the texture its size. menuFiles() has no entry for the
// texture, so a test that draws text needs addMenuFontFrame() as well.
const char* const kMenuFont = "fonts/menu.fnt";
const char* const kMenuFontTexture = "fonts/menu.png";

std::string menuFontFile() {
  // First character, last character and index of the first glyph. The indices run on without gaps:
  // 0x01 to 0x70 are 112 characters, so 0x72 starts at 112; its 13 characters bring 0x84 to 125,
  // and the last range takes glyph 162. A changed range shifts the later indices and the count of
  // 163 below.
  const std::vector<FontRange> ranges = {{0x01, 0x70, 0},    {0x72, 0x7E, 112},  {0x84, 0x84, 125},
                                         {0x93, 0x96, 126},  {0xA0, 0xBF, 130},  {0x2116, 0x2116, 162}};
  FontGlyph glyph;
  // Glyph edges are fractions of the 256 x 128 texture: 8 / 256 across, and from 1.0 down to 0.75,
  // a quarter of 128, which gives 32 points of height. One glyph serves the whole font, so
  // characters can't be told apart by their width.
  glyph.right = 8.0f / 256.0f;
  glyph.top = 1.0f;
  glyph.bottom = 0.75f;
  glyph.advance = 8.0f / 256.0f;
  return fontFile(ranges, std::vector<FontGlyph>(163, glyph));
}

namespace {

// name becomes the element's own name, which is how the layouts tell their buttons apart. The
// default deep of 5 is greater than that of the menu screens here, which use 2 and 3.
std::string button(const std::string& name, int x, int y, int deep = 5) {
  return "<" + name + " Visible=\"1\" Enable=\"1\" position=\"" + std::to_string(x) + " " + std::to_string(y) +
         "\" size=\"100 40\" deep=\"" + std::to_string(deep) + "\"/>";
}

bool skipped(const std::vector<std::string>& skip, const std::string& name) {
  return std::find(skip.begin(), skip.end(), name) != skip.end();
}

const char* const kBack = "<Back Visible=\"1\" position=\"512 384\" size=\"1024 768\" deep=\"1\"/>";

const char* const kYesNoExit =
    "<YesNoExit Visible=\"1\" Enable=\"1\" position=\"512 384\" size=\"480 300\" deep=\"12000\">"
    "<YesButton Visible=\"1\" Enable=\"1\" position=\"432 470\" size=\"128 48\" deep=\"12002\"/>"
    "<NoButton Visible=\"1\" Enable=\"1\" position=\"592 470\" size=\"128 48\" deep=\"12002\"/></YesNoExit>";

const char* const kOptions =
    "<Options><StyleCommon Visible=\"1\" Enable=\"1\" position=\"512 384\" size=\"560 400\" deep=\"12000\"/>"
    "<OkButton Visible=\"1\" Enable=\"1\" position=\"512 540\" size=\"128 48\" deep=\"12001\"/></Options>";

// The shipped question's depths: far under any dialog state's.
std::string yesNoLayout() {
  // The buttons get 101 explicitly, since the default of 5 would be less than the panel's 100.
  return "<YesNo ShowTime=\"0\" HideTime=\"0\"><Panel Visible=\"1\" position=\"400 400\" size=\"440 240\" "
         "deep=\"100\"/>" + button("YesButton", 300, 450, 101) + button("NoButton", 500, 450, 101) +
         "<Text Visible=\"1\" " + menuFontAttributes() +
         " position=\"400 300\" size=\"400 100\" deep=\"101\"/></YesNo>";
}

} // namespace

std::string menuFontAttributes() {
  return std::string("Font=\"") + kMenuFont + "\" Texture=\"" + kMenuFontTexture + "\"";
}

// The size must stay the one that the fractions in menuFontFile() are worked out from, or the
// glyphs are no longer 8 x 32 points.
void addMenuFontFrame(FakeFrameSource& frames) { frames.addImage(kMenuFontTexture, 256.0f, 128.0f); }

std::string mainScreenLayout(const std::vector<std::string>& skip) {
  const struct {
    const char* name;
    int x;
  } buttons[] = {{"PlayButton", 112}, {"ExitButton", 912}, {"ChangeUserButton", 312}, {"Options", 512},
                 {"CreditsButton", 712}};
  std::string xml = "<MainScreen Visible=\"1\" Enable=\"1\" position=\"512 384\" size=\"1024 768\" deep=\"2\">";
  for (const auto& b : buttons) {
    // Names are compared whole, so a misspelt entry in skip leaves the button in without any
    // notice. Note that the options button is called plain "Options".
    if (!skipped(skip, b.name)) xml += button(b.name, b.x, 600);
  }
  if (!skipped(skip, "UserNameText")) {
    xml += "<UserNameText Visible=\"1\" Enable=\"1\" " + menuFontAttributes() + " position=\"512 100\" deep=\"5\"/>";
  }
  return xml + "</MainScreen>";
}

std::string firstUserLayout() {
  return "<FirstUser Visible=\"1\" Enable=\"1\" position=\"512 384\" size=\"600 400\" deep=\"3\">"
         "<NameEdit Visible=\"1\" Enable=\"1\" " + menuFontAttributes() +
         " position=\"512 300\" MaxLength=\"1000\" deep=\"4\"/>" + button("OkButton", 512, 400) + "</FirstUser>";
}

std::string creditsLayout() {
  return "<Credits Visible=\"1\" Enable=\"1\" position=\"512 384\" size=\"1024 768\" deep=\"3\" "
         "TranparencySpeed=\"2\">" + button("ReturnButton", 512, 700) + "</Credits>";
}

std::string selectUserLayout() {
  // The row positions follow from the list's corners: the middle of x 100 and 700 is 400, and the
  // first row's centre lies half an Interlinear below the top, 200 + 25 = 225. From 200 to 400
  // there is room for four rows of 50 points. A change to TopLeft, BottomRight or Interlinear
  // moves the places where tests expect the rows.
  return "<SelectUser StringOK=\"Play\" StringNew=\"Create\" StringConfirm=\"Delete %s and all of their progress?\">"
         "<NameEdit Visible=\"1\" Enable=\"1\" " + menuFontAttributes() +
         " position=\"512 120\" MaxLength=\"1000\" deep=\"2\"/>" + button("OkButton", 100, 550) +
         button("ExitButton", 300, 550) + button("DeleteButton", 500, 550) + button("CancelButton", 700, 550) +
         "<UserList Visible=\"1\" Enable=\"1\" position=\"400 300\" size=\"300 300\" TopLeft=\"100 200\" "
         "BottomRight=\"700 400\" Interlinear=\"50\">"
         "<UpButton Visible=\"1\" Enable=\"1\" position=\"750 150\" size=\"40 40\" deep=\"3\"/>"
         "<DownButton Visible=\"1\" Enable=\"1\" position=\"750 450\" size=\"40 40\" deep=\"3\"/>"
         "<Button Visible=\"1\" Enable=\"1\" size=\"200 40\" deep=\"3\"><Text Visible=\"1\" Enable=\"1\" " +
         menuFontAttributes() + " String=\"x\"/></Button></UserList></SelectUser>";
}

DialogRig::Files menuFiles(const std::vector<std::string>& skipMainScreen) {
  // The paths in here refer to one another: the font entry is keyed by the same constant that the
  // layouts' Font attribute uses, and GameSounds.xml names the wav entry above it. skipMainScreen
  // affects MainScreen.xml alone.
  return {{kMenuFont, menuFontFile()},
          {"MainMenu/Back.xml", kBack},
          {"MainMenu/MainScreen.xml", mainScreenLayout(skipMainScreen)},
          {"MainMenu/FirstUser.xml", firstUserLayout()},
          {"MainMenu/Credits.xml", creditsLayout()},
          {"MainMenu/Options.xml", kOptions},
          {"MainMenu/YesNoExit.xml", kYesNoExit},
          {"UI/SelectUser.xml", selectUserLayout()},
          {"UI/YesNo.xml", yesNoLayout()},
          {"sfx/menu.wav", squareWav(22050, 0.2, 4000)},
          {"GameSounds.xml", "<Sounds><m id=\"main_menu_music\" path=\"sfx/menu.wav\"/></Sounds>"}};
}

} // namespace test
