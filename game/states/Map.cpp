// The level-map screen; see Map.h.
#include "game/states/Map.h"

#include <algorithm>
#include <cmath>

#include "engine/core/FloatMath.h"
#include "engine/core/FromString.h"
#include "engine/core/Profiles.h"
#include "engine/core/String.h"
#include "engine/core/StringTable.h"
#include "engine/core/TextUtils.h"
#include "engine/platform/DataFileRefusal.h"
#include "engine/platform/Logic.h"
#include "engine/platform/ResourceManager.h"
#include "engine/platform/Timer.h"
#include "engine/ui/AnimButton.h"
#include "engine/ui/ProgressFloat.h"
#include "engine/ui/Pyro.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAnimButton.h"
#include "game/model/GameConfig.h"
#include "game/scene/GameSounds.h"
#include "game/states/Clouds.h"
#include "game/states/CurrentMap.h"
#include "game/states/LevelNodeButton.h"
#include "game/states/MapArrowButton.h"
#include "game/states/MapPageButton.h"

namespace {

// Drives the level map: pages of level nodes, the slide between pages, and the choice of a level
// to play. The constructor reads the layout, marks the nodes from the profile's stored results,
// moves the selection to an open level and refreshes the screen. The selected level and current
// page live outside the map object, so the getters ask for them anew and setters must run before a
// refresh. Page changes store the new page, then startTransition() and update() slide the
// backgrounds and endTransition() refreshes. A chosen level leaves through the levelChosen_
// signal.
constexpr float kHalfPi = 1.5707963f;

// The map's layout is the game's data: a restart would meet it again.
Engine::cDataFileRefusal layoutError(const std::string& what) {
  return Engine::cDataFileRefusal(what + " in " + cMap::LAYOUT_FILE + ".");
}

Engine::XmlNodePtr required(const Engine::XmlNodePtr& node, const std::wstring& name) {
  Engine::XmlNodePtr child;
  // A missing element throws here, so callers can use the returned node without testing it.
  if (!node->getChild(name.c_str(), child)) {
    std::string narrow;
    Engine::toUtf8(name, narrow);
    throw layoutError(narrow + " is missing");
  }
  return child;
}

float requiredFloat(const Engine::XmlNodePtr& node, const wchar_t* name, const char* narrowName) {
  const std::wstring& text = node->getAttribute(name);
  // An attribute that is present but empty is treated like a missing one.
  if (text.empty()) throw layoutError(std::string(narrowName) + " is missing");
  float value = 0.0f;
  Engine::fromString(value, text);
  return value;
}

int levelsCount() { return getGameConfig().LevelsCount; }

// Every mark in text replaced by value.
void fillIn(std::wstring& text, const std::wstring& mark, const std::wstring& value) {
  // The search goes on behind the inserted value, so a value that contained the mark itself could
  // not make the loop run forever.
  for (size_t at = text.find(mark); at != std::wstring::npos; at = text.find(mark, at + value.size())) {
    text.replace(at, mark.size(), value);
  }
}

// "count / total" on a shelf text: numbers, never looked up in the string table.
void showCount(Engine::cForm& form, const wchar_t* tag, int count, int total) {
  auto* text = dynamic_cast<Engine::cText*>(form.findSubView(tag));
  // A layout may leave the text out or use another kind of control under this tag; the count is
  // then not shown.
  if (text == nullptr) return;
  text->setLocalized(false);
  text->setText(std::to_wstring(count) + L" / " + std::to_wstring(total));
}

} // namespace

std::array<MapPageRecord, 6>& getMapPageTable() {
  // One table for the whole program, so readPageTable() can fill it without a map object.
  static std::array<MapPageRecord, 6> table;
  return table;
}

namespace {

// The table from a layout's "Maps" element, every row of its last reading gone.
void fillPageTable(const Engine::XmlNodePtr& maps) {
  auto& table = getMapPageTable();
  table = {};
  // The table has room for PAGE_COUNT rows, so further rows in the layout are ignored; with fewer,
  // the rest keep their default values.
  const uint32_t rows = std::min<uint32_t>(maps->getChildCount(), cMap::PAGE_COUNT);
  for (uint32_t i = 0; i < rows; ++i) {
    Engine::XmlNodePtr row;
    if (!maps->getChildAt(i, row)) continue;
    Engine::fromString(table[i].StartIndex, row->getAttribute(L"StartIndex"));
    Engine::fromString(table[i].EndIndex, row->getAttribute(L"EndIndex"));
  }
}

} // namespace

