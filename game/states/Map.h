#pragma once
// cMap: the level-map screen. Six pages, each a background with a row of level
// nodes; a button per page, next and previous arrows, Play, a cloud layer and
// the node effect on the selected level. It opens levels by the player's
// progress, keeps the page and the selection in the profile, and fires its
// level-chosen signal when the player asks to play. The level model reads its
// page table and moves the selection on after a won level.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "engine/core/Singleton.h"
#include "engine/core/Vector2.h"
#include "engine/ui/Fader.h"
#include "engine/ui/Form.h"
#include "engine/ui/FrameSource.h"

namespace Engine {
class cPyro;
class cTextAnimButton;
} // namespace Engine
class cClouds;
class cLevelNodeButton;
class cMapArrowButton;
class cMapPageButton;

// One page of the level map: its first and last level index.
struct MapPageRecord {
  int StartIndex = 0;
  int EndIndex = 0;
};

// The six pages as the layout's "Maps" rows give them, read at each map build
// and at each won level (cMap::readPageTable); rows it lacks hold 0 and 0.
std::array<MapPageRecord, 6>& getMapPageTable();

// Where a level node sits on its page.
struct MapNodeRecord {
  Engine::cVector2 pos;
  float deep = 0.0f;
};

class cMap : public Engine::cForm, public Engine::cSingleton<cMap> {
public:
  static constexpr int PAGE_COUNT = 6;
  static constexpr const char* LAYOUT_FILE = "Map/Map.xml";
  static constexpr const char* NODE_EFFECT_FILE = "Effects/NewMapNodePyro.xml";
  static constexpr const char* MUSIC = "map_music";

  using LevelChosenSignal = boost::signals2::signal<void(unsigned)>;

  // Builds the screen from the layout, the node effect and the profile. Throws
  // "Object already exist." while another map lives, and a text naming the
  // element and the file for a layout the screen cannot use.
  explicit cMap(Engine::cView* parent = nullptr);
  ~cMap() override;

  static cMap* instance() { return getInstance(); }

  // The page slide, while the map is shown and not fading.
  void update() override;
  // The layout "Map/Map.xml" (its root).
  void loadXML(const Engine::XmlNodePtr& node) override;
  void onShown() override;
  void onHidden() override;
  // Asks for the map music (a playing one goes on).
  void onEnable() override;
  void onDisable() override;
  // The fader at rest and no view fading.
  virtual bool isIdle() const;

  // Stores level as the profile's "CurrentSelectedLevel" when it is below
  // LevelsCount and returns it; otherwise returns LevelsCount - 1.
  static int setCurrentSelectedLevel(int level);
  // The profile's page and selection as the map trusts them: a "CurrentMap"
  // outside 0 to 5 or on a page without levels (a profile of an older map)
  // reads as the selected level's page, "CurrentSelectedLevel" outside the
  // levels as 0.
  int getPage() const;
  static int getSelectedLevel();
  // Whether the current player's map opens level: one they have won, level 0,
  // the first of a page whose page before they have won whole, or one whose
  // level before they have won. Read from the layout's pages, so that it holds
  // before any map is built; false for a number without a node.
  static bool isLevelOpen(int level);
  // Whether the current player has a result on every level of the game.
  static bool isEveryLevelWon();
  // The page table filled anew from the layout's "Maps" rows, without a map:
  // a run started on the command line has built none before its first win.
  // Throws as the map's build does for a layout it cannot read.
  static void readPageTable();

  boost::signals2::connection connectLevelChosen(const LevelChosenSignal::slot_type& slot);

  void setPage(int page);
  void nextPage();
  void prevPage();
  bool isTransitioning() const { return transitioning_; }
  // Availability and counts, node pictures, the arrows and page buttons, then
  // the shelf.
  void refresh();
  void countCompleted();
  void updateNodePictures();
  // An arrow shows only towards a page that holds levels; it is open (enabled,
  // with its normal look) while that page is available.
  void updatePageButtons();
  bool isPageAvailable(int page) const;
  // The shelf's tagged controls, each optional: "PageNumber" (page shown / pages
  // with levels), "LevelsWon" (won / levels), "LevelsBar" (a bar over the
  // levels), "Medals" (gold medals / levels).
  void updateShelf();
  // Levels won, gold medals and levels of the whole map; pages with levels.
  int getWonCount() const;
  int getMedalCount() const;
  int getLevelCount() const;
  int getFilledPageCount() const;
  // What the player won on every level of the game: 0 gold on each, 1 at least
  // silver on each, 2 each won; -1 while a level is not won (or there is none).
  int getGameResult() const;

  void onNodeClicked(cLevelNodeButton* node);
  // Plays the selected level when it is open; a locked one is never started.
  void onPlay();
  void fadeOut();

  void showCurrentPageNodes();
  void hideCurrentPageNodes();
  bool isCurrentPageComplete() const;
  bool isVisibleAndEnabled() const { return isVisible() && isEnabled(); }
  // The control's loader on element, then its "Alpha" (default 1) as its index.
  static void loadControlWithAlpha(Engine::cControl* control, const Engine::XmlNodePtr& element);

