// The generated level map, its node effect and the end-of-game dialog
// (<build>/Data) read through the toolkit's loaders over the real texture
// frames: the map's form builds its main-menu button and the shelf (its board,
// captions and counts, dark, over the clouds) and nothing from the elements
// read as data; each
// element the map reads by name loads into the control that reads it, where the
// scripted runs click it; the pages number the levels; the end dialog lies over
// the map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/FromString.h"
#include "engine/core/String.h"
#include "engine/core/XmlNode.h"
#include "engine/platform/ResourceManager.h"
#include "engine/ui/AnimButton.h"
#include "engine/ui/ButtonPrototype.h"
#include "engine/ui/Fader.h"
#include "engine/ui/Form.h"
#include "engine/ui/MeltingText.h"
#include "engine/ui/MultiText.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Picture.h"
#include "engine/ui/PriceText.h"
#include "engine/ui/ProgressFloat.h"
#include "engine/ui/Text.h"
#include "engine/ui/Pyro.h"
#include "engine/ui/TextAnimButton.h"
#include "engine/ui/TextMoney.h"
#include "engine/ui/TextureAnimation.h"
#include "engine/ui/TextureFrameSource.h"
#include "engine/ui/View.h"
#include "support/GraphicsRig.h"
#include "support/ScopedDataHome.h"
#include "support/TempDir.h"
#include "tools/game/ShippedTree.h"

namespace {

// Pages 0 and 1 hold the levels; pages 2 to 5 must still be there, with empty node lists and no
// page button.
constexpr int kPages = 6;

// Copies the list into a vector so that callers can index it and ask its size. The node is
// dereferenced at once, so it must not be null.
std::vector<Engine::XmlNodePtr> children(const Engine::XmlNodePtr& node) {
  Engine::XmlNodeList list;
  node->getChildren(list);
  return std::vector<Engine::XmlNodePtr>(list.begin(), list.end());
}

// The result of getChild is ignored: found starts null and stays so when there is no such element.
// Callers either assert on the pointer or, as with MapButton2 and up, expect it to be null.
Engine::XmlNodePtr child(const Engine::XmlNodePtr& node, const std::wstring& name) {
  Engine::XmlNodePtr found;
  node->getChild(name.c_str(), found);
  return found;
}

// The attribute read as the loaders read it; fallback when it is absent.
template <class T>
T attribute(const Engine::XmlNodePtr& node, const std::wstring& name, T fallback) {
  // An absent attribute reads as empty text, so one that is present but empty takes the fallback
  // too. The fallback's type also picks the conversion: -1 reads an int, cVector2() a pair.
  const std::wstring& text = node->getAttribute(name);
  if (text.empty()) return fallback;
  T value = fallback;
  return Engine::fromString(value, text);
}

// Absent reads as 0 here, so a check for above zero or not zero catches a missing attribute as
// well as a bad value.
float number(const Engine::XmlNodePtr& node, const std::wstring& name) { return attribute(node, name, 0.0f); }

// The highest "deep" in the layout below node.
float deepest(const Engine::XmlNodePtr& node) {
  // An element without "deep" counts as 0. The recursion takes in the whole subtree, including the
  // elements that the form builds no control from.
  float top = number(node, L"deep");
  for (const Engine::XmlNodePtr& c : children(node)) top = std::max(top, deepest(c));
  return top;
}

// Loads the map's layout over a real graphics rig and makes the rig's textures the source of the
// controls' pictures. The framework builds a new fixture for each test, so texts or positions
// changed in one do not reach the next.
class MapData : public testing::Test {
protected:
  // The frame source is global state, so the one it replaces is kept and put back by the
  // destructor.
  MapData() { previousFrames = Engine::cFrameSource::install(&frames); }
  ~MapData() override {
    // Controls queued for deletion, such as the end dialog's panel, go while the fixture's frame
    // source is still installed and its members still exist; the members are destroyed only after
    // this body.
    Engine::cView::processDeferredDeletes();
    Engine::cFrameSource::install(previousFrames);
  }

