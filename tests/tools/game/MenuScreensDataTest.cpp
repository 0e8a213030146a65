// The generated menu layouts (<build>/Data) read by the classes that show them:
// the main screen over its backdrop, the first-user dialog, the selection
// wrapper over "UI/SelectUser.xml", the credits (on OpenGL, its two meshes
// drawn in their colours, and drawn by the graphics object in their places at
// the dialog's depth), the in-game menu, the logo screen over the three cards
// and the stand-alone profile picker. The controls are found through the view
// tree, so only the constructors are assumed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/Logic.h"
#include "engine/platform/ResourceManager.h"
#include "engine/ui/Composite.h"
#include "engine/ui/ListBox.h"
#include "engine/ui/MeshRecord.h"
#include "engine/ui/Picture.h"
#include "engine/ui/TextAnimButton.h"
#include "engine/ui/TextBox.h"
#include "engine/ui/TextureFrameSource.h"
#include "engine/ui/View.h"
#include "game/states/Credits.h"
#include "game/states/FirstUser.h"
#include "game/states/GameMenu.h"
#include "game/states/Logo.h"
#include "game/states/MainScreen.h"
#include "game/states/SelectProfileWrapper.h"
#include "game/states/SelectUser.h"
#include "support/BatchScene.h"
#include "support/Display.h"
#include "support/GlWindow.h"
#include "support/GraphicsRig.h"
#include "support/TempDir.h"
#include "support/UiInputRig.h"
#include "tools/game/ShippedTree.h"

namespace {

// The descendants of view that are a T, in no particular order.
template <class T>
std::vector<T*> below(Engine::cView& view) {
  std::vector<T*> found;
  for (Engine::cView* child : view.getChildren()) {
    if (auto* t = dynamic_cast<T*>(child)) found.push_back(t);
    for (T* deeper : below<T>(*child)) found.push_back(deeper);
  }
  return found;
}

class MenuScreensData : public testing::Test {
protected:
  MenuScreensData() { previousFrames = Engine::cFrameSource::install(&frames); }
  ~MenuScreensData() override {
    Engine::cView::processDeferredDeletes();
    Engine::cFrameSource::install(previousFrames);
  }

  // Some button of view lies at each named point and takes clicks there.
  void expectButtonsAt(Engine::cView& view, std::vector<std::string> names) {
    const std::vector<Engine::cTextAnimButton*> buttons = below<Engine::cTextAnimButton>(view);
    for (const std::string& name : names) {
      SCOPED_TRACE(name);
      ASSERT_EQ(points.count(name), 1u);
      const Engine::cVector2 point = points.at(name);
      EXPECT_TRUE(std::any_of(buttons.begin(), buttons.end(), [&](Engine::cTextAnimButton* b) {
        return b->getPosition() == point && b->isPointInside(point) && b->getFrame(0);
      }));
    }
  }

  test::GraphicsRig graphics{test::shippedTreeFiles(false)};
  Engine::cTextureFrameSource frames;
  Engine::cFrameSource* previousFrames = nullptr;
  test::UiInputRig ui;
  std::map<std::string, Engine::cVector2> points = test::shippedPositions();
};

} // namespace

TEST_F(MenuScreensData, TheMainScreenStandsOverItsBackdrop) {
  boost::shared_ptr<Engine::cComposite> back(new Engine::cComposite(nullptr), &Engine::cView::deferredDeleter);
  back->loadXML(Engine::getResourceManager()->getDocument("MainMenu/Back.xml", true));
  EXPECT_TRUE(back->isVisible());
  boost::shared_ptr<cMainScreen> screen(new cMainScreen(nullptr), &Engine::cView::deferredDeleter);
  screen->show();
  screen->enable();
  expectButtonsAt(*screen, {"main.play", "main.change_user", "main.options", "main.credits", "main.exit"});
  EXPECT_GT(screen->getDeep(), back->getDeep());
}