cMap::cMap(Engine::cView* parent)
    : Engine::cForm(parent),
      cloudRoot_(new Engine::cView()),
      clouds_(new cClouds(cloudRoot_.get())),
      fader_(new Engine::cFader(1.0f)) {
  fadeRequest_.target = 1.0f;
  fadeRequest_.duration = 0.15f;
  cloudRoot_->show();
  cloudRoot_->enable();
  nodeLayer_ = new Engine::cPicture(this);
  nodeLayer_->setPosition(Engine::cVector2(-1.0f, -1.0f));
  // It only holds the buttons and has no picture: at the toolkit's default
  // size it would draw itself, a white point.
  nodeLayer_->setSize(Engine::cVector2(0.0f, 0.0f));
  nodeLayer_->enable();
  nodeLayer_->show();
  next_ = new cMapArrowButton(nodeLayer_);
  prev_ = new cMapArrowButton(nodeLayer_);
  play_ = new Engine::cTextAnimButton(nodeLayer_);
  for (int i = 0; i < PAGE_COUNT; ++i) pageButtons_[i] = new cMapPageButton(static_cast<unsigned>(i), this);
  loadXML(Engine::requireDocument(LAYOUT_FILE, "cMap"));
  nodeEffect_ = new Engine::cPyro(this);
  nodeEffect_->loadXML(Engine::requireDocument(NODE_EFFECT_FILE, "cMap"));
  // The order matters from here on: the nodes exist once the layout is loaded, the selection is
  // settled against the stored results, and the refresh draws both.
  loadLevelResults();
  settleSelection();
  refresh();
  if (cGameSounds* sounds = getGameSounds()) sounds->playMusic(MUSIC, false);
  next_->connectClick([this] { nextPage(); });
  prev_->connectClick([this] { prevPage(); });
  play_->connectClick([this] { onPlay(); });
}

cMap::~cMap() = default;

// --- the profile -------------------------------------------------------------

int cMap::setCurrentSelectedLevel(int level) {
  const int count = levelsCount();
  // A level past the end is answered with the last one and not stored: with 30 levels, asking for
  // 30 returns 29 and leaves the profile as it was.
  if (level >= count) return count - 1;
  Engine::cProfiles::setProp<int>(L"CurrentSelectedLevel", level);
  return level;
}

// The stored page counts while it is in range and has nodes; otherwise the page holding the
// selected level is used.
int cMap::getPage() const {
  const int page = getCurrentMap();
  if (page >= 0 && page < PAGE_COUNT && !pages_[page].nodes.empty()) return page;
  return pageOfLevel(getSelectedLevel());
}

// Adds up the page sizes until the level falls below the sum. With pages of 10 and 12 nodes, level
// 9 is on page 0 and level 10 on page 1, as 10 < 22. A level beyond the last node gives page 0.
int cMap::pageOfLevel(int level) const {
  int first = 0;
  for (int p = 0; p < PAGE_COUNT; ++p) {
    first += static_cast<int>(pages_[p].nodes.size());
    if (level < first) return p;
  }
  return 0;
}

std::wstring cMap::continueQuestionFor(int level) const { return questionFor(continueQuestion_, level); }

std::wstring cMap::startQuestionFor(int level) const { return questionFor(startQuestion_, level); }

std::wstring cMap::questionFor(const std::wstring& text, int level) const {
  std::wstring question = Engine::translated(text);
  // Two separate tests, because the game and the map may hold different numbers of levels. Both
  // marks count from one: with pages of 10 and 12 nodes, level 11 reads as level 12 on page 2.
  const bool known = level >= 0 && level < levelsCount();
  const bool onMap = level >= 0 && level < getLevelCount();
  fillIn(question, L"{level}", known ? std::to_wstring(level + 1) : L"?");
  fillIn(question, L"{page}", onMap ? std::to_wstring(pageOfLevel(level) + 1) : L"?");
  return question;
}

// A stored level outside the game's range is read as level 0.
int cMap::getSelectedLevel() {
  const int level = getCurrentSelectedLevel();
  return level >= 0 && level < levelsCount() ? level : 0;
}

