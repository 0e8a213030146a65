// The level map's information popup; see LevelInfoPopup.h.
#include "game/states/LevelInfoPopup.h"

#include <string>

#include "engine/core/FloatMath.h"
#include "engine/core/FromString.h"
#include "engine/core/String.h"
#include "engine/platform/Graphics.h"
#include "engine/platform/Timer.h"
#include "engine/ui/Picture.h"
#include "engine/ui/Text.h"

namespace {

// A copy of a line's parts; the panel and icon get their parent when adopted.
LevelInfoLine copyLine(const LevelInfoLine& line) {
  LevelInfoLine copy;
  copy.panel = new Engine::cPicture(*line.panel);
  copy.icon = new Engine::cPicture(*line.icon);
  copy.name = new Engine::cText(*line.name);
  // Name and tick hang under the new icon, not the source's. setLineCount and dropLine delete only
  // the panel and the icon, so these two depend on their parent for their end.
  copy.name->setParent(copy.icon);
  copy.tick = new Engine::cPicture(*line.tick);
  copy.tick->setParent(copy.icon);
  return copy;
}

LevelInfoLine newLine() {
  LevelInfoLine line;
  line.panel = new Engine::cPicture();
  line.icon = new Engine::cPicture();
  line.name = new Engine::cText(line.icon);
  line.tick = new Engine::cPicture(line.icon);
  return line;
}

// A line never placed under a panel has no parent and is deleted here.
void dropLine(const LevelInfoLine& line) {
  for (Engine::cView* part : {static_cast<Engine::cView*>(line.panel), static_cast<Engine::cView*>(line.icon)}) {
    if (part->getParent() == nullptr) delete part;
  }
}

} // namespace

// Members are initialised in the order the class declares them, so panel_ must stay declared above
// the four texts that take it as their parent.
cLevelInfoPopup::cLevelInfoPopup(Engine::cView* parent)
    : Engine::cView(parent),
      arrow_(new Engine::cPicture(this)),
      panel_(new Engine::cPicture(this)),
      levelName_(new Engine::cText(panel_)),
      bestTimeCaption_(new Engine::cText(panel_)),
      bestTimeValue_(new Engine::cText(panel_)),
      bestNameValue_(new Engine::cText(panel_)) {}

cLevelInfoPopup::cLevelInfoPopup(const cLevelInfoPopup& other)
    : Engine::cView(other),
      offset_(other.offset_),
      anchor_(other.anchor_),
      alpha_(other.alpha_),
      fadeSpeed_(other.fadeSpeed_),
      showDelay_(other.showDelay_),
      delayLeft_(other.delayLeft_),
      arrow_(new Engine::cPicture(*other.arrow_)),
      panel_(new Engine::cPicture(*other.panel_)),
      levelName_(new Engine::cText(*other.levelName_)),
      bestTimeCaption_(new Engine::cText(*other.bestTimeCaption_)),
      bestTimeValue_(new Engine::cText(*other.bestTimeValue_)),
      bestNameValue_(new Engine::cText(*other.bestNameValue_)) {
  arrow_->setParent(this);
  panel_->setParent(this);
  for (Engine::cText* text : {levelName_, bestTimeCaption_, bestTimeValue_, bestNameValue_}) text->setParent(panel_);
  for (const LevelInfoLine& line : other.lines_) lines_.push_back(copyLine(line));
  adoptLines();
}

// Assigns into the parts this popup already has instead of replacing them, so references handed
// out by the part getters stay valid.
cLevelInfoPopup& cLevelInfoPopup::operator=(const cLevelInfoPopup& other) {
  if (this == &other) return *this;
  offset_ = other.offset_;
  anchor_ = other.anchor_;
  alpha_ = other.alpha_;
  fadeSpeed_ = other.fadeSpeed_;
  showDelay_ = other.showDelay_;
  delayLeft_ = other.delayLeft_;
  *arrow_ = *other.arrow_;
  *panel_ = *other.panel_;
  *levelName_ = *other.levelName_;
  *bestTimeCaption_ = *other.bestTimeCaption_;
  *bestTimeValue_ = *other.bestTimeValue_;
  *bestNameValue_ = *other.bestNameValue_;
  // Both lists must have the same length before the loop, which uses one index for the two of
  // them.
  setLineCount(other.lines_.size());
  for (size_t i = 0; i < lines_.size(); ++i) {
    *lines_[i].panel = *other.lines_[i].panel;
    *lines_[i].icon = *other.lines_[i].icon;
    *lines_[i].name = *other.lines_[i].name;
    *lines_[i].tick = *other.lines_[i].tick;
  }
  return *this;
}

cLevelInfoPopup::~cLevelInfoPopup() {
  for (const LevelInfoLine& line : lines_) dropLine(line);
}

void cLevelInfoPopup::setLineCount(size_t count) {
  // Shrinks from the back, so the lines that remain keep their place and content: going from 5 to
  // 3 drops indices 4 and 3.
  while (lines_.size() > count) {
    delete lines_.back().panel;
    delete lines_.back().icon;
    lines_.pop_back();
  }
  while (lines_.size() < count) lines_.push_back(newLine());
  adoptLines();
}

void cLevelInfoPopup::adoptLines() {
  for (const LevelInfoLine& line : lines_) {
    // Parts already under the panel are passed over, so this can run on the whole list after each
    // resize.
    if (line.panel->getParent() != panel_) line.panel->setParent(panel_);
    if (line.icon->getParent() != panel_) line.icon->setParent(panel_);
  }
}