TEST_F(MenuScreensData, TheCreditsMeshesShowInTheirColoursOnOpenGL) {
  QM_REQUIRE_DISPLAY();
  test::GlWindow gl(1024, 768, L"Credits meshes");
  ASSERT_EQ(gl.result, host::gfx::Result::Ok) << gl.window.errorText();
  test::BatchScene scene(gl.device, 1024, 768);
  boost::shared_ptr<cCredits> credits(new cCredits(nullptr), &Engine::cView::deferredDeleter);
  std::map<std::string, Engine::cMeshRecord> records;
  for (Engine::cPicture* picture : below<Engine::cPicture>(*credits)) {
    if (!picture->getMeshRecord()->mesh) continue;
    // At the dialog's depth, beyond the projection's planes: the batch draw
    // brings it inside.
    Engine::cMeshRecord record = *picture->getMeshRecord();
    EXPECT_GT(record.world.m[3][2], 8000.0f);
    records[record.animation ? "flag" : "gem"] = record;
  }
  ASSERT_EQ(records.count("flag"), 1u);
  ASSERT_EQ(records.count("gem"), 1u);
  Engine::cMeshRecord stillFlag = records["flag"];
  stillFlag.animation.reset();
  stillFlag.texture.reset();

  // Pixels of the box around (x, y) that are not the black background, and
  // how many of them are bluish (more blue than red, as 80D0FF lit is).
  auto look = [&](int x, int y) {
    gl.readBack();
    int drawn = 0, bluish = 0;
    for (int dy = -12; dy <= 12; ++dy)
      for (int dx = -12; dx <= 12; ++dx) {
        const uint32_t c = gl.at(x + dx, y + dy);
        if (c == 0) continue;
        ++drawn;
        bluish += (c & 0xFF) > (c >> 16 & 0xFF);
      }
    return std::make_pair(drawn, bluish);
  };
  struct Case {
    const char* name;
    Engine::cMeshRecord* record;
    int x, y;
  };
  const Case cases[] = {{"waving flag", &records["flag"], 590, 270}, {"still flag", &stillFlag, 590, 270},
                        {"gem", &records["gem"], 430, 260}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scene.frame([&](Engine::cSpriteBatch& b) { b.addMesh(c.record, 0); });
    const std::pair<int, int> seen = look(c.x, c.y);
    EXPECT_GT(seen.first, 300);
    // The gem is lit in its layout colour 80D0FF, never washed out to white.
    if (c.record == &records["gem"]) {
      EXPECT_EQ(seen.second, seen.first);
    }
  }
}

// The credits as the game draws them: the graphics object on OpenGL with the
// shipped lights, the dialog at the depth its state gives it over the main menu.
class CreditsOnScreen : public testing::Test {
protected:
  CreditsOnScreen() { previousFrames = Engine::cFrameSource::install(&frames); }
  ~CreditsOnScreen() override {
    Engine::cView::processDeferredDeletes();
    Engine::cFrameSource::install(previousFrames);
  }

  static test::GraphicsConfig config() {
    test::GraphicsConfig c = test::shippedTreeFiles(false);
    c.settings = {{"graphics", "width", "1024"}, {"graphics", "height", "768"}};
    // As the shipped sys/constants.xml lights meshes.
    c.constants = {{"lightConfig", "count", "1"},
                   {"lights0", "count", "1"},
                   {"lights0", "ambient", "0xFF404040"},
                   {"lights0", "light_0_type", "3"},
                   {"lights0", "light_0_diffuse", "0xFFFFFFFF"},
                   {"lights0", "light_0_direction", "0.3 -0.6 1"}};
    return c;
  }

  // The frame as the frame core draws it, read back.
  void draw() {
    ui.logic->render();
    ASSERT_EQ(gl.device().readBack(0, 0, 1024, 768, pixels), host::gfx::Result::Ok);
  }
  uint32_t at(int x, int y) const { return test::rgbAt(pixels, 1024, 768, x, y); }

  test::GraphicsRig gl{config(), test::GraphicsRig::Backend::OpenGl};
  Engine::cTextureFrameSource frames;
  Engine::cFrameSource* previousFrames = nullptr;
  test::UiInputRig ui;   // its frame core draws
  std::vector<uint8_t> pixels;
};