// Works from the layout and the profile alone, so it can be asked without a map object. It applies
// the unlocking rule that countCompleted() applies to the nodes, and the two must be changed
// together.
bool cMap::isLevelOpen(int level) {
  if (level < 0 || level >= levelsCount()) return false;
  const auto won = [](int number) {
    // Starting at -1 makes a level without a stored result count as not won.
    int result = -1;
    Engine::cProfiles::tryGetProp<int>((L"Level" + std::to_wstring(number)).c_str(), result);
    return result >= 0;
  };
  const Engine::XmlNodePtr layout = Engine::requireDocument(LAYOUT_FILE, "cMap");
  int first = 0;
  int pageBefore = 0;
  for (int p = 0; p < PAGE_COUNT; ++p) {
    Engine::XmlNodePtr list;
    const int count = layout->getChild((L"Nodes" + std::to_wstring(p)).c_str(), list)
                          ? static_cast<int>(list->getChildCount()) : 0;
    if (level < first + count) {
      if (level == 0 || won(level)) return true;
      if (level > first) return won(level - 1);
      // The first level of a page needs the whole page before it: with pages of 10 and 12 nodes,
      // level 10 opens when levels 0 to 9 are won, and level 11 as soon as level 10 is.
      for (int i = pageBefore; i < first; ++i) {
        if (!won(i)) return false;
      }
      return true;
    }
    pageBefore = first;
    first += count;
  }
  return false;
}

// Goes by the game's level count, not by the map's nodes, and gives true when that count is 0.
bool cMap::isEveryLevelWon() {
  for (int i = 0; i < levelsCount(); ++i) {
    int result = -1;
    Engine::cProfiles::tryGetProp<int>((L"Level" + std::to_wstring(i)).c_str(), result);
    if (result < 0) return false;
  }
  return true;
}

void cMap::readPageTable() { fillPageTable(required(Engine::requireDocument(LAYOUT_FILE, "cMap"), L"Maps")); }

void cMap::settleSelection() {
  if (isLevelOpen(getSelectedLevel())) return;
  // Placeholder
  int open = getLevelCount() - 1;
  while (open > 0 && !isLevelOpen(open)) --open;
  // The clamp covers a map without levels, where the search starts at -1. The page is set as well,
  // so that the settled level is on the page shown.
  setCurrentSelectedLevel(std::max(open, 0));
  setCurrentMap(pageOfLevel(std::max(open, 0)));
}

// --- the layout --------------------------------------------------------------

void cMap::loadXML(const Engine::XmlNodePtr& node) {
  Engine::cForm::loadXML(node);
  effectTime_ = requiredFloat(node, L"EffectTime", "EffectTime");
  // The slide divides by it.
  if (!(effectTime_ > 0.0f)) throw layoutError("EffectTime is not above 0");
  leftX_ = requiredFloat(node, L"LeftXOffset", "LeftXOffset");
  rightX_ = requiredFloat(node, L"RightXOffset", "RightXOffset");
  // Searched after the form has loaded its part of the layout, since the button has to be among
  // its sub-views by then.
  if (findSubView(L"MainMenuButton") == nullptr) throw layoutError("The button MainMenuButton is missing");
  for (int i = 0; i < PAGE_COUNT; ++i) {
    Engine::loadChildControl(pageButtons_[i], node, L"MapButton" + std::to_wstring(i));
  }
  readPages(node);
  node->getWString(L"ContinueGameString", continueQuestion_);
  node->getWString(L"BeginGameString", startQuestion_);
  Engine::XmlNodePtr clouds;
  if (node->getChild(L"Clouds", clouds)) {
    clouds_->loadXML(clouds);
    clouds_->start();
  } else {
    clouds_->hide();
  }
  fader_->loadXML(required(node, L"FadeEffect"));
}

