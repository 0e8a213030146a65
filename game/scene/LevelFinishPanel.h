#pragma once
// cLevelFinishPanel: the dialog that closes a won level: the fanfare of the
// medal, its prize picture with a coloured caption, two bonus effects flying
// over it for gold and silver, a line saying why the result is not kept when
// the player's store does not record the level, and an OK button that closes
// it. One at a time; the view of its dialog state.

#include <array>
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Singleton.h"
#include "engine/ui/Form.h"
#include "engine/ui/PictureContent.h"
#include "game/states/PlayedLevel.h"

namespace Engine {
class cButtonPrototype;
class cText;
} // namespace Engine

class cLevelFinishPanel : public Engine::cForm, public Engine::cSingleton<cLevelFinishPanel> {
public:
  static constexpr const char* LAYOUT_FILE = "UI/PanelLevelFinish.xml";
  static constexpr int PRIZE_COUNT = 3;

  // Loads LAYOUT_FILE (its errors pass out) and wires the OK button. A second
  // live panel throws "Object already exist.".
  explicit cLevelFinishPanel(Engine::cView* parent);
  ~cLevelFinishPanel() override;

  // The form, then the first three children of "Prizes" as medals 0, 1, 2.
  // "OkButton", "PrizeProto", "PrizeText" and "NotKeptText" are required.
  void loadXML(const Engine::XmlNodePtr& node) override;
  // Opens the panel: shown and enabled, the medal's fanfare and prize, and
  // the played level's reason when its result is not kept.
  void show();
  // The prize of the status panel's medal; a medal not yet known counts as none.
  void showPrizes();
  // The string table's key of the line for a level the store does not keep,
  // by its reason; nullptr for a recorded level.
  static const wchar_t* notKeptKey(cPlayedLevel::Unrecorded why);
  // The line shown for an unrecorded level, hidden for a recorded one.
  void showNotKept(const cPlayedLevel::Level& played);
  // Closes the panel (a hide, which pops its state).
  void onOk(Engine::cView* clicked);

  int getMedal() const { return medal_; }
  const Engine::cPictureContent& getPrizePicture(int medal) const { return prizePictures_[medal]; }
  const Engine::cColor& getPrizeColor(int medal) const { return prizeColors_[medal]; }
  const std::wstring& getPrizeName(int medal) const { return prizeNames_[medal]; }
  Engine::cButtonPrototype* getOkButton() const { return okButton_; }
  Engine::cControl* getPrizeProto() const { return prizeProto_; }
  Engine::cText* getPrizeText() const { return prizeText_; }
  Engine::cText* getNotKeptText() const { return notKeptText_; }

private:
  std::array<Engine::cPictureContent, PRIZE_COUNT> prizePictures_;
  std::array<Engine::cColor, PRIZE_COUNT> prizeColors_;
  std::array<std::wstring, PRIZE_COUNT> prizeNames_;
  Engine::cButtonPrototype* okButton_ = nullptr;
  Engine::cControl* prizeProto_ = nullptr;
  Engine::cText* prizeText_ = nullptr;
  Engine::cText* notKeptText_ = nullptr;
  int medal_ = 2;
};