  Engine::XmlNodePtr layout(const char* path) { return graphics.resources().getDocument(path, true); }
  // The controls of a node through the frames it names: present and sized.
  static void expectShown(const Engine::cControl& control, const std::string& what) {
    // The checks below do not stop the test, so one call can report several faults; the trace
    // names the control they belong to.
    SCOPED_TRACE(what);
    EXPECT_TRUE(control.getFrame()) << "no picture";
    EXPECT_GT(control.getSize().x, 0.0f);
    EXPECT_TRUE(control.getVisibleFlag());
  }

  // Members are built in this order and destroyed in reverse, so the data home is in place before
  // the rig and outlasts it.
  test::ScopedDataHome home;
  test::GraphicsRig graphics{test::shippedTreeFiles(true)};
  // Stands before root so that the source outlives the view the tests hang their controls on.
  Engine::cTextureFrameSource frames;
  Engine::cFrameSource* previousFrames = nullptr;
  Engine::cView root;
  // Read with at() in the tests: a name missing from the positions throws and fails the test,
  // where operator[] would quietly give a new entry.
  std::map<std::string, Engine::cVector2> points = test::shippedPositions();
  // Has to follow graphics, because layout() reads through the rig while the members are still
  // being initialised.
  Engine::XmlNodePtr map = layout("Map/Map.xml");
};

} // namespace

TEST_F(MapData, TheFormBuildsTheMainMenuButtonAndTheShelfAndNothingFromTheData) {
  Engine::cForm form(&root);
  form.loadXML(map);
  const struct {
    const wchar_t* tag;
    std::type_index type;
  } built[] = {
      {L"MainMenuButton", typeid(Engine::cTextAnimButton)}, {L"Shelf0", typeid(Engine::cPicture)},
      {L"Shelf1", typeid(Engine::cPicture)},
      {L"Flag", typeid(Engine::cTextureAnimation)},         {L"PageCaption", typeid(Engine::cText)},
      {L"PageNumber", typeid(Engine::cText)},               {L"LevelsCaption", typeid(Engine::cText)},
      {L"LevelsWon", typeid(Engine::cPriceText)},           {L"LevelsTrough", typeid(Engine::cPicture)},
      {L"LevelsBar", typeid(Engine::cProgressFloat)},       {L"Medals", typeid(Engine::cTextMoney)},
  };
  // Collects the controls the table accounts for, so that the walk over the form's children can
  // find what was built beyond them.
  std::set<Engine::cView*> tagged;
  for (const auto& b : built) {
    SCOPED_TRACE(Engine::toNarrow(b.tag));
    Engine::cView* view = form.findSubView(b.tag);
    ASSERT_NE(view, nullptr);
    // typeid on the dereferenced view gives its exact class, so a control of a derived class fails
    // here although a dynamic_cast would accept it.
    EXPECT_TRUE(std::type_index(typeid(*view)) == b.type) << typeid(*view).name();
    tagged.insert(view);
  }
  // The elements read by name (nodes, pages, buttons, clouds, fader) made no
  // control; the melting hint, which deletes itself, is the one left untagged.
  const Engine::cMeltingText* melting = nullptr;
  for (Engine::cView* view : form.getChildren()) {
    if (tagged.count(view) == 0) {
      // melting is null until the first untagged control is met. A melting text sets it, so a
      // second untagged control fails here; an untagged control of another class leaves it null
      // and fails the check after the cast.
      EXPECT_EQ(melting, nullptr) << "a second untagged control";
      melting = dynamic_cast<const Engine::cMeltingText*>(view);
      EXPECT_NE(melting, nullptr) << "an untagged control that is no melting text";
    }
    // The map's state binds the main-menu button; any other button would do nothing.
    if (dynamic_cast<Engine::cButtonPrototype*>(view) != nullptr) {
      EXPECT_EQ(view, form.findSubView(L"MainMenuButton")) << "a button that does nothing: " << typeid(*view).name();
    }
  }
  ASSERT_NE(melting, nullptr);
  EXPECT_GT(melting->getLifespan(), 0.0f);

  auto* menu = static_cast<Engine::cTextAnimButton*>(form.findSubView(L"MainMenuButton"));
  EXPECT_EQ(menu->getPosition(), points.at("map.main_menu"));
  EXPECT_TRUE(menu->getEnabledFlag());
  auto* money = static_cast<Engine::cTextMoney*>(form.findSubView(L"Medals"));
  ASSERT_NE(money->getCoin(), nullptr);
  EXPECT_TRUE(money->getCoin()->getFrame());
  EXPECT_EQ(static_cast<Engine::cTextureAnimation*>(form.findSubView(L"Flag"))->getTextures().size(), 3u);
  EXPECT_EQ(static_cast<Engine::cProgressFloat*>(form.findSubView(L"LevelsBar"))->getSide(),
            Engine::cProgressFloat::SIDE_RIGHT)
      << "the bar grows from its left end";
  // The counts are numbers the map writes, never looked up in the string table.
  for (const wchar_t* tag : {L"PageNumber", L"LevelsWon", L"Medals"}) {
    EXPECT_FALSE(static_cast<Engine::cText*>(form.findSubView(tag))->isLocalized()) << Engine::toNarrow(tag);
  }
  // These sit on the map's root element. The offsets need only be present, so the raw text is
  // checked: number() could not tell an absent offset from a zero one. EffectTime must also be
  // above zero.
  for (const char* key : {"EffectTime", "LeftXOffset", "RightXOffset"}) {
    EXPECT_FALSE(map->getAttribute(Engine::toWide(key)).empty()) << key;
  }
  EXPECT_GT(number(map, L"EffectTime"), 0.0f);
}