void cMap::readPages(const Engine::XmlNodePtr& node) {
  for (int i = 0; i < PAGE_COUNT; ++i) {
    const std::wstring name = L"Nodes" + std::to_wstring(i);
    const Engine::XmlNodePtr list = required(node, name);
    MapPage& page = pages_[i];
    page.records.assign(list->getChildCount(), MapNodeRecord());
    // The null entries give each page its size at once; the second loop below puts the real
    // buttons in.
    page.nodes.assign(list->getChildCount(), nullptr);
    for (uint32_t j = 0; j < list->getChildCount(); ++j) {
      Engine::XmlNodePtr element;
      list->getChildAt(j, element);
      Engine::fromString(page.records[j].pos, element->getAttribute(L"pos"));
      Engine::fromString(page.records[j].deep, element->getAttribute(L"deep"));
    }
    // Availability reads the last node of the page before: a gap has none.
    if (i > 0 && !page.records.empty() && pages_[i - 1].records.empty()) {
      throw layoutError("Nodes" + std::to_string(i - 1) + " is empty before Nodes" + std::to_string(i));
    }
  }
  Engine::loadChildControl(next_, node, L"NextMap");
  Engine::loadChildControl(prev_, node, L"PrevMap");
  Engine::loadChildControl(play_, node, L"Play");
  const Engine::XmlNodePtr nodeButton = required(node, L"NodeButton");
  readNodePictures(nodeButton);
  const Engine::XmlNodePtr maps = required(node, L"Maps");
  const uint32_t rows = std::min<uint32_t>(maps->getChildCount(), PAGE_COUNT);
  // A page without a row in "Maps" may not hold nodes: with four rows, pages 4 and 5 must be
  // empty.
  for (uint32_t i = rows; i < PAGE_COUNT; ++i) {
    if (!pages_[i].records.empty()) throw layoutError("Maps has no row for page " + std::to_string(i));
  }
  fillPageTable(maps);
  // Numbers the nodes across all pages, so with 10 nodes on page 0 the first node of page 1 is
  // level 10. loadLevelResults() counts in the same order to find each node's result.
  unsigned level = 0;
  for (uint32_t i = 0; i < PAGE_COUNT; ++i) {
    MapPage& page = pages_[i];
    page.background = new Engine::cPicture(this);
    Engine::XmlNodePtr row;
    if (i < rows && maps->getChildAt(i, row)) Engine::loadChildControl(page.background, row, L"Back");
    // The slide moves the picture, so its place from the layout is kept for endTransition() to
    // restore.
    page.home = page.background->getPosition();
    // The refresh shows the current page's background and nodes.
    page.background->hide();
    for (size_t j = 0; j < page.nodes.size(); ++j) {
      auto* button = new cLevelNodeButton(nodeLayer_, static_cast<unsigned>(j));
      page.nodes[j] = button;
      button->setLevelIndex(level++);
      button->loadXML(nodeButton);
      button->setPosition(page.records[j].pos);
      button->setDeep(page.records[j].deep);
      button->hide();
      button->connectClick([this, button] { onNodeClicked(button); });
    }
  }
}

void cMap::readNodePictures(const Engine::XmlNodePtr& nodeButton) {
  // The order must match the picture constants, because the lookups below add a result to GOLD or
  // SELECTED_GOLD: 0 gives gold, 1 silver and 2 completed.
  static const wchar_t* const names[PICTURE_COUNT] = {
      L"PictureGold",     L"PictureSilver",         L"PictureCompleted",        L"PictureNew",
      L"PictureSelected", L"PictureDisabled",       L"PictureGoldSelected",     L"PictureSilverSelected",
      L"PictureCompletedSelected"};
  Engine::cFrameSource* source = Engine::cFrameSource::get();
  for (int i = 0; i < PICTURE_COUNT; ++i) {
    std::string name;
    Engine::toUtf8(nodeButton->getAttribute(names[i]), name);
    // A missing name or frame source stores an empty frame, which the lookups can test for.
    pictures_[i] = source != nullptr && !name.empty() ? source->loadFrame(name) : Engine::TextureFramePtr();
  }
}

const Engine::TextureFramePtr& cMap::getSelectedResultPicture(int result) const {
  // The method returns a reference, so the empty answer needs an object that outlives the call.
  static const Engine::TextureFramePtr none;
  if (result < 0 || result > 2) return none;
  const Engine::TextureFramePtr& marked = pictures_[SELECTED_GOLD + result];
  // A layout without a selected variant falls back to the plain picture for the same result.
  return marked ? marked : pictures_[GOLD + result];
}

const Engine::TextureFramePtr& cMap::getResultPicture(int result) const {
  static const Engine::TextureFramePtr none;
  return result >= 0 && result <= 2 ? pictures_[GOLD + result] : none;
}

