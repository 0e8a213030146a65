#pragma once
// cOptions: the options dialog, the view of CDialogState<cOptions>. The sliders
// set the sound system's two volumes live, the tick writes the full-screen
// setting at once and asks for a mode change (a window that cannot fit the
// desktop keeps full screen and says so in a system message), and closing the
// dialog stores the volumes in the current profile.

#include <functional>

#include <boost/signals2/connection.hpp>

#include "engine/ui/CheckButton.h"
#include "engine/ui/Composite.h"
#include "engine/ui/ProgressFloat.h"
#include "engine/ui/ScrollBox.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAnimButton.h"

class cOptions : public Engine::cComposite {
public:
  static constexpr const char* LAYOUT = "MainMenu/Options.xml";

  // Loads LAYOUT: "StyleCommon" is required (the text "Style" is thrown
  // without it), the controls' children are optional. Shows the sound system's
  // volumes (firing no value signal) and the stored full-screen setting.
  explicit cOptions(Engine::cView* parent);
  // Stores "SaveSettings" and both volumes in the current profile and saves the
  // profiles, when a store exists. Never throws: a failed save is logged.
  ~cOptions() override;

  void loadXML(const Engine::XmlNodePtr& node) override;
  // Shows the stored full-screen setting, which a window that cannot fit keeps
  // on; then the picture's update.
  void update() override;

  void onSoundVolume(float value);
  void onMusicVolume(float value);
  void onFullScreen(bool fullScreen);
  void syncFullScreen();
  // Runs okCallback when set, then hides the dialog (which closes it).
  void onOk();
  // Enabled again when the system message it raised is closed.
  void reenable();

  std::function<void()> okCallback;

  Engine::cScrollBox& getSoundSlider() { return *soundSlider_; }
  Engine::cScrollBox& getMusicSlider() { return *musicSlider_; }
  Engine::cProgressFloat& getSoundBar() { return *soundBar_; }
  Engine::cProgressFloat& getMusicBar() { return *musicBar_; }
  Engine::cCheckButton& getFullScreenTick() { return *fullScreen_; }
  Engine::cTextAnimButton& getOkButton() { return *okButton_; }

private:
  void storeProfile();

  Engine::cScrollBox* soundSlider_;
  Engine::cScrollBox* musicSlider_;
  Engine::cProgressFloat* soundBar_;
  Engine::cProgressFloat* musicBar_;
  Engine::cCheckButton* fullScreen_;
  Engine::cText* fullScreenText_;
  Engine::cText* musicText_;
  Engine::cText* soundText_;
  Engine::cText* captionText_;
  Engine::cTextAnimButton* okButton_;
  // Goes with the dialog, so a system message that outlives it reaches nothing.
  boost::signals2::scoped_connection messageClosed_;
};
