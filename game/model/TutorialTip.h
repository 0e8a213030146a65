#pragma once
// TutorialTip: one tutorial hint owned by a unit: how it is shown (tip type), on
// which event (event type), its text and target, and what the tutorial counted.
// Save form (little-endian): int32 tip type, int32 event type, float32 start, the
// text as an int32 byte count and UTF-16LE units, target as two float32, int32
// clicks of event types 2 and 3, 1 byte shown. The unit is not written.

#include <cstdint>
#include <string>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "engine/core/Vector2.h"
#include "engine/core/XmlNode.h"

namespace Engine {
class cStream;
}

class cUnit;

class TutorialTip {
public:
  explicit TutorialTip(const boost::shared_ptr<cUnit>& unit);

  // Tip types 0 (text in the mini briefing), 1 (modal tutorial screen) and 2
  // (pointer tip) can be shown; any other cannot.
  static bool isKnownTipType(int tipType) { return tipType >= 0 && tipType <= 2; }
  // Event types 0 to 5 are the ones the level fires; a level file and a level
  // save are held to the same range, so every save of a level reads back.
  static bool isKnownEventType(int eventType) { return eventType >= 0 && eventType <= 5; }

  // The attributes "tip_type", "event_type", "start", "text", "target" of one
  // child of a building's "Tutorial" element; a missing one keeps its value.
  void loadXML(const Engine::XmlNodePtr& node);
  void save(Engine::cStream& stream) const;
  // The whole record or cSaveFormatError (bytes cut short, a text count that is
  // odd or beyond the bytes left), changing nothing then.
  void load(Engine::cStream& stream);

  boost::shared_ptr<cUnit> getUnit() const { return unit.lock(); }

  int32_t tipType = 0;
  int32_t eventType = 0;
  float start = 0.0f;         // seconds of level time (timed tips)
  std::wstring text;
  Engine::cVector2 target;    // (0, 0): the unit's view, or its upgrade button
  boost::weak_ptr<cUnit> unit;
  int32_t noMoneyClicks = 0;  // clicks of event type 2 counted so far
  int32_t noWayClicks = 0;    // clicks of event type 3 counted so far
  bool shown = false;         // a timed tip the tutorial has shown
};