TEST_F(MapData, TheShelfsTextsStandOnItsBoardOverTheCloudsAndTheHintIsDark) {
  Engine::cForm form(&root);
  form.loadXML(map);
  // A higher "deep" is drawn on top. The test holds the order clouds, board, texts: the board must
  // beat the highest cloud, and the texts the highest piece of the board.
  float topCloud = 0.0f;
  for (const Engine::XmlNodePtr& cloud : children(child(map, L"Clouds"))) {
    topCloud = std::max(topCloud, number(cloud, L"deep"));
  }
  // The board is wider than the map's sheet: pieces side by side, left to right, with no gap.
  float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f, boardDeep = 0.0f;
  for (int i = 0; i < 2; ++i) {
    const auto* piece = static_cast<Engine::cControl*>(form.findSubView(L"Shelf" + std::to_wstring(i)));
    ASSERT_NE(piece, nullptr) << i;
    expectShown(*piece, "a piece of the shelf's board");
    EXPECT_GT(piece->getDeep(), topCloud) << "clouds pass under the board";
    const Engine::cVector2 at = piece->getPosition(), halfPiece = piece->getSize() * 0.5f;
    // The first piece sets the left, top and bottom edges that the second is measured against.
    if (i == 0) {
      left = at.x - halfPiece.x, top = at.y - halfPiece.y, bottom = at.y + halfPiece.y;
    } else {
      // right still holds the edge of the piece before, so it may be moved on only after this
      // check. The match is exact: after a piece ending at 512, one 512 wide must be centred at
      // 768.
      EXPECT_EQ(at.x - halfPiece.x, right) << "a gap in the board";
      EXPECT_EQ(at.y - halfPiece.y, top);
      EXPECT_EQ(at.y + halfPiece.y, bottom);
    }
    right = at.x + halfPiece.x;
    boardDeep = std::max(boardDeep, piece->getDeep());
  }
  // A third piece would lie outside the edges measured above, and the checks below would then use
  // too small a board.
  EXPECT_EQ(form.findSubView(L"Shelf2"), nullptr);
  // Centre and half size of the two pieces taken as one rectangle.
  const Engine::cVector2 centre((left + right) / 2, (top + bottom) / 2), half((right - left) / 2, (bottom - top) / 2);
  int texts = 0;
  for (Engine::cView* view : form.getChildren()) {
    // The cast also accepts classes derived from cText, which is how the price text and the medal
    // count come into the total of five.
    const auto* text = dynamic_cast<const Engine::cText*>(view);
    if (text == nullptr) continue;
    SCOPED_TRACE(Engine::toNarrow(text->getText()));
    // Light text would vanish on a white cloud; dark text reads on sky, cloud and board.
    const Engine::cColor colour = text->getColor();
    // Brightness as the eye weighs it, with weights that add up to 1. Full red gives 0.299 and
    // passes; full green gives 0.587 and fails, as does a grey of 0.5.
    EXPECT_LT(0.299f * colour.r + 0.587f * colour.g + 0.114f * colour.b, 0.4f) << "a light text";
    // The hint is held to the colour rule but does not stand on the board, so it is neither placed
    // nor counted.
    if (dynamic_cast<const Engine::cMeltingText*>(view) != nullptr) continue;
    ++texts;
    // Places the text's centre alone; whether its width fits the board is measured further down.
    const Engine::cVector2 at = text->getPosition() - centre;
    EXPECT_LT(std::abs(at.x), half.x);
    EXPECT_LT(std::abs(at.y), half.y);
    EXPECT_GT(text->getDeep(), boardDeep);
  }
  EXPECT_EQ(texts, 5) << "Page, its number, Levels won, its count, the medals";

  // Side by side with the widest counts of these levels, nothing touches:
  // captions, counts, the flag, the bar and the medal, all on the board.
  const int levels = child(layout("Game/Game.xml"), L"LevelsCount")->asInt();
  // With 8 levels this is "8 / 8", the count shown when all of them are won.
  const std::wstring most = std::to_wstring(levels) + L" / " + std::to_wstring(levels);
  // Horizontal extent alone: the shelf is one row, so its parts have to be clear of each other
  // from left to right.
  struct Box {
    std::string what;
    float left, right;
  };
  std::vector<Box> boxes;
  // Positions are centres, so a control reaches half its width to either side: at 100 and 40 wide
  // it spans 80 to 120.
  const auto picture = [&boxes](const std::string& what, const Engine::cControl& control) {
    const float x = control.getPosition().x, halfWidth = control.getSize().x / 2;
    boxes.push_back({what, x - halfWidth, x + halfWidth});
  };
  for (const wchar_t* tag : {L"PageCaption", L"PageNumber", L"LevelsCaption", L"LevelsWon", L"Medals"}) {
    auto* text = static_cast<Engine::cText*>(form.findSubView(tag));
    // The widest texts are set before the width is taken; measured as loaded, the row could pass
    // and still collide later in the game.
    if (std::wstring(tag) == L"PageNumber") text->setText(L"6 / 6");
    if (std::wstring(tag) == L"LevelsWon" || std::wstring(tag) == L"Medals") text->setText(most);
    const float width = text->getTextWidth();
    EXPECT_GT(width, 0.0f) << Engine::toNarrow(tag);
    boxes.push_back({Engine::toNarrow(tag), text->getPosition().x - width / 2, text->getPosition().x + width / 2});
  }
  picture("Flag", *static_cast<Engine::cControl*>(form.findSubView(L"Flag")));
  picture("LevelsTrough", *static_cast<Engine::cControl*>(form.findSubView(L"LevelsTrough")));
  // The coin is a control of its own, which the width of the Medals text does not cover.
  picture("the medal", *static_cast<Engine::cTextMoney*>(form.findSubView(L"Medals"))->getCoin());
  // Sorted by left edge, comparing neighbours is enough: if each box starts after the one before
  // it ends, no two boxes overlap.
  std::sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.left < b.left; });
  const float rim = 12.0f;
  EXPECT_GT(boxes.front().left, centre.x - half.x + rim) << boxes.front().what;
  // The last box has the greatest left edge. That it also reaches furthest right follows from the
  // neighbour checks below.
  EXPECT_LT(boxes.back().right, centre.x + half.x - rim) << boxes.back().what;
  for (size_t i = 1; i < boxes.size(); ++i) {
    // A box that ends at 100 needs the next to start at 106 or later.
    EXPECT_GE(boxes[i].left, boxes[i - 1].right + 6.0f) << boxes[i - 1].what << " touches " << boxes[i].what;
  }
}

