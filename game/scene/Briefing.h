#pragma once
// cBriefing: the scripted scene a level plays over its field: a reporter speaks
// in a bubble whose text types itself out, a camera picture jumps or glides to
// the points spoken of, a pointer bobs there and pauses wait for a key. One view
// for the program, owned by the briefing state; the level hands it its briefings.

#include <array>
#include <map>
#include <string>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "engine/core/Color.h"
#include "engine/core/Singleton.h"
#include "engine/core/Vector2.h"
#include "engine/core/XmlNode.h"
#include "engine/ui/Composite.h"
#include "engine/ui/PictureContent.h"

namespace Engine {
class cPicture;
class cText;
class cTextAnimButton;
} // namespace Engine
class cBriefingText;

// One timed action of a briefing.
struct BriefAction {
  enum eType : unsigned { FOCUS = 0, SPEECH = 1, PAN = 2, WAIT = 3, TYPE_COUNT = 4 };
  unsigned type = FOCUS;
  float start = 0.0f;     // briefing seconds
  float duration = 0.0f;  // ends at start + duration
  std::wstring text;      // speech
  Engine::cVector2 target;
  unsigned shape = 0;  // read and kept; playback ignores it
};

class cBriefing : public Engine::cComposite, public Engine::cSingleton<cBriefing> {
public:
  static constexpr const char* LAYOUT_FILE = "UI/BreafPanel.xml";
  static constexpr int LIP_SHAPES = 3;
  using FinishCallback = void (*)();
  using Actions = std::vector<BriefAction>;
  // x1, y1, x2, y2: holds p when x1 <= p.x < x2 and y1 <= p.y < y2.
  using Bounds = std::array<float, 4>;

  // Builds the children, loads LAYOUT_FILE (its errors pass out) and wires the
  // forward button. A second live briefing throws "Object already exist.".
  explicit cBriefing(Engine::cView* parent);
  ~cBriefing() override;
  static cBriefing* instance() { return getInstance(); }

  // The composite's keys, the children and the timing keys; "Lips" is required.
  void loadXML(const Engine::XmlNodePtr& node) override;
  // Replaces every briefing by those of a level's "BreafData" node. Actions of
  // no known type are skipped with one error line naming source and briefing.
  virtual void loadBriefData(const Engine::XmlNodePtr& node, const std::string& source = std::string());

  // Plays the briefing id from its start, from the look the layout gave the
  // view (see reset); shows the view, hides the status panel.
  void start(const std::string& id, FinishCallback callback = nullptr);
  // Stops listening to input, hides the view, shows the status panel, calls back.
  void finish();
  // The current briefing's actions; throws a std::string for an unknown id.
  const Actions& actions() const;
  bool hasBriefing(const std::string& id) const { return briefings_.count(id) != 0; }
  const std::map<std::string, Actions>& getBriefings() const { return briefings_; }
  bool isFinished() const;
  bool isSpeechOver() const;
  // The id of the briefing started last.
  const std::string& getCurrentId() const { return currentId_; }

  void update() override;
  virtual void advance();
  virtual void startAction(BriefAction& action);
  virtual void stepAction(BriefAction& action);
  virtual void endAction(BriefAction& action);

  // Input handlers.
  void onForward();
  void onAnyKey();
  void onFinishedKey();
  void onSkipKey();

  float getClock() const { return clock_; }
  unsigned getNextAction() const { return nextAction_; }
  bool isWaiting() const { return waiting_; }
  const Engine::cVector2& getFocus() const { return focus_; }
  bool getInputToggle() const { return inputToggle_; }
  const BriefAction* getRunning(unsigned type) const { return running_[type]; }
  // The pulse level at the colour countdown now (steady at the high level
  // without a period).
  float pulseLevel() const;

