"""The validator's rules of the level map, its node effect and the end-of-game
dialog (tools/check_map_data.py) over the generated data: each seeded mistake
fails naming its file and element."""
import unittest

from test_check_game_data import SeededTreeTest, edited, replaced  # puts tools/ on the path first
from datagen import mapscreen  # noqa: E402
from datagen.xmlout import utf8_bytes  # noqa: E402

MAP = "Map/Map.xml"
# The first page's stones as they once stood: the trail from the third stone to the last ran over the
# second and across the way to it.
LOOPING_STONES = [(300, 470), (660, 330), (420, 230), (800, 520)]
END_TEXT = "You have won every level of Quillmoor. Well done!"
CONTINUE = ("You have a saved game of level {level} (page {page}). Carry on where you left it? "
            "No deletes the saved game.")
NODE = '\t\t<Node pos="450 310" deep="1200"/>\n'
LAST_NODE = '\t\t<Node pos="840 280" deep="1200"/>\n'
EMPTY_PAGE = ('\t\t<Map StartIndex="8" EndIndex="7">\n\t\t\t<Back Visible="0" position="512 384" size="1024 768" '
              'deep="1000" Picture="Textures/bg/mapblank.png"/>\n\t\t</Map>\n')


class MapRulesTest(SeededTreeTest):

    def testSeededMistakesFailNamingFileAndElement(self):
        cases = [
            ("one node too many", replaced(MAP, NODE, NODE + NODE), "Map/Map.xml: <Map>",
             "the pages hold 9 nodes, LevelsCount is 8"),
            ("a level moved to page 1 behind its range",
             edited(MAP, (NODE, ""), (LAST_NODE, LAST_NODE + NODE)),
             "Map/Map.xml: <Map", "page 0 holds levels 0 to 2"),
            ("a page with nodes after an empty one",
             edited(MAP, (NODE, ""), ("<Nodes3/>", "<Nodes3>\n" + NODE + "\t</Nodes3>")),
             "Map/Map.xml: <Nodes3>", "pages with nodes come first"),
            ("nodes under two element names", replaced(MAP, NODE, NODE.replace("<Node ", "<Stone ")),
             "Map/Map.xml: <Nodes0>", "one element name"),
            ("five pages", replaced(MAP, EMPTY_PAGE, ""), "Map/Map.xml: <Maps", "Maps has 5 children"),
            ("equal page-button scales", replaced(MAP, 'SelectScale="1.25"', 'SelectScale="1"'),
             "Map/Map.xml: <MapButton0", "differ"),
            ("a cloud type without Period", replaced(MAP, ' Period1="11 18"', ""),
             "Map/Map.xml: <Clouds", "Period1"),
            ("a spawn period starting at 0", replaced(MAP, 'Period2="5 9"', 'Period2="0 9"'),
             "Map/Map.xml: <Clouds", "Period2"),
            ("a cloud of type 3", replaced(MAP, 'type="2"', 'type="3"'), "Map/Map.xml: <Cloud", "type is 0, 1 or 2"),
            ("a cloud that never moves", replaced(MAP, 'Speed="18"', 'Speed="0"'), "Map/Map.xml: <Cloud",
             "Speed other than 0"),
            ("a hidden cloud layer", replaced(MAP, '<Clouds Visible="1" Enable="1"', '<Clouds Visible="1"'),
             "Map/Map.xml: <Clouds", 'Enable="1"'),
            ("a Class on Nodes0", replaced(MAP, "<Nodes0>", '<Nodes0 Class="Form">'), "Map/Map.xml: <Nodes0",
             "no Class"),
            ("no main-menu button", replaced(MAP, 'Tag="MainMenuButton"', 'Tag="Menu"'), "Map/Map.xml: <Map",
             "MainMenuButton"),
            ("no page slide time", replaced(MAP, 'EffectTime="0.8"', 'EffectTime="0"'), "Map/Map.xml: <Map",
             "EffectTime must be above 0"),
            ("no right offset", replaced(MAP, ' RightXOffset="1536"', ""), "Map/Map.xml: <Map", "RightXOffset"),
            ("no fader", replaced(MAP, "<FadeEffect ", "<Fade "), "Map/Map.xml: <Map", '"FadeEffect" is missing'),
            ("a node picture missing", replaced(MAP, ' PictureSilver="Textures/map.atlas:node_silver"', ""),
             "Map/Map.xml: <NodeButton", "PictureSilver"),
            ("a node picture the atlas lacks",
             replaced(MAP, 'PictureGold="Textures/map.atlas:node_gold"',
                      'PictureGold="Textures/map.atlas:node_golden"'),
             "Map/Map.xml: <NodeButton", "no frame"),
            ("a question without text",
             replaced(MAP, ">%s<" % CONTINUE, "><"),
             "Map/Map.xml: <ContinueGameString", "has no text"),
            ("a continue question that names no level", replaced(MAP, "level {level} (page {page})", "this level"),
             "Map/Map.xml: <ContinueGameString", "{level} is missing"),
            ("a start question that names no page", replaced(MAP, "Start level {level} (page {page})?",
                                                             "Start level {level}?"),
             "Map/Map.xml: <BeginGameString", "{page} is missing"),
            ("the shelf without its medal count", replaced(MAP, 'Tag="Medals"', 'Tag="Gold"'),
             "Map/Map.xml: <Map", '"Medals"'),
            ("a count looked up in the string table",
             replaced(MAP, ' Localized="0"', ""),
             "Map/Map.xml: <Item", "Localized"),
            ("a button that does nothing", replaced(MAP, 'Class="Picture" Tag="LevelsTrough"',
                                                    'Class="LightButton" Tag="LevelsTrough"'),
             "Map/Map.xml: <Item", "does nothing"),
            ("a shelf text off its board", replaced(MAP, 'position="560 36"', 'position="560 96"'),
             "Map/Map.xml: <Item", "off its board"),
            ("the board under the clouds", replaced(MAP, 'deep="1299"', 'deep="1099"'),
             "Map/Map.xml: <Item", "under the clouds"),
            ("a money text without its coin", replaced(MAP, "<Coin ", "<Coins "), "Map/Map.xml: <Item",
             '"Coin"'),
            ("page 1 on page 0's background",
             replaced(MAP, 'StartIndex="4" EndIndex="7">\n\t\t\t<Back Visible="0" position="512 384" size="1024 768" '
                      'deep="1000" Picture="Textures/bg/map1.png"',
                      'StartIndex="4" EndIndex="7">\n\t\t\t<Back Visible="0" position="512 384" size="1024 768" '
                      'deep="1000" Picture="Textures/bg/map0.png"'),
             "Map/Map.xml: <Back", "page 1 shares its background Textures/bg/map0.png with page 0"),
            ("an effect layout naming no file",
             replaced("Effects/NewMapNodePyro.xml", ' pyro_file="Effects/fx/spark.ptfx"', ""),
             "Effects/NewMapNodePyro.xml: <NewMapNodePyro", "names no effect file"),
            ("the end dialog under the map", replaced("UI/EndGameDlg.xml", 'deep="2002"', 'deep="1500"'),
             "UI/EndGameDlg.xml: <OkBtn", "over the map"),
            ("the end dialog without its text", replaced("UI/EndGameDlg.xml", "<Text ", "<Words "),
             "UI/EndGameDlg.xml: <EndGameDlg", '"Text" is missing'),
            ("the end text calling the game a demo",
             replaced("UI/EndGameDlg.xml", 'String="%s"' % END_TEXT, 'String="You finished the demo!"'),
             "UI/EndGameDlg.xml: <Text", "calls the game a demo"),
            ("a question calling the game a demo",
             replaced(MAP, "Carry on where you left it?", "Carry on with the Demo?"),
             "Map/Map.xml: <ContinueGameString", "calls the game a demo"),
            ("a trail dot that heads back towards its stone",
             replaced(MAP, '<P pos="292 395"/>', '<P pos="262 445"/>'),
             "Map/Map.xml: <Way", "page 0: the way from stone 0 to stone 1 turns back at 262 445"),
            ("a page's trail left out",
             edited(MAP, ("<Trail>", "<Path>"), ("</Trail>", "</Path>")),
             "Map/Map.xml: <Map", "page 0 has 4 stones: its Trail needs 3 ways"),
            ("stones whose trail loops back past a stone and across itself",
             {MAP: self.map_with_stones(0, LOOPING_STONES)},
             "Map/Map.xml: <Way", "the way from stone 2 to stone 3 runs over stone 1"),
            ("the same stones: two ways of a page crossing",
             {MAP: self.map_with_stones(0, LOOPING_STONES)},
             "Map/Map.xml: <Way", "the way from stone 2 to stone 3 crosses the way from stone 0 to stone 1"),
        ]
        self.assertEachCaseFails([(name, changes, (), where, problem) for name, changes, where, problem in cases])

    @staticmethod
    def map_with_stones(page, stones):
        """Map/Map.xml as the generator writes it with the page's stones, and its trail, moved."""
        shipped = mapscreen.NODES[page]
        mapscreen.NODES[page] = stones
        try:
            return utf8_bytes(mapscreen.level_map(), "The level map with moved stones.")
        finally:
            mapscreen.NODES[page] = shipped


if __name__ == "__main__":
    unittest.main()