TEST_F(MapData, PagesZeroAndOneHoldTheLevelsWhereTheScriptedRunsClickThem) {
  const Engine::XmlNodePtr game = layout("Game/Game.xml");
  const int levels = child(game, L"LevelsCount")->asInt();
  const Engine::XmlNodePtr nodeLayout = child(map, L"NodeButton");
  ASSERT_TRUE(nodeLayout);
  // Runs on across the pages, so the order of the records gives the level numbers: the first
  // record of page 1 is level 4, compared with "map.node4".
  int level = 0;
  for (int page = 0; page < kPages; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    const Engine::XmlNodePtr nodes = child(map, L"Nodes" + std::to_wstring(page));
    ASSERT_TRUE(nodes);
    for (const Engine::XmlNodePtr& record : children(nodes)) {
      // Each level node loads the shared node layout, then takes its record's place.
      Engine::cTextAnimButton node(&root);
      node.loadXML(nodeLayout);
      // Without this a record lacking "pos" would silently be read as the zero vector.
      ASSERT_FALSE(record->getAttribute(L"pos").empty());
      const Engine::cVector2 pos = attribute(record, L"pos", Engine::cVector2());
      node.setPosition(pos);
      EXPECT_EQ(pos, points.at("map.node" + std::to_string(level)));
      EXPECT_GT(number(record, L"deep"), 0.0f);
      expectShown(node, "node " + std::to_string(level));
      EXPECT_TRUE(node.getEnabledFlag());
      ++level;
    }
    // An empty page keeps its Nodes element, which the assertion above demands, but has no records
    // in it.
    EXPECT_EQ(children(nodes).size(), page < 2 ? size_t{4} : size_t{0});
  }
  // Ties the nodes to the configured count: two pages of four make 8, so changing LevelsCount
  // alone fails here.
  EXPECT_EQ(level, levels);
  // Each level node shows one of nine pictures, by its state.
  for (const wchar_t* key : {L"PictureGold", L"PictureSilver", L"PictureCompleted", L"PictureNew",
                             L"PictureSelected", L"PictureDisabled", L"PictureGoldSelected",
                             L"PictureSilverSelected", L"PictureCompletedSelected"}) {
    SCOPED_TRACE(Engine::toNarrow(key));
    const std::string name = Engine::toNarrow(nodeLayout->getAttribute(key));
    EXPECT_TRUE(frames.findFrame(name)) << name;
  }
}

