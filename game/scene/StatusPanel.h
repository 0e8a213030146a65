#pragma once
// cStatusPanel: the level's heads-up panel: the stock's counters with their
// flashes, the clock with the gold and silver indicators and the medal they
// decide, and one slot per goal category with its open count and completion
// effects. Holding a category's button points goal arrows at its open aims.
// One panel at a time (a second throws "Object already exist.").

#include <map>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/ui/Form.h"

namespace Engine {
class cPyro;
}
class cGameResources;

class cStatusPanel : public Engine::cForm {
public:
  static constexpr const char* LAYOUT_FILE = "UI/PanelStatus.xml";
  static constexpr const char* COMPLETE_TASK_FILE = "Effects/CompleteTaskEffect.xml";
  static constexpr const char* COMPLETE_SUBTASK_FILE = "Effects/CompleteSubTaskEffect.xml";

  // Loads LAYOUT_FILE (layout errors pass out as narrow engine strings), binds
  // each resource icon of "Resources" to the tooltips and shows the panel.
  explicit cStatusPanel(Engine::cView* parent);
  ~cStatusPanel() override;
  cStatusPanel(const cStatusPanel&) = delete;
  cStatusPanel& operator=(const cStatusPanel&) = delete;

  // While enabled: the clock, then the medal; then the form's update.
  void update() override;
  // The form's loader, "GoldColor", "SilverColor", "GoalCategories", the
  // required "Aim" ("Aim not found.") with its slots, "PyroEffect" and the two
  // completion effects. A layout without the sub-view "Resources" is an error
  // naming it and the file.
  void loadXML(const Engine::XmlNodePtr& node) override;

  // Writes the elapsed time to "TimeText" and the rest to "TimeProgress" when
  // it changed since the last call.
  void updateTime();
  // Gold while the elapsed time is at most the gold time, silver while at most
  // the silver time, else none; the indicators are rebuilt when it changes.
  void updateMedal();
  // 0 gold, 1 silver, 2 none, -1 before the first update.
  int getMedal() const { return medal_; }
  // Every stock entry into its "<name>Count" text.
  void updateResources();
  // A flash at the counter of each resource of the set.
  void playResourceEffects(const cGameResources& resources);
  // The category slots from the level's aims, in byte order of the category
  // ids; nothing changes while an aim has no category. Categories beyond the
  // slots are left out with one error line.
  void updateAims();
  // Press and release of a slot's "AimButton".
  void onAimPressed(Engine::cView* button);
  void onAimReleased(Engine::cView* button);

  const std::vector<Engine::cForm*>& getAimSlots() const { return aimSlots_; }
  const std::vector<std::string>& getSlotCategories() const { return slotCategories_; }
  const std::map<std::string, std::wstring>& getGoalCategories() const { return goalCategories_; }
  const std::map<std::string, std::string>& getGoalPictures() const { return goalPictures_; }
  const Engine::cColor& getGoldColor() const { return goldColor_; }
  const Engine::cColor& getSilverColor() const { return silverColor_; }
  const Engine::cVector2& getFirstAimOffset() const { return firstAimOffset_; }
  const Engine::cVector2& getAimStep() const { return aimStep_; }
  float getLastShownTime() const { return lastShownTime_; }
  Engine::cPyro* getResourceFlash() const { return resourceFlash_; }
  Engine::cPyro* getCompleteTaskEffect() const { return completeTask_; }
  Engine::cPyro* getCompleteSubTaskEffect() const { return completeSubTask_; }

private:
  void rebuildIndicators();
  // A playing copy of prototype, a child of the panel; null when the prototype
  // has no effect or its effect would never end (and so never leave the panel).
  Engine::cPyro* flash(const Engine::cPyro& prototype);
  Engine::cForm* resources() const;

  float lastShownTime_ = -100.0f;
  Engine::cColor goldColor_{1, 1, 1, 1};
  Engine::cColor silverColor_{1, 1, 1, 1};
  Engine::cVector2 firstAimOffset_;
  Engine::cVector2 aimStep_;
  std::vector<Engine::cForm*> aimSlots_;  // children: owned by the view tree
  std::vector<std::string> slotCategories_;
  int medal_ = -1;
  Engine::cPyro* resourceFlash_ = nullptr;
  Engine::cPyro* completeTask_ = nullptr;
  Engine::cPyro* completeSubTask_ = nullptr;
  std::map<std::string, std::wstring> goalCategories_;
  // Category id to the picture its slot's button shows; none keeps the layout's.
  std::map<std::string, std::string> goalPictures_;
};

// The panel; null when no level is loaded.
cStatusPanel* getStatusPanel();
