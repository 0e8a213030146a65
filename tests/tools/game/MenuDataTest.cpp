// The generated menu layouts (<build>/Data) built through the toolkit's loaders
// as the menus build them: each root (or the in-game menu's "Style") into a
// composite and each named element into its control, over the real pictures,
// fonts, meshes, animation and effect. The controls the player clicks lie at
// the points of .positions, the name boxes fit a name in a font that draws it,
// the credits' flag waves, and the three logo cards decode at the screen's size.
#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>

#include <cwchar>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "engine/core/String.h"
#include "engine/core/XmlNode.h"
#include "engine/platform/ResourceManager.h"
#include "engine/ui/Composite.h"
#include "engine/ui/ListBox.h"
#include "engine/ui/MeshRecord.h"
#include "engine/ui/MultiText.h"
#include "engine/ui/Picture.h"
#include "engine/ui/Pyro.h"
#include "engine/ui/SelectProfile.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAnimButton.h"
#include "engine/ui/TextBox.h"
#include "engine/ui/TextButton.h"
#include "engine/ui/TextureFrameSource.h"
#include "engine/ui/View.h"
#include "support/ErrorLog.h"
#include "support/GraphicsRig.h"
#include "support/TempDir.h"
#include "support/UiInputRig.h"
#include "tools/game/ShippedTree.h"

namespace {

template <class T>
using ViewPtr = boost::shared_ptr<T>;

class MenuData : public testing::Test {
protected:
  MenuData() { previousFrames = Engine::cFrameSource::install(&frames); }
  ~MenuData() override {
    Engine::cView::processDeferredDeletes();
    Engine::cPyro::clearEffectFileCache();
    Engine::cFrameSource::install(previousFrames);
  }

  static Engine::XmlNodePtr layout(const char* path) {
    return Engine::getResourceManager()->getDocument(path, true);
  }

  // A root composite loaded from node, as a screen without parent is.
  static ViewPtr<Engine::cComposite> composite(const Engine::XmlNodePtr& node) {
    ViewPtr<Engine::cComposite> view(new Engine::cComposite(nullptr), &Engine::cView::deferredDeleter);
    view->loadXML(node);
    return view;
  }

  // The element name of node loaded into a new T under parent; a missing element throws.
  template <class T>
  static T& child(Engine::cView& parent, const Engine::XmlNodePtr& node, const wchar_t* name) {
    auto* control = new T(&parent);
    Engine::loadChildControl(control, node, name, L"the layout lacks an element the screen loads");
    return *control;
  }

  // The button shows, takes clicks, wears a label and lies at the scripted point.
  void expectClickableAt(Engine::cTextAnimButton& button, const std::string& point) {
    SCOPED_TRACE(point);
    ASSERT_EQ(points.count(point), 1u) << "not in .positions";
    EXPECT_TRUE(button.isInteractive());
    EXPECT_EQ(button.getPosition(), points.at(point));
    EXPECT_TRUE(button.isPointInside(points.at(point)));
    EXPECT_TRUE(button.getFrame(0)) << "no picture";
    EXPECT_FALSE(button.getLabel().getText().empty());
  }

