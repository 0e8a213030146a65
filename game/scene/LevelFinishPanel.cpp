// The won level's closing dialog.
#include "game/scene/LevelFinishPanel.h"

#include "engine/core/FromString.h"
#include "engine/core/String.h"
#include "engine/platform/DataFileRefusal.h"
#include "engine/platform/ResourceManager.h"
#include "engine/ui/ButtonPrototype.h"
#include "engine/ui/Text.h"
#include "game/scene/GameSounds.h"
#include "game/scene/PathPyro.h"
#include "game/scene/StatusPanel.h"

namespace {

// Fills the dialog from its layout and opens it with a prize that fits the medal. The
// constructor's loadXML looks up the four required controls and reads the prize entries; only then
// can the OK button be wired. Each show takes the medal from the status panel into medal_, and the
// fanfare and showPrizes both choose by that value, so showPrizes called alone repeats the medal
// of the last show. The line about an unrecorded result is settled last, from the played level.
template <class T>
T* requiredControl(const Engine::cForm& form, const wchar_t* tag) {
  // The cast gives null both for an absent tag and for a view of another type, so either is
  // refused here and the pointers loadXML keeps are not null once it returns.
  T* control = dynamic_cast<T*>(form.findSubView(tag));
  if (control == nullptr) {
    throw Engine::cDataFileRefusal(std::string(cLevelFinishPanel::LAYOUT_FILE) + ": the control " +
                                   Engine::toNarrow(tag) + " is missing");
  }
  return control;
}

} // namespace

cLevelFinishPanel::cLevelFinishPanel(Engine::cView* parent) : Engine::cForm(parent) {
  loadXML(Engine::requireDocument(LAYOUT_FILE, "cLevelFinishPanel"));
  okButton_->connectClicked([this](Engine::cView* clicked) { onOk(clicked); });
}

cLevelFinishPanel::~cLevelFinishPanel() = default;

void cLevelFinishPanel::loadXML(const Engine::XmlNodePtr& node) {
  Engine::cForm::loadXML(node);
  okButton_ = requiredControl<Engine::cButtonPrototype>(*this, L"OkButton");
  prizeProto_ = requiredControl<Engine::cControl>(*this, L"PrizeProto");
  prizeText_ = requiredControl<Engine::cText>(*this, L"PrizeText");
  notKeptText_ = requiredControl<Engine::cText>(*this, L"NotKeptText");
  Engine::XmlNodePtr prizes;
  // The prizes are optional: without them the pictures, colours and names stay as constructed.
  if (!node->getChild(L"Prizes", prizes) || !prizes) return;
  for (uint32_t i = 0; i < static_cast<uint32_t>(PRIZE_COUNT) && i < prizes->getChildCount(); ++i) {
    Engine::XmlNodePtr entry;
    // A child that cannot be read leaves its own slot alone, and i still moves on, so the later
    // medals keep their places.
    if (!prizes->getChildAt(i, entry) || !entry) continue;
    prizePictures_[i].loadXML(entry);
    Engine::fromString(prizeColors_[i], entry->getAttribute(L"Color"));
    Engine::fromString(prizeNames_[i], entry->getAttribute(L"Name"));
  }
}

void cLevelFinishPanel::show() {
  Engine::cView::show();
  enable();
  prizeProto_->hide();
  prizeText_->hide();
  cStatusPanel* panel = getStatusPanel();
  // Without a status panel the medal is -1, which gets the simple fanfare and the third prize.
  medal_ = panel != nullptr ? panel->getMedal() : -1;
  if (cGameSounds* sounds = getGameSounds()) {
    sounds->play(medal_ == 0 ? "gold_fanfars" : medal_ == 1 ? "silver_fanfars" : "simple_fanfars");
  }
  showPrizes();
  showNotKept(cPlayedLevel::instance().get());
}

void cLevelFinishPanel::showPrizes() {
  // A medal not evaluated yet (-1) counts as no medal, as its fanfare does.
  const int slot = medal_ == 0 || medal_ == 1 ? medal_ : 2;
  prizeProto_->setSingleFrame(prizePictures_[slot].getFrame(0));
  prizeProto_->invalidate();
  prizeProto_->show();
  prizeText_->setColor(prizeColors_[slot]);
  prizeText_->setText(prizeNames_[slot]);
  prizeText_->show();
  prizeText_->enable();
  // Slot 2 is the prize without a medal and gets no bonus effects.
  if (slot == 2) return;
  for (const char* layout : {"Effects/BonusEffect.xml", "Effects/BonusEffectGold.xml"}) {
    // The panel is the effects' parent and no pointer is kept: each deletes itself after its path
    // and wait. The zero start leaves the layout's points unshifted.
    auto* effect = new cPathPyro(this, Engine::cVector2(0.0f, 0.0f), layout);
    effect->setDeep(prizeProto_->getDeep() + 1.0f);
  }
}

void cLevelFinishPanel::onOk(Engine::cView*) { hide(); }

const wchar_t* cLevelFinishPanel::notKeptKey(cPlayedLevel::Unrecorded why) {
  using Unrecorded = cPlayedLevel::Unrecorded;
  switch (why) {
    case Unrecorded::None:
      return nullptr;
    case Unrecorded::NoPlayer:
      return L"Result not kept: no player";
    case Unrecorded::SavedGame:
      return L"Result not kept: saved game";
    case Unrecorded::Locked:
      return L"Result not kept: level locked";
    case Unrecorded::NotOnMap:
      return L"Result not kept: not a map level";
    case Unrecorded::NotFound:
      return L"Result not kept: level not found";
    case Unrecorded::OutsideData:
      return L"Result not kept: level outside data";
  }
  // Reached only by a value outside the listed reasons; showNotKept then hides the line as for a
  // recorded level.
  return nullptr;
}

void cLevelFinishPanel::showNotKept(const cPlayedLevel::Level& played) {
  const wchar_t* key = played.recorded ? nullptr : notKeptKey(played.why);
  if (key == nullptr) {
    // Clears the text as well as hiding it, so that a reason from an earlier show does not linger
    // in the control.
    notKeptText_->setText(std::wstring());
    notKeptText_->hide();
    return;
  }
  notKeptText_->setText(key);
  notKeptText_->show();
  notKeptText_->enable();
}
