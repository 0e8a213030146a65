// The play state's test data.
#include "support/game/PlayLevel.h"

#include "support/SoundFixtures.h"
#include "support/game/LevelRig.h"
#include "support/game/StatusPanelLayout.h"

namespace test {

// Puts together the data root for tests of the play state and the load screen. playLevelFiles()
// fills the configuration texts first, then the extra files by path, then one file per log entry
// and sound, and hands the whole to withLevelLayouts() for the layouts a level's views need. The
// pieces refer to each other by name (level to briefing, sound id to wav, log to note), so a
// renamed one has to be changed in both places. writePlayPanel() works separately: it writes into
// a file system that is already running, so it comes after the rig is set up.
const char* const kLoadLayout =
    "<Load Visible=\"1\" Enable=\"1\"><Progress Visible=\"1\" ProgressMaxValue=\"100\"/></Load>";

const char* const kGameMenuLayout =
    "<GameMenu><Style Visible=\"1\" Enable=\"1\" position=\"512 384\" size=\"360 440\"/>"
    "<ExitCurrentGameString>Leave this level?</ExitCurrentGameString>"
    "<ResumeButton Visible=\"1\" Enable=\"1\" position=\"512 220\" size=\"200 48\"/>"
    "<OptionsButton Visible=\"1\" Enable=\"1\" position=\"512 290\" size=\"200 48\"/>"
    "<RestartButton Visible=\"1\" Enable=\"1\" position=\"512 360\" size=\"200 48\"/>"
    "<MainMenuButton Visible=\"1\" Enable=\"1\" position=\"512 430\" size=\"200 48\"/>"
    "<MapButton Visible=\"1\" Enable=\"1\" position=\"512 500\" size=\"200 48\"/></GameMenu>";

// The names matter as well as the order: Base stands at 0, 1, 3 and 5, Mill at 2 and 6, and plain
// at 4. Entries for the level's own type are thus mixed with others, and a reader that stopped at
// the first foreign entry would miss some.
const char* const kLogEntries[7] = {"Notes/Base1.xml", "Notes/Base2.xml", "Notes/Mill1.xml", "Notes/Base3.xml",
                                    "Notes/plain.xml", "Notes/Base4.xml", "Notes/Mill2.xml"};

GameDataFiles playLevelFiles(const std::string& loadLayout) {
  GameDataFiles files;
  // The count matches the level files n0.xml to n2.xml below; a fourth level needs both a new file
  // and a higher number.
  files.game = "<Game><LevelsCount>3</LevelsCount></Game>";
  files.startPoint =
      "<StartPoint><Parking><R pos1=\"1 0\" pos2=\"2 0\"/><R pos1=\"1 0\" pos2=\"2 0\"/></Parking></StartPoint>";
  files.resources = "<Resources><R Name=\"Money\"/></Resources>";
  // Base has two upgrade rows, and its layout in Units/Base.xml has two rows in UpStatesMatrix to
  // go with them. Keep the two in step when adding a level.
  files.units =
      "<Units><Unit Name=\"Base\" Category=\"base\"><Upgrades><L/><L/></Upgrades></Unit>"
      "<Unit Name=\"hero\" Category=\"hero\"/>"
      "<Unit Name=\"House\" Category=\"service\"><Upgrades><L/></Upgrades></Unit>"
      "<Unit Name=\"Mill\" Category=\"mill\"><Upgrades><L/></Upgrades></Unit>"
      "<Unit Name=\"BarrierFlood\" Category=\"barrier\"/>"
      "<Unit Name=\"FakeFireBarrier\" Category=\"barrier\"><Upgrades><L FreeCell=\"0\"/></Upgrades></Unit></Units>";
  // In level 0 the building's BreafId "intro" is the id of the entry in BreafData; level 1 has the
  // same base with no BreafId. The thirteen sound ids share six wav files: the three fanfares, for
  // instance, all play s.wav, so the path alone doesn't tell which of them was asked for. The
  // seven tags of res_log.xml repeat kLogEntries by hand and must be changed together with it.
  files.extra = {
      {"Levels/n0.xml",
       "<Level><Buildings><B Type=\"Base\" Position=\"200 200\" BreafId=\"intro\"/></Buildings>"
       "<BreafData><B id=\"intro\"><A type=\"3\" start=\"0\"/><A type=\"0\" start=\"5\"/></B></BreafData></Level>"},
      {"Levels/n1.xml", "<Level><Buildings><B Type=\"Base\" Position=\"200 200\"/></Buildings></Level>"},
      {"Levels/n2.xml", "<Level><Buildings><B Type=\"House\" Position=\"300 300\"/></Buildings></Level>"},
      {"Units/Base.xml",
       "<U upgradeButtonOffset=\"-1000 -1000\"><ViewStates><S Name=\"idle\" Complex=\"1\" size=\"32 32\">"
       "<P Visible=\"1\" size=\"8 8\"/></S></ViewStates><UpStatesMatrix><L idle=\"idle\"/><L idle=\"idle\"/></UpStatesMatrix></U>"},
      {"Common/upgradeIndicators.xml", "<I><P/><P/></I>"},
      {"GameSounds.xml",
       "<Sounds><S id=\"brief_music\" path=\"b.wav\"/><S id=\"winter_music\" path=\"w.wav\"/>"
       "<S id=\"town_music\" path=\"t.wav\"/><S id=\"village_music\" path=\"v.wav\"/>"
       "<S id=\"simple_fanfars\" path=\"s.wav\"/><S id=\"gold_fanfars\" path=\"s.wav\"/>"
       "<S id=\"silver_fanfars\" path=\"s.wav\"/><S id=\"give_resource\" path=\"s.wav\"/>"
       "<S id=\"finish_level\" path=\"s.wav\"/><S id=\"add_unit_goal\" path=\"s.wav\"/>"
       "<S id=\"auto_give_resource\" path=\"s.wav\"/><S id=\"map_music\" path=\"m.wav\"/>"
       "<S id=\"main_menu_music\" path=\"m.wav\"/></Sounds>"},
      {"MainMenu/Back.xml", "<Back Visible=\"1\"/>"},
      {"MainMenu/MainScreen.xml", "<MainScreen/>"},
      {"UI/PanelLevelFinish.xml",
       "<Panel Visible=\"1\" Enable=\"1\"><OkButton Class=\"btn\" Tag=\"OkButton\" Visible=\"1\" Enable=\"1\"/>"
       "<PrizeProto Class=\"p\" Tag=\"PrizeProto\"/><PrizeText Class=\"t\" Tag=\"PrizeText\"/>"
       "<NotKeptText Class=\"t\" Tag=\"NotKeptText\"/></Panel>"},
      {"UI/Load.xml", loadLayout},
      {"res_log.xml", "<ResourceLog>"
                      "<Tag Path=\"Notes/Base1.xml\"/><Tag Path=\"Notes/Base2.xml\"/><Tag Path=\"Notes/Mill1.xml\"/>"
                      "<Tag Path=\"Notes/Base3.xml\"/><Tag Path=\"Notes/plain.xml\"/><Tag Path=\"Notes/Base4.xml\"/>"
                      "<Tag Path=\"Notes/Mill2.xml\"/></ResourceLog>"},
      {"empty_log.xml", "<ResourceLog/>"},
      {"UI/GameMenu.xml", kGameMenuLayout},
      {"Common/PanelYesNo.xml",
       "<PanelYesNo><StyleCommon Visible=\"1\" Enable=\"1\" position=\"512 384\" size=\"480 260\"/>"
       "<YesButton Visible=\"1\" Enable=\"1\" position=\"432 450\" size=\"128 48\"/>"
       "<NoButton Visible=\"1\" Enable=\"1\" position=\"592 450\" size=\"128 48\"/>"
       "<Text Visible=\"1\" position=\"512 350\" size=\"340 110\"/></PanelYesNo>"},
      {"MainMenu/Options.xml",
       "<Options><StyleCommon Visible=\"1\" Enable=\"1\" position=\"512 384\" size=\"560 400\"/>"
       "<OkButton Visible=\"1\" Enable=\"1\" position=\"512 540\" size=\"128 48\"/></Options>"},
  };
  // Gives each note named in the log a minimal file of its own, so that the entries of res_log.xml
  // can be opened.
  for (const char* entry : kLogEntries) files.extra.emplace_back(entry, "<Note/>");
  // These are the six paths that GameSounds.xml above refers to; a sound added there with a new
  // path needs its wav here.
  for (const char* wav : {"b.wav", "w.wav", "t.wav", "v.wav", "s.wav", "m.wav"}) {
    files.extra.emplace_back(wav, squareWav(8000, 0.05, 0));
  }
  // Comes last because withLevelLayouts() looks at what is already in files: it adds the tooltips'
  // layouts only when they aren't there yet.
  return withLevelLayouts(files);
}

void writePlayPanel() {
  std::string layout = statusPanelLayout();
  // Replaces the last closing tag, 8 characters long, with the button followed by the same tag,
  // which makes the button the last child of the outermost panel. Searching from the end matters
  // if a panel is nested inside. If the layout had no "</Panel>", rfind would give npos and
  // replace would throw std::out_of_range.
  layout.replace(layout.rfind("</Panel>"), 8,
                 "<M Class=\"btn\" Tag=\"MenuButton\" Visible=\"1\" Enable=\"1\" position=\"900 20\" size=\"40 40\"/>"
                 "</Panel>");
  writeStatusPanelLayout(layout);
}

} // namespace test
