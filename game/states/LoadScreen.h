#pragma once
// cLoadScreen: the panel the play state puts up when a level is entered. It is
// only drawn for four frames, has the play state build the level on the fifth,
// then preloads the resources of a resource log that the level's unit types
// need, a few per frame, behind a progress bar; when all are done it calls back
// and deletes itself. One at a time (a second throws "Object already exist.").

#include <functional>
#include <string>

#include "engine/core/Singleton.h"
#include "engine/core/XmlNode.h"
#include "engine/ui/Panel.h"

namespace Engine {
class cProgressFloat;
}

class cLoadScreen : public Engine::cPanel, public Engine::cSingleton<cLoadScreen> {
public:
  static constexpr const char* LAYOUT_FILE = "UI/Load.xml";
  static constexpr int IDLE_FRAMES = 4;

  // Loads LAYOUT_FILE and, when the file system has it, the log logName (the
  // resource manager's errors pass out).
  cLoadScreen(const std::string& logName, std::function<void()> onDone, unsigned perFrame);
  ~cLoadScreen() override;

  // The panel's keys, then the optional child "Progress" into the bar, hidden.
  void loadXML(const Engine::XmlNodePtr& node) override;
  // Frames 1 to 4 nothing, frame 5 the level built, then one batch per frame.
  void update() override;

  unsigned getDone() const { return done_; }
  unsigned getTotal() const { return total_; }
  bool isWaiting() const { return waiting_; }
  Engine::cProgressFloat& getProgress() const { return *progress_; }

private:
  // Loads the entries [done, end) that the running level needs.
  void preload(unsigned end);

  std::string logName_;
  Engine::XmlNodePtr log_;
  std::function<void()> onDone_;
  unsigned done_ = 0;
  unsigned total_ = 0;
  unsigned perFrame_;
  Engine::cProgressFloat* progress_;  // a child: owned by the view tree
  bool waiting_ = true;
  int frames_ = 0;
};