TEST_F(CreditsOnScreen, BothMeshesShowInTheirPlacesAndColours) {
  QM_REQUIRE_DISPLAY();
  ASSERT_TRUE(gl.ready());
  boost::shared_ptr<cCredits> credits(new cCredits(nullptr), &Engine::cView::deferredDeleter);
  credits->setDeep(12000.0f);   // 10000 + 1000 x the states: the main menu and its own
  credits->show();
  std::vector<Engine::cPicture*> meshes;
  for (Engine::cPicture* picture : below<Engine::cPicture>(*credits))
    if (picture->getMeshRecord()->mesh) meshes.push_back(picture);
  ASSERT_EQ(meshes.size(), 2u);

  for (Engine::cPicture* mesh : meshes) mesh->hide();
  draw();
  const std::vector<uint8_t> without = pixels;
  for (Engine::cPicture* mesh : meshes) mesh->show();
  draw();

  // In a box around each mesh's middle: pixels the mesh changed, and how many
  // are bluish (more blue than red; the scroll below is a warm paper).
  struct Box {
    const char* name;
    int x, y;
    int changed, bluish;   // at least
  };
  // The gem lit in its 80D0FF all over; the flag's blue stripe in its texture.
  const Box boxes[] = {{"gem", 430, 260, 600, 625}, {"flag", 590, 270, 400, 100}};
  for (const Box& b : boxes) {
    SCOPED_TRACE(b.name);
    int changed = 0, bluish = 0;
    for (int dy = -12; dy <= 12; ++dy)
      for (int dx = -12; dx <= 12; ++dx) {
        const uint32_t c = at(b.x + dx, b.y + dy);
        changed += c != test::rgbAt(without, 1024, 768, b.x + dx, b.y + dy);
        bluish += (c & 0xFF) > (c >> 16 & 0xFF);
      }
    EXPECT_GE(changed, b.changed);
    EXPECT_GE(bluish, b.bluish);
  }
  // Each at its size: the gem 80 points wide about 430, the flag 120 from 560
  // (at rest, its bones leave it as modelled).
  struct Edge {
    int x, y;
    bool inside;
  };
  for (const Edge& e : {Edge{455, 260, true}, Edge{480, 260, false}, Edge{670, 260, true}, Edge{695, 260, false}}) {
    SCOPED_TRACE(std::to_string(e.x));
    EXPECT_EQ(at(e.x, e.y) != test::rgbAt(without, 1024, 768, e.x, e.y), e.inside);
  }
}

TEST_F(MenuScreensData, TheDialogsFindTheirControlsInTheShippedLayouts) {
  auto* first = new cFirstUser(nullptr);
  ASSERT_EQ(below<Engine::cTextBox>(*first).size(), 1u);
  EXPECT_EQ(below<Engine::cTextBox>(*first)[0]->getMaxLength(), 360.0f);
  EXPECT_EQ(below<Engine::cTextBox>(*first)[0]->getPosition(), points.at("first_user.name"));
  expectButtonsAt(*first, {"first_user.ok"});
  Engine::cView::deleteLater(first);

  auto* credits = new cCredits(nullptr);
  expectButtonsAt(*credits, {"credits.return"});
  int meshes = 0, waving = 0;
  for (Engine::cPicture* picture : below<Engine::cPicture>(*credits)) {
    if (!picture->getMeshRecord()->mesh) continue;
    ++meshes;
    if (picture->getMeshRecord()->animation) ++waving;
  }
  EXPECT_EQ(meshes, 2);
  EXPECT_EQ(waving, 1);
  Engine::cView::deleteLater(credits);

  auto* menu = new cGameMenu(nullptr);
  menu->show();
  menu->enable();
  expectButtonsAt(*menu, {"game_menu.resume", "game_menu.options", "game_menu.restart", "game_menu.map",
                          "game_menu.main_menu"});
  Engine::cView::deleteLater(menu);

  auto* picker = new cSelectUser(nullptr);
  ASSERT_EQ(below<Engine::cTextBox>(*picker).size(), 1u);
  EXPECT_EQ(below<Engine::cTextBox>(*picker)[0]->getMaxLength(), 280.0f);
  EXPECT_EQ(below<Engine::cListBox>(*picker).size(), 1u);
  Engine::cView::deleteLater(picker);

  auto* wrapper = new cSelectProfileWrapper(false, true);
  ASSERT_NE(wrapper->getNameEdit(), nullptr);
  EXPECT_GE(wrapper->getNameEdit()->getMaxLength(), 100.0f);
  Engine::cView::deleteLater(wrapper);
}

TEST_F(MenuScreensData, TheLogoScreenShowsEachCardAtTheScreensSize) {
  boost::shared_ptr<cLogo> logo(new cLogo(), &Engine::cView::deferredDeleter);
  Engine::TextureFramePtr previous;
  for (int card = 0; card < 3; ++card) {
    SCOPED_TRACE(card);
    // The first frame shows the first card; each further one comes after 4 s.
    ui.frame(card == 0 ? 1 : 41);
    const std::vector<Engine::cPicture*> pictures = below<Engine::cPicture>(*logo);
    ASSERT_EQ(pictures.size(), 1u);
    ASSERT_TRUE(pictures[0]->getFrame(0));
    EXPECT_NE(pictures[0]->getFrame(0), previous);
    EXPECT_EQ(pictures[0]->getSize(), Engine::cVector2(1024.0f, 768.0f));
    EXPECT_EQ(pictures[0]->getPosition(), Engine::cVector2(512.0f, 384.0f));
    previous = pictures[0]->getFrame(0);
  }
}
