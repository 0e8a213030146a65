// The tests' status panel layout.
#include "support/game/StatusPanelLayout.h"

#include "engine/core/FileSystem.h"
#include "engine/core/String.h"

namespace test {

// Builds the status panel's test layout as text and writes it, with the files it refers to, where
// the engine's reader can find them. The text comes from one slot string repeated three times, and
// extraSlots follows those inside "Aim", so one more "<Slot/>" makes four. A given rootAttributes
// replaces the whole default set, so a caller changing only Visible must repeat both colours; an
// empty string leaves the root bare.
std::string statusPanelLayout(const std::string& extraSlots, const char* rootAttributes) {
  const std::string slot =
      "<Slot><B Class=\"btn\" Tag=\"AimButton\" size=\"20 20\"/><R Class=\"pic\" Tag=\"Ready\" position=\"5 6\"/>"
      "<T Class=\"text\" Tag=\"Text\"/><D Class=\"mt\" Tag=\"Desc\"/></Slot>";
  // The parentheses round the choice are needed, because + binds tighter than ?: and would
  // otherwise join the texts before choosing.
  return std::string("<Panel ") +
         (rootAttributes != nullptr ? rootAttributes : "Visible=\"1\" GoldColor=\"0xFF102030\" SilverColor=\"0x80405060\"") +
         ">"
         "<Resources Class=\"form\" Tag=\"Resources\">"
         "<I Class=\"btn\" Tag=\"Money\" position=\"90 10\" size=\"16 16\"/>"
         "<C Class=\"text\" Tag=\"MoneyCount\" position=\"100 10\"/></Resources>"
         "<Clock Class=\"text\" Tag=\"TimeText\"/>"
         "<Bar Class=\"progressfloat\" Tag=\"TimeProgress\" position=\"200 20\" size=\"100 10\"/>"
         "<GP Class=\"pic\" Tag=\"PerfectGoldPicture\"/><GT Class=\"text\" Tag=\"PerfectGoldTimeText\"/>"
         "<SP Class=\"pic\" Tag=\"PerfectSilverPicture\" position=\"300 20\"/>"
         "<ST Class=\"text\" Tag=\"PerfectSilverTimeText\" position=\"300 30\"/>"
         "<GoalCategories><G id=\"x first\" text=\"Ex\"/><G id=\"y\" text=\"old\"/><G id=\"y\" text=\"Why\"/>"
         "</GoalCategories>"
         "<Aim FirstAimOffset=\"10 100\" AimStep=\"0 40\">" +
         slot + slot + slot + extraSlots + "</Aim><PyroEffect pyro_file=\"Effects/none.pyro\"/></Panel>";
}

// Replaces all three files on each call, so a later layout wins over an earlier one.
void writeStatusPanelLayout(const std::string& layout) {
  Engine::writeTextFile("UI/PanelStatus.xml", Engine::toWide(layout));
  // An effect file no particle kit takes: the controls stay without effect.
  Engine::writeTextFile("Effects/none.pyro", L"no effect");
  Engine::writeTextFile("Effects/CompleteTaskEffect.xml", L"<Effect pyro_file=\"Effects/none.pyro\"/>");
  Engine::writeTextFile("Effects/CompleteSubTaskEffect.xml", L"<Effect pyro_file=\"Effects/none.pyro\"/>");
}

} // namespace test