  Engine::cTextAnimButton* getFwdButton() const { return fwdButton_; }
  Engine::cPicture* getReporterLeft() const { return reporterLeft_; }
  Engine::cPicture* getReporterRight() const { return reporterRight_; }
  Engine::cText* getPressAnyKey() const { return pressAnyKey_; }
  Engine::cPicture* getReporterEyeLeft() const { return reporterEyeLeft_; }
  Engine::cPicture* getReporterEyeRight() const { return reporterEyeRight_; }
  Engine::cPicture* getReporterLipsLeft() const { return reporterLipsLeft_; }
  Engine::cPicture* getReporterLipsRight() const { return reporterLipsRight_; }
  Engine::cPicture* getBubleDown() const { return bubleDown_; }
  cBriefingText* getTextDown() const { return textDown_; }
  Engine::cPicture* getBubleUp() const { return bubleUp_; }
  cBriefingText* getTextUp() const { return textUp_; }
  Engine::cPicture* getCamera() const { return camera_; }
  Engine::cPicture* getPointer() const { return pointer_; }
  const Engine::cPictureContent& getLipShape(int shape) const { return lipShapes_[shape]; }

private:
  // The view serves every briefing of a run: puts back all a briefing changes
  // (clock, actions, waiting, the key strokes' pairing, focus, camera, reporter,
  // bubbles and texts, lips, eyes, pointer, the prompt and the button's label).
  void reset();
  void closeLips();
  void restEyes();
  void chooseReporter(const Engine::cVector2& point);
  void chooseBubble(const Engine::cVector2& point);
  cBriefingText* visibleText() const;
  Engine::cPicture* visibleLips() const;
  void placePointer();
  void endBriefingThroughState();
  void connectAnyInput(void (cBriefing::*handler)());

  FinishCallback finishCallback_ = nullptr;
  std::map<std::string, Actions> briefings_;
  std::string currentId_;
  unsigned nextAction_ = 0;
  float clock_ = 0.0f;
  Engine::cVector2 focus_;
  bool waiting_ = false;
  // As the layout gave them: the button's label until the end, the prompt's
  // colour before its first pulse, the camera's place before the first focus.
  std::wstring fwdLabel_;
  Engine::cColor pressAnyKeyColor_;
  Engine::cVector2 cameraHome_;
  Engine::cTextAnimButton* fwdButton_;
  Engine::cPicture* reporterLeft_;
  Engine::cPicture* reporterRight_;
  Engine::cText* pressAnyKey_;
  Engine::cPicture* reporterEyeRight_;
  Engine::cPicture* reporterEyeLeft_;
  Engine::cPicture* reporterLipsRight_;
  Engine::cPicture* reporterLipsLeft_;
  Engine::cPicture* bubleDown_;
  cBriefingText* textDown_;
  Engine::cPicture* bubleUp_;
  cBriefingText* textUp_;
  Engine::cPicture* camera_;
  Engine::cPicture* pointer_;
  Engine::cVector2 eyePlayTime_;
  float blinkCountdown_ = 0.0f;
  Bounds reporterLeftBound_{};
  Bounds bubleDownBound_{};
  Engine::cVector2 pointerLeftUp_;
  Engine::cVector2 pointerRightDown_;
  Engine::cVector2 swingEnd1_;
  Engine::cVector2 swingEnd2_;
  float pointerPeriod_ = 0.0f;
  float pointerTime_ = 0.0f;
  std::array<Engine::cPictureContent, LIP_SHAPES> lipShapes_;
  Engine::cVector2 lipTime_;
  float lipCountdown_ = 0.0f;
  std::array<BriefAction*, BriefAction::TYPE_COUNT> running_{};
  boost::signals2::scoped_connection anyInput_;
  // The handler anyInput_ calls; null while none is connected.
  void (cBriefing::*anyInputHandler_)() = nullptr;
  Engine::cVector2 colorParams_;
  float colorPeriod_ = 0.0f;
  float colorCountdown_ = 0.0f;
  std::wstring nextString_;
  bool inputToggle_ = true;
};
