// The demo level and its configuration.
#include "support/game/DemoLevel.h"

#include "support/game/LevelRig.h"

namespace test {

// Builds the texts of a small demo configuration and of a level that uses it. The level is
// generated as one XML string and stored among the extra files next to the configuration's four
// data texts, after which the layouts the views load are added. The two halves are tied together
// by plain names: a unit type or resource renamed in the configuration has to be renamed in the
// level's buildings and stock as well.
GameDataFiles demoLevelFiles(int width, int height) {
  GameDataFiles files;
  files.game = "<Game><GoldSilverDeltaParam>0.2</GoldSilverDeltaParam></Game>";
  // Three rows of four places give twelve parking places, 10 apart across and 2 apart down, in
  // place of the single place in the default text.
  files.startPoint =
      "<StartPoint><Parking>"
      "<R pos1=\"-20 10\" pos2=\"-10 10\" pos3=\"0 10\" pos4=\"10 10\"/>"
      "<R pos1=\"-20 12\" pos2=\"-10 12\" pos3=\"0 12\" pos4=\"10 12\"/>"
      "<R pos1=\"-20 14\" pos2=\"-10 14\" pos3=\"0 14\" pos4=\"10 14\"/>"
      "</Parking></StartPoint>";
  // The names are the link to the other texts: costs, outputs and the level's initial stock refer
  // to Money, Steel and Brick by exactly these spellings.
  files.resources =
      "<Resources><R Name=\"Money\"/><R Name=\"Steel\"/><R Name=\"Accum\"/><R Name=\"Cement\"/>"
      "<R Name=\"Hardware\"/><R Name=\"Brick\"/></Resources>";
  // Types also refer to each other by name, so Axe has to stay in the list for the Attach values
  // and Cottage for the Goat's BringTo.
  files.units =
      "<Units>"
      "<Unit Name=\"Camp\" Category=\"base\"><Upgrades><L FreeCell=\"0\"/><L FreeCell=\"0\"/><L FreeCell=\"0\"/>"
      "</Upgrades></Unit>"
      "<Unit Name=\"hero\" Category=\"hero\"/>"
      "<Unit Name=\"Sawmill\" Category=\"mill\" Attach=\"Axe\"><Upgrades>"
      "<L FreeCell=\"0\"><UpIn><R Name=\"Money\" Count=\"20\"/></UpIn></L>"
      "<L FreeCell=\"0\"><ResOut><R Name=\"Money\" Count=\"15\"/></ResOut></L></Upgrades></Unit>"
      "<Unit Name=\"Cottage\" Category=\"service\"><Upgrades><L FreeCell=\"0\"/><L FreeCell=\"0\"/></Upgrades></Unit>"
      "<Unit Name=\"Boulder\" Category=\"barrier\" Attach=\"Axe\"><Upgrades><L FreeCell=\"0\"/><L FreeCell=\"1\"/>"
      "</Upgrades></Unit>"
      "<Unit Name=\"Track\" Category=\"road\"><Upgrades><L/><L/></Upgrades></Unit>"
      "<Unit Name=\"BrickPile\" Category=\"resource\"><Upgrades>"
      "<L><ResOut><R Name=\"Brick\" Count=\"0\"/></ResOut></L></Upgrades></Unit>"
      "<Unit Name=\"Goat\" Category=\"animal\" BringTo=\"Cottage\"/>"
      "<Unit Name=\"Willow\" Category=\"ambient\"/>"
      "<Unit Name=\"Axe\" Category=\"attach\"/>"
      "<Unit Name=\"BarrierFlood\" Category=\"barrier\"><Upgrades><L FreeCell=\"0\"/><L FreeCell=\"1\"/>"
      "</Upgrades></Unit>"
      "<Unit Name=\"BarrierFireAttach\" Category=\"attach\"/>"
      "<Unit Name=\"FakeFireBarrier\" Category=\"barrier\" Attach=\"Axe\"><Upgrades><L UpgradeTime=\"3\">"
      "<RepairRes><R Name=\"Steel\" Count=\"1\"/></RepairRes></L></Upgrades></Unit>"
      "<Unit Name=\"FakeDamagedUnit\" Category=\"barrier\" Attach=\"Axe\"><Upgrades><L UpgradeTime=\"4\"/>"
      "</Upgrades></Unit>"
      "</Units>";
  files.extra.emplace_back("Levels/n1.xml", demoLevel(width, height));
  // The helper works on its own copy and returns it, so the level must be in the extra files
  // before this call to be part of the result.
  return withLevelLayouts(files);
}

// Joins a fixed head, the generated free cells and a fixed tail. Only the cells follow width and
// height; the buildings keep their positions, so a much smaller field leaves some of them outside
// it.
std::string demoLevel(int width, int height) {
  std::string level =
      "<Level FieldOffset=\"0 0\" AutoProduceTime=\"20\" FloodId=\"flood\">"
      "<MetaData GoldTime=\"90\" SilverTime=\"100\"/>"
      "<FreeCells>";
  // Leaves out the outermost columns, the top two rows and the bottom row. For 41 x 31, x runs
  // from 1 to 39 and y from 2 to 29, which is 1092 cells before the wall is taken out.
  for (int x = 1; x + 1 < width; ++x) {
    for (int y = 2; y + 1 < height; ++y) {
      // For 41 x 31 the wall is column 20 with its gap at row 15, so 27 cells are skipped and 1065
      // remain. Both halves of the field stay joined through that one cell.
      if (x == width / 2 && y != height / 2) continue;  // a wall with one gap
      level += "<C Pos=\"" + std::to_string(x) + " " + std::to_string(y) + "\"/>";
    }
  }
  // Building positions and cells agree at 20 units a cell: the first Boulder at 170 250 gives 8.5
  // and 12.5, hence cell 8 12. Keep both in step when moving a building.
  level +=
      "</FreeCells>"
      "<CheatPoints><P Pos=\"3 3\"/><P Pos=\"4 3\"/></CheatPoints>"
      "<Cataclysmes><C Type=\"1\" StartTime=\"-1\" Duration=\"10\" RichterPoints=\"3\" TopLeft=\"2 2\""
      " BottomRight=\"9 9\"/></Cataclysmes>"
      "<BreafData><Brief id=\"start\"><Step type=\"0\" start=\"0\" duration=\"3\" text=\"Hello\"/></Brief></BreafData>"
      "<InitialResources><R Name=\"Money\" Count=\"100\"/><R Name=\"Steel\" Count=\"5\"/></InitialResources>"
      "<Buildings>"
      "<B Type=\"Camp\" Position=\"70 90\" Level=\"1\" BreafId=\"start\">"
      "<FreeCells><C Pos=\"3 4\"/></FreeCells>"
      "<CameOffsetPoints><R Pos=\"20 10\"><W Pos=\"30 10\" Angle=\"90\"/></R></CameOffsetPoints></B>"
      "<B Type=\"Sawmill\" Position=\"250 150\" TargetLevel=\"1\" TargetType=\"1\" GoalCategory=\"mills\">"
      "<FreeCells><C Pos=\"12 7\"/><C Pos=\"13 7\"/></FreeCells>"
      "<Upgrades><L UpgradeTime=\"2\"><UpIn><R Name=\"Money\" Count=\"30\"/></UpIn></L><L UpgradeTime=\"5\"/></Upgrades>"
      "<Tutorial><T tip_type=\"1\" event_type=\"0\" start=\"2\" text=\"Build it\" target=\"250 150\"/></Tutorial></B>"
      "<B Type=\"Cottage\" Position=\"330 210\" InFire=\"1\"><FireUpgrades><L UpgradeTime=\"6\"/></FireUpgrades></B>"
      "<B Type=\"Cottage\" Position=\"390 210\" IsDamaged=\"1\" TriggerCataclysm=\"0\">"
      "<RepairUpgrades><L UpgradeTime=\"7\"/></RepairUpgrades></B>"
      "<B Type=\"Boulder\" Position=\"170 250\"><FreeCells><C Pos=\"8 12\"/></FreeCells></B>"
      "<B Type=\"Track\" Position=\"190 290\"/>"
      "<B Type=\"BrickPile\" Position=\"130 330\" FallingCount=\"6\" FallingTime=\"2\" FallingDelay=\"1\"/>"
      "<B Type=\"Goat\" Position=\"450 350\" TargetType=\"2\"/>"
      "<B Type=\"Willow\" Position=\"510 370\"/>"
      "<B Type=\"BackGroundTree\" Position=\"10 10\"/>"
      "<B Type=\"BarrierFlood\" Position=\"550 250\" AppearOnCataclysm=\"0\"/>"
      "<B Type=\"Boulder\" Position=\"590 250\" AppearOnCataclysm=\"0\" DisappearOnCataclysm=\"0\"/>"
      "</Buildings></Level>";
  return level;
}

} // namespace test