TEST_F(MapData, EveryPageHasItsRangeAndBackground) {
  const Engine::XmlNodePtr maps = child(map, L"Maps");
  ASSERT_TRUE(maps);
  const std::vector<Engine::XmlNodePtr> rows = children(maps);
  // Fatal, because the loop below indexes rows up to kPages.
  ASSERT_EQ(rows.size(), static_cast<size_t>(kPages));
  // Both ends are inclusive, so 0 to 3 is four levels. A page without levels has its start one
  // past its end, 8 and 7, which makes the range empty.
  const struct {
    int start, end;
    const char* back;
  } expected[kPages] = {{0, 3, "Textures/bg/map0.png"},     {4, 7, "Textures/bg/map1.png"},
                        {8, 7, "Textures/bg/mapblank.png"}, {8, 7, "Textures/bg/mapblank.png"},
                        {8, 7, "Textures/bg/mapblank.png"}, {8, 7, "Textures/bg/mapblank.png"}};
  for (int page = 0; page < kPages; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    // The fallback is -1 because 0 is a real index: an absent StartIndex would otherwise pass on
    // page 0.
    EXPECT_EQ(attribute(rows[page], L"StartIndex", -1), expected[page].start);
    EXPECT_EQ(attribute(rows[page], L"EndIndex", -1), expected[page].end);
    const Engine::XmlNodePtr backLayout = child(rows[page], L"Back");
    ASSERT_TRUE(backLayout);
    EXPECT_EQ(Engine::toNarrow(backLayout->getAttribute(L"Picture")), expected[page].back);
    Engine::cPicture back(&root);
    back.loadXML(backLayout);
    EXPECT_TRUE(back.getFrame());
    // At 1024 by 768 and centred on 512, 384, the picture covers exactly 0, 0 to 1024, 768.
    EXPECT_EQ(back.getSize(), Engine::cVector2(1024.0f, 768.0f));
    EXPECT_EQ(back.getPosition(), Engine::cVector2(512.0f, 384.0f));
    // The map shows the current page's background itself.
    EXPECT_FALSE(back.getVisibleFlag());
  }
}