void cLevelInfoPopup::loadXML(const Engine::XmlNodePtr& node) {
  Engine::fromString(showDelay_, node->getAttribute(L"ShowDelayTime"));
  Engine::loadChildControl(arrow_, node, L"Arrow");
  const Engine::XmlNodePtr panel = Engine::getRequiredChild(node, L"Panel", L"The popup has no Panel.");
  panel_->loadXML(panel);
  Engine::fromString(offset_, panel->getAttribute(L"Offset"));
  Engine::loadChildControl(levelName_, node, L"LevelNameText");
  Engine::loadChildControl(bestTimeCaption_, node, L"BestTimeText");
  Engine::loadChildControl(bestTimeValue_, node, L"BestTimeValText");
  Engine::loadChildControl(bestNameValue_, node, L"BestNameValText");
  const Engine::XmlNodePtr lines = Engine::getRequiredChild(node, L"Lines", L"The popup has no Lines.");
  // The list's present length sets the limit, so setLineCount has to come before loading. With 3
  // lines and 5 children the last two children are ignored; with 5 lines and 3 children the last
  // two lines are left as they were.
  for (uint32_t i = 0; i < lines_.size(); ++i) {
    Engine::XmlNodePtr element;
    if (!lines->getChildAt(i, element)) continue;
    const LevelInfoLine& line = lines_[i];
    Engine::loadChildControl(line.panel, element, L"Panel");
    Engine::loadChildControl(line.icon, element, L"Icon");
    Engine::loadChildControl(line.name, element, L"NameText");
    Engine::loadChildControl(line.tick, element, L"TickPicture");
    line.icon->show();
  }
  // Comes after the parts are loaded, so that a fade in starts from 0 for them too, whatever their
  // layout set.
  setAlpha(0.0f);
  hide();
}

void cLevelInfoPopup::setAlpha(float alpha) {
  alpha_ = alpha;
  arrow_->setAlpha(alpha);
  panel_->setAlpha(alpha);
  // Each part is given the value directly. Lines added later by setLineCount get it only at the
  // next setAlpha. The range is not checked here; update keeps its own values within 0 to 1.
  for (Engine::cText* text : {levelName_, bestTimeCaption_, bestTimeValue_, bestNameValue_}) text->setAlpha(alpha);
  for (const LevelInfoLine& line : lines_) {
    line.panel->setAlpha(alpha);
    line.icon->setAlpha(alpha);
    line.name->setAlpha(alpha);
    line.tick->setAlpha(alpha);
  }
}

void cLevelInfoPopup::setAnchor(const Engine::cVector2& anchor) {
  anchor_ = anchor;
  // The placing reads the sizes of panel and arrow, so the layout should be loaded first; after a
  // change of size, place has to run again.
  place();
}

void cLevelInfoPopup::place() {
  const Engine::cVector2 screen = Engine::screenSize();
  const Engine::cVector2 size = panel_->getSize();
  // Example: on an 800 by 600 screen with anchor (600, 100), panel 200 by 100 and offset (10, 20),
  // left is true and above is false. The panel goes to x = 600 - 100 - 10 = 490 and y = 100 + 50 +
  // 20 = 170. An anchor exactly in the middle counts as neither, so the panel goes right and
  // below.
  const bool left = anchor_.x > screen.x / 2;
  const bool above = anchor_.y > screen.y / 2;
  const float x = left ? anchor_.x - size.x / 2 - offset_.x : anchor_.x + size.x / 2 + offset_.x;
  const float y = above ? anchor_.y - size.y / 2 - offset_.y : anchor_.y + size.y / 2 + offset_.y;
  for (Engine::cPicture* part : {panel_, arrow_}) {
    part->setInverceX(left);
    part->setInverceY(above);
  }
  panel_->setPosition(Engine::cVector2(x, y));
  const Engine::cVector2 half = arrow_->getSize() * 0.5f;
  // Half the arrow's size is added towards the panel on each axis, so a corner of the arrow meets
  // the anchor. In the example above a 40 by 20 arrow goes to (580, 110).
  arrow_->setPosition(Engine::cVector2(anchor_.x + half.x * Engine::sign(x - anchor_.x), anchor_.y + half.y * Engine::sign(y - anchor_.y)));
}

void cLevelInfoPopup::update() {
  const Engine::cTimer* timer = Engine::cTimer::getInstance();
  // Without a timer no time passes, and both delay and fade stand still.
  const float dt = timer != nullptr ? timer->getDelta() : 0.0f;
  arrow_->addAnimTime(dt);
  // The frame that uses up the delay still returns here, and time beyond it is not carried over:
  // with 0.1 left and a frame of 0.2 the fade begins on the next frame. The base view's update is
  // skipped while waiting.
  if (delayLeft_ > 0.0f) {
    delayLeft_ -= dt;
    return;
  }
  if (fadeSpeed_ != 0.0f) {
    // With speed 1 and frames of 0.1 s each step adds 0.33, so alpha runs 0.33, 0.66, 0.99 and is
    // then held at 1, about 0.3 s in all.
    float a = alpha_ + fadeSpeed_ * dt * FADE_RATE;
    // Only a value below 0 ends the fade out and hides the popup; landing exactly on 0 takes one
    // more step. Either end sets the speed to 0, so the next fade needs setFadeSpeed again.
    if (a < 0.0f) {
      a = 0.0f;
      fadeSpeed_ = 0.0f;
      hide();
    } else if (a >= 1.0f) {
      a = 1.0f;
      fadeSpeed_ = 0.0f;
    }
    setAlpha(a);
  }
  Engine::cView::update();
}