void cMap::loadControlWithAlpha(Engine::cControl* control, const Engine::XmlNodePtr& element) {
  control->loadXML(element);
  float alpha = 1.0f;
  Engine::fromString(alpha, element->getAttribute(L"Alpha"));
  // The value is kept as a whole number and its fraction is cut off, so 127.9 becomes 127; a
  // missing "Alpha" gives 1.
  control->setUserValue(static_cast<int32_t>(alpha));
}

void cMap::loadLevelResults() {
  unsigned level = 0;
  for (MapPage& page : pages_) {
    for (cLevelNodeButton* node : page.nodes) {
      int result = -1;
      const std::wstring key = L"Level" + std::to_wstring(level++);
      Engine::cProfiles::tryGetProp<int>(key.c_str(), result);
      if (result >= 0) {
        node->setCompleted(true);
        node->setResult(result);
      }
      // Even a won node starts unavailable; countCompleted() opens the nodes of a page when that
      // page is shown.
      node->setAvailable(false);
    }
  }
}

// --- the refresh -------------------------------------------------------------

void cMap::refresh() {
  // Comes first, because it decides which nodes are available, and both the pictures and the page
  // buttons depend on that.
  countCompleted();
  updateNodePictures();
  updatePageButtons();
  updateShelf();
}

// Shows the current page and opens its nodes: a won node, a node after a won one, and the first
// node once every node of the page before is won. It only switches nodes on, relying on
// loadLevelResults() having switched them off.
void cMap::countCompleted() {
  const int p = getPage();
  MapPage& page = pages_[p];
  page.background->show();
  page.completedCount = 0;
  page.goldCount = 0;
  for (size_t j = 0; j < page.nodes.size(); ++j) {
    cLevelNodeButton* node = page.nodes[j];
    node->show();
    if (node->isCompleted()) {
      ++page.completedCount;
      node->setAvailable(true);
      // Result 0 is gold.
      if (node->getResult() == 0) ++page.goldCount;
    } else if (j == 0) {
      // Page 0 has no page before it, so this stays true and the first level is open from the
      // start.
      bool previousComplete = true;
      if (p > 0) {
        for (const cLevelNodeButton* before : pages_[p - 1].nodes) previousComplete &= before->isCompleted();
      }
      if (previousComplete) node->setAvailable(true);
    } else if (page.nodes[j - 1]->isCompleted()) {
      node->setAvailable(true);
    }
  }
  // Both numbers cover the current page; the shelf's totals come from getWonCount() and
  // getMedalCount().
  Engine::cProfiles::setProp<int>(L"LevelCompleteCount", page.completedCount);
  Engine::cProfiles::setProp<int>(L"LevelGoldCompleteCount", page.goldCount);
}

void cMap::updateNodePictures() {
  for (cLevelNodeButton* node : pages_[getPage()].nodes) node->updatePicture(*this);
}

void cMap::updatePageButtons() {
  const int current = getPage();
  const auto holdsLevels = [this](int page) { return page >= 0 && page < PAGE_COUNT && !pages_[page].nodes.empty(); };
  // An arrow is shown when the neighbouring page has levels, and marked open by a separate test
  // below. The next arrow can therefore be visible yet locked.
  holdsLevels(current - 1) ? prev_->show() : prev_->hide();
  holdsLevels(current + 1) ? next_->show() : next_->hide();
  prev_->setPageOpen(current != 0);
  next_->setPageOpen(isPageAvailable(current + 1));
  for (int i = 0; i < PAGE_COUNT; ++i) {
    cMapPageButton* button = pageButtons_[i];
    holdsLevels(i) ? button->show() : button->hide();
    i == current ? button->select() : button->unselect();
    if (isPageAvailable(i)) {
      button->enable();
      button->setPageLocked(false);
    } else {
      button->disable();
      button->setPageLocked(true);
      // The state is applied again now that the lock flag has changed, since disable() ran before
      // it was set.
      button->applyState(button->getState());
    }
  }
}

