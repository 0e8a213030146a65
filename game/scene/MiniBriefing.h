#pragma once
// cMiniBriefing: a small text popup that shows a tutorial text for the time its
// layout "UI/MiniBreafing.xml" gives, then removes itself. Each show makes a new
// popup with its own countdown, in the highest row that no popup still up
// holds, so that two texts never cover each other; the popup owns itself, and
// releaseAll sends the ones still up away when their level goes.

#include <set>
#include <string>

#include "engine/ui/Picture.h"

namespace Engine {
class cMultiText;
}

class cMiniBriefing : public Engine::cPicture {
public:
  static constexpr const char* LAYOUT_FILE = "UI/MiniBreafing.xml";

  // Points between two rows of popups.
  static constexpr float ROW_GAP = 8.0f;

  // A new popup without parent, showing text, in the first free row: row 0 at
  // the layout's place, each further one a popup's height and ROW_GAP lower.
  // Layout errors pass out.
  static cMiniBriefing* show(const std::wstring& text);

  // Loads LAYOUT_FILE; its exceptions pass out.
  explicit cMiniBriefing(Engine::cView* parent);
  ~cMiniBriefing() override;
  cMiniBriefing(const cMiniBriefing&) = delete;
  cMiniBriefing& operator=(const cMiniBriefing&) = delete;

  // Shows the popup with text for the full show time.
  void restart(const std::wstring& text);
  // The picture's keys, "ShowTime" (required: a missing one throws a narrow
  // engine string naming it and the layout file) and the child "Text".
  void loadXML(const Engine::XmlNodePtr& node) override;
  // Counts down while visible and enabled; past the show time the popup hides
  // and goes to the deferred deletion.
  void update() override;

  // Queues every popup still alive for the deferred deletion: one that is not
  // enabled never counts down, and none may outlive its level or the program.
  static void releaseAll();
  static const std::set<cMiniBriefing*>& getLive() { return live(); }

  Engine::cMultiText& getText() const { return *text_; }
  float getRemaining() const { return remaining_; }
  float getShowTime() const { return showTime_; }
  size_t getRow() const { return row_; }

private:
  static std::set<cMiniBriefing*>& live();
  // Moves the popup from its layout place into the first row no other popup
  // still up holds.
  void takeFreeRow();

  Engine::cMultiText* text_;  // a child: owned through the view tree
  float remaining_ = 0.0f;
  float showTime_ = 0.0f;
  size_t row_ = 0;
};