  // A name of letters, digits, a blank and a hyphen fits the box, its font
  // draws it and its caret, and a name far too long is cut at the box's width.
  void expectNameBox(Engine::cTextBox& box, float width) {
    EXPECT_EQ(box.getMaxLength(), width);
    ASSERT_NE(box.getCaret(), nullptr);
    EXPECT_GT(box.getCaretWidth(), 0.0f) << "the font has no \"_\" for the caret";
    for (wchar_t ch : std::wstring(L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 -_")) {
      EXPECT_TRUE(box.hasGlyph(ch)) << char(ch);
    }
    ui.frame();  // the box shows: the keys struck from now on type into it
    for (char16_t ch : std::u16string(u"Ada Quill-7")) ui.type(ch);
    ui.frame();
    EXPECT_EQ(box.getText(), L"Ada Quill-7");
    // Players name themselves in their own letters: every one is kept.
    for (const std::u16string typed : {u"Jos\u00e9 Mu\u00f1oz \u00dcber", u"\u0416\u0430\u043d\u043d\u0430 \u0141\u00f3d\u017a \u03a9\u03bb"}) {
      box.setText(L"");
      for (char16_t ch : typed) ui.type(ch);
      ui.frame();
      EXPECT_EQ(box.getText(), std::wstring(typed.begin(), typed.end()));
    }
    const std::pair<wchar_t, wchar_t> blocks[] = {
        {0xC0, 0xFF}, {0x100, 0x17F}, {0x391, 0x3A1}, {0x3A3, 0x3C9}, {0x400, 0x45F}};
    for (const auto& block : blocks) {
      for (wchar_t ch = block.first; ch <= block.second; ++ch) {
        EXPECT_TRUE(box.hasGlyph(ch)) << "U+" << std::hex << static_cast<int>(ch);
      }
    }
    for (int i = 0; i < 60; ++i) ui.type(u'W');
    ui.frame();
    EXPECT_LT(box.getText().size(), 60u);
    EXPECT_LE(box.getTextWidth(), width);
  }

  test::GraphicsRig graphics{test::shippedTreeFiles(false)};
  Engine::cTextureFrameSource frames;
  Engine::cFrameSource* previousFrames = nullptr;
  test::UiInputRig ui;
  std::map<std::string, Engine::cVector2> points = test::shippedPositions();
};

} // namespace

TEST_F(MenuData, TheMainScreenStandsOverItsBackdrop) {
  const ViewPtr<Engine::cComposite> back = composite(layout("MainMenu/Back.xml"));
  EXPECT_TRUE(back->isVisible()) << "the backdrop shows by its own keys";
  Engine::cPicture* moor = back->findPicture(L"Moor");
  ASSERT_NE(moor, nullptr);
  EXPECT_TRUE(moor->getFrame(0));
  EXPECT_EQ(moor->getSize(), Engine::cVector2(1024.0f, 768.0f));
  ASSERT_NE(back->findText(L"Title"), nullptr);
  EXPECT_EQ(back->findText(L"Title")->getText(), L"Quillmoor");
  EXPECT_FALSE(back->getMultiTexts().empty());
  Engine::cPyro* sparkle = nullptr;
  for (Engine::cView* view : back->getChildren()) {
    if (auto* pyro = dynamic_cast<Engine::cPyro*>(view)) sparkle = pyro;
  }
  ASSERT_NE(sparkle, nullptr);
  EXPECT_NE(sparkle->getEffect(), nullptr) << "the particle kit refused the effect";
  EXPECT_TRUE(sparkle->isInteractive());

  const Engine::XmlNodePtr node = layout("MainMenu/MainScreen.xml");
  const ViewPtr<Engine::cComposite> screen = composite(node);
  EXPECT_GT(screen->getDeep(), back->findText(L"Title")->getDeep());
  const struct {
    const wchar_t* element;
    const char* point;
  } buttons[] = {{L"PlayButton", "main.play"},
                 {L"ChangeUserButton", "main.change_user"},
                 {L"Options", "main.options"},
                 {L"CreditsButton", "main.credits"},
                 {L"ExitButton", "main.exit"}};
  for (const auto& b : buttons) {
    expectClickableAt(child<Engine::cTextAnimButton>(*screen, node, b.element), b.point);
  }
  // Play is round: the corners of its square take no clicks.
  auto& play = child<Engine::cTextAnimButton>(*screen, node, L"PlayButton");
  const Engine::cVector2 corner = play.getPosition() + play.getSize() / 2.0f - Engine::cVector2(6.0f, 6.0f);
  EXPECT_TRUE(play.hitTest(corner));
  EXPECT_FALSE(play.isPointInside(corner));

  auto& name = child<Engine::cText>(*screen, node, L"UserNameText");
  EXPECT_TRUE(name.isVisible());
  name.setText(L"Ada Quill-7");
  EXPECT_GT(name.getTextWidth(), 0.0f);
}

TEST_F(MenuData, TheFirstUserTypesANameIntoItsWideBox) {
  const Engine::XmlNodePtr node = layout("MainMenu/FirstUser.xml");
  const ViewPtr<Engine::cComposite> dialog = composite(node);
  auto& name = child<Engine::cTextBox>(*dialog, node, L"NameEdit");
  EXPECT_EQ(name.getPosition(), points.at("first_user.name"));
  expectClickableAt(child<Engine::cTextAnimButton>(*dialog, node, L"OkButton"), "first_user.ok");
  expectNameBox(name, 360.0f);
  EXPECT_GE(dialog->getDeep(), 12000.0f);
}

TEST_F(MenuData, TheCreditsShowTheLitGemAndTheWavingFlag) {
  const Engine::XmlNodePtr node = layout("MainMenu/Credits.xml");
  const ViewPtr<Engine::cComposite> credits = composite(node);
  expectClickableAt(child<Engine::cTextAnimButton>(*credits, node, L"ReturnButton"), "credits.return");
  EXPECT_GT(credits->getTranparencySpeed(), 0.0f);
  EXPECT_FALSE(credits->getMultiTexts().empty());

  Engine::cPicture* gem = credits->findPicture(L"Gem");
  ASSERT_NE(gem, nullptr);
  EXPECT_TRUE(gem->isVisible());
  EXPECT_TRUE(gem->getMeshRecord()->mesh);
  EXPECT_TRUE(gem->getMeshRecord()->lighting);

  Engine::cPicture* flag = credits->findPicture(L"Flag");
  ASSERT_NE(flag, nullptr);
  EXPECT_TRUE(flag->isInteractive());
  EXPECT_TRUE(flag->getMeshRecord()->mesh);
  EXPECT_TRUE(flag->getMeshRecord()->animation);
  EXPECT_TRUE(flag->getMeshRecord()->texture) << "the banner's texture";
  const float before = flag->getMeshRecord()->animationTime;
  ui.frame(3);
  EXPECT_NE(flag->getMeshRecord()->animationTime, before) << "the flag does not wave";
}

TEST_F(MenuData, TheInGameMenuTakesItsOwnKeysFromStyle) {
  const Engine::XmlNodePtr node = layout("UI/GameMenu.xml");
  const ViewPtr<Engine::cComposite> menu = composite(Engine::getRequiredChild(node, L"Style", L"Style"));
  EXPECT_TRUE(menu->isVisible());
  EXPECT_TRUE(menu->getFrame(0));
  Engine::XmlNodePtr question;
  ASSERT_TRUE(node->getChild(L"ExitCurrentGameString", question));
  // One question for three buttons that do different things: it must tell
  // each (Restart loses the level's progress, Map and Main menu keep it).
  const std::wstring asked = question->asWString();
  for (const wchar_t* button : {L"Restart", L"Map", L"Main menu"}) {
    EXPECT_NE(asked.find(button), std::wstring::npos) << Engine::toNarrow(button) << ": " << Engine::toNarrow(asked);
  }
  const struct {
    const wchar_t* element;
    const char* point;
  } buttons[] = {{L"ResumeButton", "game_menu.resume"},
                 {L"OptionsButton", "game_menu.options"},
                 {L"RestartButton", "game_menu.restart"},
                 {L"MapButton", "game_menu.map"},
                 {L"MainMenuButton", "game_menu.main_menu"}};
  for (const auto& b : buttons) {
    expectClickableAt(child<Engine::cTextAnimButton>(*menu, node, b.element), b.point);
  }
}

TEST_F(MenuData, BothProfilePickersBuildTheirControls) {
  // The main menu's change of player: the toolkit's panel over UI/SelectUser.xml.
  auto* panel = new Engine::cSelectProfile(false, true);
  ASSERT_NE(panel->getNameEdit(), nullptr);
  EXPECT_GE(panel->getNameEdit()->getMaxLength(), 100.0f);
  EXPECT_FALSE(panel->getStringConfirm().empty());
  Engine::cView::deleteLater(panel);
  Engine::cView::processDeferredDeletes();

  // The stand-alone dialog over MainMenu/SelectUser.xml.
  const Engine::XmlNodePtr node = layout("MainMenu/SelectUser.xml");
  const ViewPtr<Engine::cComposite> dialog = composite(node);
  for (const wchar_t* text : {L"StringOK", L"StringNew", L"StringConfirm"}) {
    EXPECT_FALSE(node->getAttribute(text).empty()) << text;
  }
  auto& list = child<Engine::cListBox>(*dialog, node, L"UserList");
  ASSERT_NE(list.getPrototype(), nullptr);
  list.addItem(L"Ada");
  list.addItem(L"Bram");
  ASSERT_EQ(list.getItemCount(), 2u);
  EXPECT_EQ(list.getItemText(1), L"Bram");
  EXPECT_TRUE(list.getItem(0)->isInteractive());
  for (const wchar_t* element : {L"OkButton", L"ExitButton", L"DeleteButton"}) {
    SCOPED_TRACE(std::string(element, element + std::wcslen(element)));
    auto& button = child<Engine::cTextAnimButton>(*dialog, node, element);
    EXPECT_TRUE(button.isInteractive());
    EXPECT_TRUE(button.getFrame(0));
  }
  expectNameBox(child<Engine::cTextBox>(*dialog, node, L"NameEdit"), 280.0f);
}

// The main menu's change of player as a player sees it: rows that wear a
// picture for each look (a row without one is a plain white bar under a white
// name), a name that stands out from its field, and every control on the
// panel's face, clear of its rim.
TEST_F(MenuData, TheProfilePanelShowsReadableRowsWithEveryControlInside) {
  auto* panel = new Engine::cSelectProfile(false, true);
  Engine::cListBox& list = *panel->getUserList();
  ASSERT_NE(list.getPrototype(), nullptr);
  EXPECT_TRUE(list.getPrototype()->getNormalImage()) << "the row has no picture";
  EXPECT_TRUE(list.getPrototype()->getHoverImage()) << "the row has no hover look";
  EXPECT_TRUE(list.getPrototype()->getPressedImage()) << "the row has no pressed look";
  const auto brightness = [](const Engine::cColor& c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; };
  // The field is a light cream: the name is written dark on it.
  EXPECT_LT(brightness(panel->getNameEdit()->getColor()), 0.4f);
  ASSERT_NE(panel->getBackground(), nullptr);
  const Engine::cVector2 centre = panel->getBackground()->getPosition();
  const Engine::cVector2 half = panel->getBackground()->getSize() * 0.5f;
  constexpr float kRim = 24.0f;  // the frame's rounded rim at the panel's size
  for (Engine::cControl* control : std::initializer_list<Engine::cControl*>{
           panel->getOkButton(), panel->getDeleteButton(), panel->getCancelButton(), panel->getExitButton(),
           &list, panel->getNameUnderlay(), panel->getBigLogo()}) {
    const Engine::cVector2 p = control->getPosition();
    const Engine::cVector2 h = control->getSize() * 0.5f;
    SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
    EXPECT_GE(p.x - h.x, centre.x - half.x + kRim);
    EXPECT_LE(p.x + h.x, centre.x + half.x - kRim);
    EXPECT_GE(p.y - h.y, centre.y - half.y + kRim);
    EXPECT_LE(p.y + h.y, centre.y + half.y - kRim);
  }
  Engine::cView::deleteLater(panel);
  Engine::cView::processDeferredDeletes();
}

TEST_F(MenuData, TheLogoCardsDecodeAtTheScreensSize) {
  for (const char* card : {"logo/logo.jpg", "logo/logo2.jpg", "logo/logo3.jpg"}) {
    SCOPED_TRACE(card);
    Engine::TextureFramePtr frame = frames.findFrame(card);
    ASSERT_TRUE(frame);
    const Engine::cFrameGeometry geometry = frames.getGeometry(*frame);
    EXPECT_EQ(geometry.textureWidth, 1024.0f);
    EXPECT_EQ(geometry.textureHeight, 768.0f);
  }
  EXPECT_EQ(test::errorLogLines("logo/"), 0u) << test::errorLogText();
}