  const Engine::TextureFramePtr& getGoldPicture() const { return pictures_[GOLD]; }
  const Engine::TextureFramePtr& getSilverPicture() const { return pictures_[SILVER]; }
  const Engine::TextureFramePtr& getCompletedPicture() const { return pictures_[COMPLETED]; }
  const Engine::TextureFramePtr& getNewPicture() const { return pictures_[NEW]; }
  const Engine::TextureFramePtr& getSelectedPicture() const { return pictures_[SELECTED]; }
  const Engine::TextureFramePtr& getDisabledPicture() const { return pictures_[DISABLED]; }
  // The look of the selected node once it is won: the result's own picture
  // with the selection's mark ("PictureGoldSelected", ...), else the result's
  // plain picture, so that a won level never hides its medal.
  const Engine::TextureFramePtr& getSelectedResultPicture(int result) const;
  // The node picture of a won level's result (gold, silver, completed); none
  // for any other result.
  const Engine::TextureFramePtr& getResultPicture(int result) const;
  Engine::cPyro* getNodeEffect() const { return nodeEffect_; }

  const std::wstring& getContinueQuestion() const { return continueQuestion_; }
  // The continue question for a save of level, and the start question for
  // level: each through the string table, with "{level}" the level counted
  // from 1 and "{page}" its map page counted from 1, each "?" where the level
  // has none. Play may start a level of a page the player is not looking at.
  std::wstring continueQuestionFor(int level) const;
  std::wstring startQuestionFor(int level) const;
  const std::wstring& getStartQuestion() const { return startQuestion_; }
  cMapArrowButton& getNextButton() const { return *next_; }
  cMapArrowButton& getPrevButton() const { return *prev_; }
  Engine::cTextAnimButton& getPlayButton() const { return *play_; }
  Engine::cPicture& getNodeLayer() const { return *nodeLayer_; }
  cMapPageButton& getPageButton(int page) const { return *pageButtons_[page]; }
  cClouds& getClouds() const { return *clouds_; }
  Engine::cFader& getFader() const { return *fader_; }
  const std::vector<cLevelNodeButton*>& getNodes(int page) const { return pages_[page].nodes; }
  Engine::cPicture* getBackground(int page) const { return pages_[page].background; }
  Engine::cVector2 getHomePosition(int page) const { return pages_[page].home; }
  int getCompletedCount(int page) const { return pages_[page].completedCount; }
  int getGoldCount(int page) const { return pages_[page].goldCount; }
  float getTimeLeft() const { return timeLeft_; }

private:
  enum {
    GOLD,
    SILVER,
    COMPLETED,
    NEW,
    SELECTED,
    DISABLED,
    SELECTED_GOLD,
    SELECTED_SILVER,
    SELECTED_COMPLETED,
    PICTURE_COUNT
  };

  struct MapPage {
    std::vector<MapNodeRecord> records;
    std::vector<cLevelNodeButton*> nodes;
    int completedCount = 0;
    int goldCount = 0;
    Engine::cPicture* background = nullptr;
    Engine::cVector2 home;
  };

  void readPages(const Engine::XmlNodePtr& node);
  // A selection on a locked level (an older build's profile) moves to the
  // last open level, and the page to its page.
  void settleSelection();
  void readNodePictures(const Engine::XmlNodePtr& nodeButton);
  void loadLevelResults();
  void startTransition(int from, int to);
  void endTransition();
  void setPageNodesVisible(int page, bool visible);
  int pageOfLevel(int level) const;
  // question translated, its level and page filled in.
  std::wstring questionFor(const std::wstring& question, int level) const;

  std::wstring continueQuestion_;
  std::wstring startQuestion_;
  LevelChosenSignal levelChosen_;
  // A root of its own, owned by the map alone and never a child of the map's
  // parent: the clouds show and hide with the map but take none of its fades.
  std::unique_ptr<Engine::cView> cloudRoot_;
  cClouds* clouds_;
  std::array<MapPage, PAGE_COUNT> pages_;
  std::unique_ptr<Engine::cFader> fader_;
  Engine::cFader::FadeRequest fadeRequest_;
  Engine::cPyro* nodeEffect_ = nullptr;
  std::array<Engine::TextureFramePtr, PICTURE_COUNT> pictures_;
  cMapArrowButton* next_ = nullptr;
  cMapArrowButton* prev_ = nullptr;
  Engine::cTextAnimButton* play_ = nullptr;
  Engine::cPicture* nodeLayer_ = nullptr;
  bool transitioning_ = false;
  int from_ = 0;
  int to_ = 0;
  float effectTime_ = 0.0f;
  float timeLeft_ = 0.0f;
  float leftX_ = 0.0f;
  float rightX_ = 0.0f;
  std::array<cMapPageButton*, PAGE_COUNT> pageButtons_{};
};
