// Small level-map layouts; see MapLayout.h.
#include "support/game/MapLayout.h"

namespace test {

// Builds the text of a small level map from the switches and counts in MapLayout. mapXml() appends
// element by element to one string, leaving out the parts whose switch is off, while a second
// string collects the page rows and is joined on after the nodes. files() pairs that text with the
// paths of the node effect, its particle file and the end-of-game dialog. pictureNames() is the
// shared list of frame names: mapXml() and files() pick from it by position, so its order is part
// of the contract.
const std::array<const char*, 9>& MapLayout::pictureNames() {
  static const std::array<const char*, 9> names{
      {"map.atlas:gold", "map.atlas:silver", "map.atlas:completed", "map.atlas:new", "map.atlas:selected",
       "map.atlas:disabled", "map.atlas:gold_selected", "map.atlas:silver_selected", "map.atlas:completed_selected"}};
  return names;
}

std::string MapLayout::mapXml() const {
  const auto& pictures = pictureNames();
  // rootKeys is pasted in as raw attribute text, so it has to be well-formed name="value" pairs.
  // Setting it replaces the default EffectTime and offset keys altogether; it doesn't add to them.
  std::string xml = "<Map Visible=\"1\" Enable=\"1\" position=\"512 384\" size=\"1024 768\" " + rootKeys + ">";
  if (mainMenuButton) {
    xml += "<Menu Class=\"AnimButton\" Tag=\"MainMenuButton\" Visible=\"1\" Enable=\"1\" position=\"60 720\" "
           "size=\"80 40\" deep=\"20\"/>";
  }
  if (pageButtons) {
    for (int i = 0; i < 6; ++i) {
      xml += "<MapButton" + std::to_string(i) + " Visible=\"1\" Enable=\"1\" position=\"" + std::to_string(300 + 80 * i) +
             " 740\" size=\"40 40\" deep=\"20\" SelectScale=\"1.5\" UnselectScale=\"1\" ScaleTime=\"0.5\" "
             "frame_normal=\"0\" frame_hover=\"1\" frame_pressed=\"2\" frame_disabled=\"3\"/>";
    }
  }
  // Index of the next page's first node, counted through the pages. With nodes {2, 3, 0, ...} page
  // 0 gets StartIndex 0 and EndIndex 1, page 1 gets 2 and 4, and the empty page 2 gets 5 and 4.
  int level = 0;
  // Gathered apart from xml because the loop below writes a Nodes element per page at the same
  // time, and the page rows must end up together in one Maps element.
  std::string maps = "<Maps>";
  for (int page = 0; page < 6; ++page) {
    xml += "<Nodes" + std::to_string(page) + ">";
    for (int j = 0; j < nodes[page]; ++j) {
      xml += "<Node pos=\"" + std::to_string(100 + 100 * j) + " " + std::to_string(300 + 10 * page) + "\" deep=\"" +
             std::to_string(10 + j) + "\"/>";
    }
    xml += "</Nodes" + std::to_string(page) + ">";
    // mapsRows below 6 leaves the last pages with nodes but no row in Maps. A value above 6 adds
    // nothing, as the loop ends at six pages.
    if (page < mapsRows) {
      const int start = level;
      // An empty page ends one before its start, which keeps the ranges of the following pages
      // unbroken.
      const int end = level + nodes[page] - 1;
      maps += "<Page StartIndex=\"" + std::to_string(start) + "\" EndIndex=\"" + std::to_string(end) +
              "\"><Back Visible=\"1\" position=\"" + std::to_string(512 + 200 * page) + " 384\" size=\"1024 768\"/></Page>";
    }
    level += nodes[page];
  }
  xml += maps + "</Maps>";
  // Ends with the closing "/>", so it must be the last thing appended to both arrow elements.
  const std::string arrowFrames = " anim_columns=\"4\" frames_count=\"4\" frame_normal=\"0\" frame_hover=\"1\" "
                                  "frame_pressed=\"2\" frame_disabled=\"3\"/>";
  xml += "<NextMap Visible=\"1\" Enable=\"1\" position=\"980 400\" size=\"40 40\" deep=\"20\"" + arrowFrames +
         "<PrevMap Visible=\"1\" Enable=\"1\" position=\"40 400\" size=\"40 40\" deep=\"20\"" + arrowFrames;
  xml += "<Play Visible=\"1\" Enable=\"1\" position=\"900 700\" size=\"100 40\" deep=\"20\"/>";
  // The tag stays open here so that the optional selected pictures can still be added as
  // attributes; the "/>" after them closes it. The indices follow the order of pictureNames().
  xml += std::string("<NodeButton Visible=\"1\" Enable=\"1\" size=\"40 40\" PictureGold=\"") + pictures[0] +
         "\" PictureSilver=\"" + pictures[1] + "\" PictureCompleted=\"" + pictures[2] + "\" PictureNew=\"" +
         pictures[3] + "\" PictureSelected=\"" + pictures[4] + "\" PictureDisabled=\"" + pictures[5] + "\"";
  if (selectedResultPictures) {
    xml += std::string(" PictureGoldSelected=\"") + pictures[6] + "\" PictureSilverSelected=\"" + pictures[7] +
           "\" PictureCompletedSelected=\"" + pictures[8] + "\"";
  }
  xml += "/>";
  if (shelf) {
    xml += "<Page Class=\"Text\" Tag=\"PageNumber\" Visible=\"1\" position=\"400 30\" String=\"-\"/>"
           "<Won Class=\"Text\" Tag=\"LevelsWon\" Visible=\"1\" position=\"600 30\" String=\"-\"/>"
           "<Bar Class=\"ProgressFloat\" Tag=\"LevelsBar\" Visible=\"1\" position=\"700 30\" size=\"100 10\" "
           "Side=\"1\"/>"
           "<Gold Class=\"Text\" Tag=\"Medals\" Visible=\"1\" position=\"900 30\" String=\"-\"/>";
  }
  if (clouds) {
    xml += "<Clouds Visible=\"1\" Enable=\"1\" MaxStartClouds0=\"1\" Period0=\"3 5\" Period1=\"3 5\" Period2=\"3 5\" "
           "YInterval0=\"50 100\" YInterval1=\"50 100\" YInterval2=\"50 100\">"
           "<A type=\"0\" Speed=\"20\" size=\"100 40\"/><B type=\"1\" Speed=\"20\" size=\"100 40\"/>"
           "<C type=\"2\" Speed=\"20\" size=\"100 40\"/></Clouds>";
  }
  if (fadeEffect) xml += "<FadeEffect position=\"512 384\" size=\"1024 768\"/>";
  xml += "<ContinueGameString>Continue the saved game of level {level} (page {page})? No deletes it.</ContinueGameString>"
         "<BeginGameString>Start level {level} (page {page})?</BeginGameString></Map>";
  return xml;
}

std::vector<std::pair<std::string, std::string>> MapLayout::files() const {
  // The effect's pyro_file must name the path of the particle entry after it, and the dialog's
  // medal uses the gold picture, entry 0 of pictureNames().
  return {
      {"Map/Map.xml", mapXml()},
      {"Effects/NewMapNodePyro.xml",
       "<Pyro Visible=\"1\" Enable=\"1\" Loop=\"1\" pyro_file=\"Effects/fx/spark.ptfx\"/>"},
      {"Effects/fx/spark.ptfx",
       "<effect version=\"1\"><emitter name=\"spark\" rate=\"20\" life=\"0.5\"/></effect>"},
      {"UI/EndGameDlg.xml",
       "<EndGame Visible=\"1\" Enable=\"1\" position=\"512 384\" size=\"400 200\" deep=\"15000\">"
       "<OkBtn Visible=\"1\" Enable=\"1\" position=\"512 440\" size=\"100 40\" deep=\"15001\"/>"
       "<Text Visible=\"1\" position=\"512 360\" size=\"300 80\" deep=\"15001\"/>"
       "<Medal Visible=\"1\" position=\"512 300\" size=\"64 64\" deep=\"15001\" Picture=\"" +
           std::string(pictureNames()[0]) + "\"/></EndGame>"},
  };
}

} // namespace test