TEST_F(MapData, TheButtonsLoadTheirFramesWhereTheScriptedRunsClickThem) {
  const struct {
    const wchar_t* element;
    const char* point;
  } buttons[] = {{L"MapButton0", "map.page0"}, {L"MapButton1", "map.page1"}, {L"NextMap", "map.next"},
                 {L"PrevMap", "map.prev"}};
  for (const auto& b : buttons) {
    SCOPED_TRACE(Engine::toNarrow(b.element));
    const Engine::XmlNodePtr node = child(map, b.element);
    ASSERT_TRUE(node);
    Engine::cAnimButton button(&root);
    button.loadXML(node);
    EXPECT_EQ(button.getPosition(), points.at(b.point));
    EXPECT_EQ(button.getFrames().size(), 4u) << "normal, hover, pressed, disabled";
    EXPECT_TRUE(button.getEnabledFlag());
    expectShown(button, "button");
  }
  const Engine::XmlNodePtr page = child(map, L"MapButton0");
  // With equal scales the selected page's button would be the same size as the others.
  EXPECT_NE(number(page, L"SelectScale"), number(page, L"UnselectScale"));
  EXPECT_GT(number(page, L"UnselectScale"), 0.0f);
  EXPECT_GT(number(page, L"ScaleTime"), 0.0f);
  // The pages without levels, 2 to 5, must have no button to reach them by.
  for (int i = 2; i < kPages; ++i) EXPECT_FALSE(child(map, L"MapButton" + std::to_wstring(i))) << i;

  Engine::cTextAnimButton play(&root);
  play.loadXML(child(map, L"Play"));
  EXPECT_EQ(play.getPosition(), points.at("map.play"));
  expectShown(play, "Play");

  for (const wchar_t* question : {L"ContinueGameString", L"BeginGameString"}) {
    const Engine::XmlNodePtr node = child(map, question);
    ASSERT_TRUE(node) << Engine::toNarrow(question);
    // Shorter texts than this are no full question; an empty element fails here too.
    EXPECT_GT(node->asWString().size(), 10u) << Engine::toNarrow(question);
  }
  // The start question is also what a new player without any save is asked:
  // it may speak of a save only as a possibility.
  const std::wstring start = child(map, L"BeginGameString")->asWString();
  // The spaces make it match the word alone, not the letters inside a longer word.
  EXPECT_NE(start.find(L" if "), std::wstring::npos) << Engine::toNarrow(start);
}

TEST_F(MapData, CloudsOfEveryTypeDriftAndTheFaderWaitsHidden) {
  const Engine::XmlNodePtr clouds = child(map, L"Clouds");
  ASSERT_TRUE(clouds);
  // The Clouds element is itself loaded as a view, so its own flags are tested here, and the
  // prototypes below become its children.
  Engine::cView layer(&root);
  layer.loadXML(clouds);
  EXPECT_TRUE(layer.getVisibleFlag());
  EXPECT_TRUE(layer.getEnabledFlag()) << "a disabled layer never spawns";
  for (int type = 0; type < 3; ++type) {
    SCOPED_TRACE("type " + std::to_string(type));
    const std::wstring digit = std::to_wstring(type);
    const Engine::cVector2 period = attribute(clouds, L"Period" + digit, Engine::cVector2());
    EXPECT_GT(period.x, 0.0f) << "a type without a period spawns a cloud every frame";
    EXPECT_GE(period.y, period.x);
    // The fallback lies outside the valid range, so a missing interval fails the first check; a
    // zero fallback would pass both.
    const Engine::cVector2 heights = attribute(clouds, L"YInterval" + digit, Engine::cVector2(-1.0f, -1.0f));
    EXPECT_GE(heights.x, 0.0f);
    EXPECT_LT(heights.y, 768.0f);
    EXPECT_GT(number(clouds, L"MaxStartClouds" + digit), 0.0f);
  }
  std::set<int> types;
  for (const Engine::XmlNodePtr& prototype : children(clouds)) {
    Engine::cPicture cloud(&layer);
    cloud.loadXML(prototype);
    expectShown(cloud, Engine::toNarrow(prototype->getAttribute(L"Picture")));
    // Either sign will do, but a cloud with zero or no speed would stand still.
    EXPECT_NE(number(prototype, L"Speed"), 0.0f);
    // A prototype without a type adds -1 to the set and so breaks the comparison below.
    types.insert(attribute(prototype, L"type", -1));
  }
  // Several prototypes may share a type; what counts is that types 0, 1 and 2 each have one and
  // that no other type appears.
  EXPECT_EQ(types, (std::set<int>{0, 1, 2}));

  Engine::cFader fader(1.0f);
  fader.loadXML(child(map, L"FadeEffect"));
  EXPECT_TRUE(fader.getFrame());
  EXPECT_FALSE(fader.getVisibleFlag()) << "an opaque fader over the map until a fade shows it";
}