bool cMap::isPageAvailable(int p) const {
  if (p < 0 || p >= PAGE_COUNT) return false;
  // A page without levels has nothing to open.
  if (pages_[p].nodes.empty()) return false;
  // One open or won node is enough. A page not shown yet may have neither, as its nodes are opened
  // when it is shown, so the test further down looks at the last node of the page before.
  for (const cLevelNodeButton* node : pages_[p].nodes) {
    if (node->isOpen() || node->isCompleted()) return true;
  }
  if (p == 0) return true;
  const auto& before = pages_[p - 1].nodes;
  return !before.empty() && before.back()->isCompleted();
}

void cMap::updateShelf() {
  const int levels = getLevelCount();
  const int won = getWonCount();
  showCount(*this, L"PageNumber", getPage() + 1, getFilledPageCount());
  showCount(*this, L"LevelsWon", won, levels);
  showCount(*this, L"Medals", getMedalCount(), levels);
  if (auto* bar = dynamic_cast<Engine::cProgressFloat*>(findSubView(L"LevelsBar"))) {
    // At least 1, so that the bar does not get an empty range when the map has no levels.
    bar->setMaxValue(static_cast<float>(std::max(levels, 1)));
    bar->setValue(static_cast<float>(won));
  }
}

int cMap::getLevelCount() const {
  int nodes = 0;
  for (const MapPage& page : pages_) nodes += static_cast<int>(page.nodes.size());
  // Nodes beyond the game's levels cannot be played.
  return std::min(nodes, std::max(levelsCount(), 0));
}

int cMap::getWonCount() const {
  int won = 0;
  for (const MapPage& page : pages_) {
    for (const cLevelNodeButton* node : page.nodes) {
      // Nodes past the game's last level are left out here as in getLevelCount(), which keeps the
      // won count from exceeding the total.
      won += node->isCompleted() && static_cast<int>(node->getLevelIndex()) < levelsCount() ? 1 : 0;
    }
  }
  return won;
}

int cMap::getMedalCount() const {
  int gold = 0;
  for (const MapPage& page : pages_) {
    for (const cLevelNodeButton* node : page.nodes) {
      gold += node->isCompleted() && node->getResult() == 0 && static_cast<int>(node->getLevelIndex()) < levelsCount()
                  ? 1
                  : 0;
    }
  }
  return gold;
}

// Gives the worst result over all playable levels, where a higher number is worse: all gold gives
// 0, and a single silver among them gives 1. One level not won, or no level at all, gives -1.
int cMap::getGameResult() const {
  int worst = -1;
  for (const MapPage& page : pages_) {
    for (const cLevelNodeButton* node : page.nodes) {
      if (static_cast<int>(node->getLevelIndex()) >= levelsCount()) continue;
      if (!node->isCompleted()) return -1;
      // A result the game never writes counts as a plain win.
      const int result = node->getResult() == 0 || node->getResult() == 1 ? node->getResult() : 2;
      worst = std::max(worst, result);
    }
  }
  return worst;
}

int cMap::getFilledPageCount() const {
  int filled = 0;
  for (const MapPage& page : pages_) filled += page.nodes.empty() ? 0 : 1;
  return filled;
}

// --- pages -------------------------------------------------------------------

void cMap::setPageNodesVisible(int page, bool visible) {
  for (cLevelNodeButton* node : pages_[page].nodes) visible ? node->show() : node->hide();
}

void cMap::showCurrentPageNodes() { setPageNodesVisible(getPage(), true); }

void cMap::hideCurrentPageNodes() { setPageNodesVisible(getPage(), false); }

bool cMap::isCurrentPageComplete() const {
  const MapPage& page = pages_[getPage()];
  // The count dates from the last countCompleted() for this page, so a refresh has to come before
  // this question when results change.
  return page.completedCount == static_cast<int>(page.nodes.size());
}

void cMap::nextPage() {
  // Must run before the page is stored, because afterwards getPage() answers the new page and the
  // old nodes would stay on screen.
  hideCurrentPageNodes();
  const int page = getPage() + 1;
  setCurrentMap(page);
  updatePageButtons();
  startTransition(page - 1, page);
}

void cMap::prevPage() {
  hideCurrentPageNodes();
  const int page = getPage() - 1;
  setCurrentMap(page);
  updatePageButtons();
  startTransition(page + 1, page);
}

void cMap::setPage(int page) {
  for (int i = 0; i < PAGE_COUNT; ++i) {
    // Done before the early return, so the other buttons lose their selection even when the
    // current page is picked again.
    if (i != page) pageButtons_[i]->unselect();
  }
  const int old = getPage();
  if (old == page) return;
  hideCurrentPageNodes();
  setCurrentMap(page);
  updatePageButtons();
  startTransition(old, page);
}

