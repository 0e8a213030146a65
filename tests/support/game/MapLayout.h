#pragma once
// Small level-map layouts for the map's tests and the play state's way to the
// map: "Map/Map.xml" with the nodes per page the test asks for (page ranges
// numbered to match), the node effect with its particle file, and the end-of-
// game dialog. Pages are 200 units apart at home; nodes 100 apart from x 100.

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace test {

struct MapLayout {
  std::array<int, 6> nodes{{2, 0, 0, 0, 0, 0}};
  int mapsRows = 6;          // children of "Maps"
  bool clouds = true;        // a "Clouds" layer of three types
  bool pageButtons = true;   // "MapButton0" to "MapButton5"
  std::string rootKeys = "EffectTime=\"1\" LeftXOffset=\"-500\" RightXOffset=\"1500\"";
  bool mainMenuButton = true;
  bool fadeEffect = true;
  bool selectedResultPictures = true;  // "PictureGoldSelected" and its two kin
  bool shelf = false;  // the texts "PageNumber", "LevelsWon", "Medals" and the bar "LevelsBar"

  // The node pictures' frame names ("map.atlas:gold", ...): gold, silver,
  // completed, new, selected, disabled, then gold, silver and completed with
  // the selection's mark.
  static const std::array<const char*, 9>& pictureNames();

  std::string mapXml() const;
  // Map/Map.xml, the node effect, its particle file and UI/EndGameDlg.xml.
  std::vector<std::pair<std::string, std::string>> files() const;
};

} // namespace test