TEST_F(MapData, TheNodeEffectLoopsSparks) {
  Engine::cPyro effect(&root);
  effect.loadXML(layout("Effects/NewMapNodePyro.xml"));
  EXPECT_EQ(effect.getFileName(), "Effects/fx/spark.ptfx");
  // The name is just text from the layout; a non-null effect shows that the file behind it was
  // loaded.
  EXPECT_NE(effect.getEffect(), nullptr);
  EXPECT_TRUE(effect.isLoop());
  EXPECT_TRUE(effect.getEnabledFlag());
}

TEST_F(MapData, TheEndDialogLiesOverTheMap) {
  // Taken over the whole layout, not just the form's controls, because clouds, nodes and buttons
  // are read from it by name and the dialog has to cover them too.
  const float mapTop = deepest(map);
  ASSERT_GT(mapTop, 0.0f);
  const Engine::XmlNodePtr dialog = layout("UI/EndGameDlg.xml");
  // On the heap and without a parent, because it is handed to deleteLater at the end. The three
  // controls are created as its children before any layout is loaded.
  auto* panel = new Engine::cPanel(nullptr);
  auto* ok = new Engine::cTextAnimButton(panel);
  auto* text = new Engine::cMultiText(panel);
  auto* medal = new Engine::cPicture(panel);
  panel->loadXML(dialog);
  Engine::loadChildControl(ok, dialog, L"OkBtn", L"no OkBtn");
  Engine::loadChildControl(text, dialog, L"Text", L"no Text");
  Engine::loadChildControl(medal, dialog, L"Medal", L"no Medal");
  EXPECT_FALSE(medal->getFrames().empty()) << "the medallion's own stone, until the game sets the player's";
  EXPECT_EQ(ok->getPosition(), points.at("end_game.ok"));
  EXPECT_TRUE(ok->getEnabledFlag());
  EXPECT_EQ(text->getText(), L"You have won every level of Quillmoor. Well done!");
  EXPECT_FALSE(panel->getBackViews().empty());
  // Every control drawn by the dialog; a multi-line text draws its lines.
  ASSERT_FALSE(text->getLines().empty());
  // Walks all views below the panel with a stack of its own, children of children included; the
  // panel itself is not compared. The order of the visits does not matter.
  std::vector<const Engine::cView*> pending(panel->getChildren().begin(), panel->getChildren().end());
  while (!pending.empty()) {
    const Engine::cView* view = pending.back();
    pending.pop_back();
    pending.insert(pending.end(), view->getChildren().begin(), view->getChildren().end());
    // A view that is no control has no depth to compare, but its children are already on the stack
    // and still get checked.
    const auto* control = dynamic_cast<const Engine::cControl*>(view);
    if (control != nullptr && dynamic_cast<const Engine::cMultiText*>(view) == nullptr) {
      // Strictly above: a control at the same depth as the map's highest element fails.
      EXPECT_GT(control->getDeep(), mapTop) << typeid(*control).name();
    }
  }
  // Queued rather than deleted here; the fixture's destructor runs the queue.
  Engine::cView::deleteLater(panel);
}