void cMap::startTransition(int from, int to) {
  transitioning_ = true;
  from_ = from;
  to_ = to;
  timeLeft_ = effectTime_;
  // The level nodes, both arrows and Play are children of this layer, so it is switched off for
  // the length of the slide.
  nodeLayer_->disable();
  // The new page is already stored, so this hides the nodes of the page sliding in; the callers
  // have hidden those of the old page.
  hideCurrentPageNodes();
  pages_[from].background->show();
  pages_[to].background->show();
}

void cMap::endTransition() {
  transitioning_ = false;
  nodeLayer_->enable();
  // The refresh shows the new page's nodes and sets their availability, which the slide had left
  // waiting.
  refresh();
  pages_[from_].background->hide();
  // The last drawn step usually stops just short of the end, so the exact place is set here.
  pages_[to_].background->setPosition(pages_[to_].home);
}

void cMap::update() {
  // While the map is hidden or fading, the slide's clock stands still too.
  if (!isVisible() || getFadeMode() != FADE_NONE) return;
  Engine::cForm::update();
  if (!transitioning_) return;
  timeLeft_ -= Engine::scaledFrameTime();
  if (timeLeft_ < 0.0f) {
    endTransition();
    return;
  }
  const float progress = 1.0f - timeLeft_ / effectTime_;
  // The sine makes the slide start fast and settle gently: at half the time, progress 0.5 gives
  // about 0.71, so the pictures have covered 71 percent of the way.
  const float s = Engine::sin(progress * kHalfPi);
  const bool forward = from_ < to_;
  const Engine::cVector2 home = pages_[from_].home;
  // Going forward, the old page leaves towards leftX_ and the new one enters from rightX_; going
  // back, the sides swap. The height stays that of each picture's home.
  const Engine::cVector2 away(forward ? leftX_ : rightX_, home.y);
  pages_[from_].background->setPosition(home + (away - home) * s);
  const Engine::cVector2 arrivalHome = pages_[to_].home;
  const Engine::cVector2 arrival(forward ? rightX_ : leftX_, arrivalHome.y);
  pages_[to_].background->setPosition(arrival + (arrivalHome - arrival) * s);
}

// --- shown, enabled ----------------------------------------------------------

void cMap::onShown() {
  updateNodePictures();
  // The clouds hang under a root view of their own, outside the map's tree, so they are shown and
  // hidden by hand.
  clouds_->show();
  Engine::cForm::onShown();
}

void cMap::onHidden() {
  clouds_->hide();
  Engine::cForm::onHidden();
}

void cMap::onEnable() {
  Engine::cForm::onEnable();
  if (cGameSounds* sounds = getGameSounds()) sounds->playMusic(MUSIC, false);
}

void cMap::onDisable() { Engine::cForm::onDisable(); }

// Idle needs both the map's own fader finished and no view left in the shared fading set.
bool cMap::isIdle() const { return fader_->isDone() && Engine::getFadingSet().empty(); }

void cMap::fadeOut() {
  fader_->fadeTo(fadeRequest_);
  // Disabled as soon as the fade starts, so the map takes no more input during it.
  disable();
}

// --- choosing a level --------------------------------------------------------

boost::signals2::connection cMap::connectLevelChosen(const LevelChosenSignal::slot_type& slot) {
  return levelChosen_.connect(slot);
}

// The first click on a node selects it and the second starts it. With level 4 selected, a click on
// level 6 stores 6 and redraws; another click on it sends 6 through the signal.
void cMap::onNodeClicked(cLevelNodeButton* node) {
  if (static_cast<int>(node->getLevelIndex()) != getSelectedLevel()) {
    setCurrentSelectedLevel(static_cast<int>(node->getLevelIndex()));
    refresh();
    return;
  }
  levelChosen_(static_cast<unsigned>(getSelectedLevel()));
}

void cMap::onPlay() {
  const int level = getSelectedLevel();
  // Play acts on the stored selection and not on a clicked node, so whether the level is open is
  // tested here; if it is not, nothing happens.
  if (isLevelOpen(level)) levelChosen_(static_cast<unsigned>(level));
}
