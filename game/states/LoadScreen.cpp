// The level's load screen.
#include "game/states/LoadScreen.h"

#include <algorithm>

#include "engine/core/FileSystem.h"
#include "engine/core/String.h"
#include "engine/platform/ResourceManager.h"
#include "engine/ui/Control.h"
#include "engine/ui/ProgressFloat.h"
#include "game/model/Game.h"
#include "game/states/PlayState.h"

namespace {

// The bar's maximum as the first load screen of the run found it.
float& barMaximum() {
  // A negative value means not yet read; update() fills it in from the bar once and later load
  // screens scale against the same number.
  static float maximum = -1.0f;
  return maximum;
}

} // namespace

cLoadScreen::cLoadScreen(const std::string& logName, std::function<void()> onDone, unsigned perFrame)
    : Engine::cPanel(nullptr),
      logName_(logName),
      onDone_(std::move(onDone)),
      perFrame_(perFrame),
      progress_(new Engine::cProgressFloat(this)) {
  loadXML(Engine::requireDocument(LAYOUT_FILE, "cLoadScreen"));
  const Engine::cFileSystem* files = Engine::getFileSystem();
  if (files != nullptr && files->exists(logName_)) {
    log_ = Engine::requireDocument(logName_, "cLoadScreen");
    if (log_) total_ = log_->getChildCount();
  }
}

cLoadScreen::~cLoadScreen() = default;

void cLoadScreen::loadXML(const Engine::XmlNodePtr& node) {
  Engine::cPanel::loadXML(node);
  Engine::loadChildControl(progress_, node, L"Progress");
  progress_->hide();
}

void cLoadScreen::update() {
  if (waiting_) {
    // The counter rises before the test, so calls 1 to 4 return here and the fifth, with 5 <= 4
    // false, goes on to build the level.
    if (++frames_ <= IDLE_FRAMES) return;
    // The level is built before the first batch, because preload() asks the game which logged
    // paths the level uses.
    CPlayState::instance().buildLevel();
    waiting_ = false;
    progress_->show();
    return;
  }
  float& maximum = barMaximum();
  if (maximum < 0.0f) maximum = progress_->getMaxValue();
  // The cap keeps the last batch inside the log: 25 entries at 10 per frame end at 10, 20 and 25.
  const unsigned end = std::min(done_ + perFrame_, total_);
  preload(end);
  // An empty log shows no progress rather than dividing by nothing.
  progress_->setValue(total_ == 0 ? 0.0f : static_cast<float>(done_) * maximum / static_cast<float>(total_));
  // Moved on after the bar is set, so the bar shows what earlier batches finished: 0, 40 and 80
  // for those 25 entries and a maximum of 100.
  done_ = end;
  if (done_ >= total_) {
    if (onDone_) onDone_();
    hide();
    // Deletion is put off because update() is still running on this object.
    Engine::cView::deleteLater(this);
  }
}

void cLoadScreen::preload(unsigned end) {
  const Game* game = getGame();
  Engine::cResourceManager* resources = Engine::getResourceManager();
  if (!log_ || game == nullptr || resources == nullptr) return;
  for (unsigned index = done_; index < end; ++index) {
    Engine::XmlNodePtr entry;
    if (!log_->getChildAt(index, entry) || !entry) continue;
    const std::string path = Engine::toNarrow(entry->getAttribute(L"Path"));
    // The handle goes at once; the cache keeps the resource.
    if (game->isLevelResource(path)) resources->getByExtension(path);
  }
}
