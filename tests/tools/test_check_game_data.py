"""The game's data rules of the validator (tools/check_game_data.py) over the
generated game data: the data passes as generated, and each seeded mistake
(one per rule group) fails naming its file and element. Also the generator's
guard against two parts writing one path."""
import os
import re
import shutil
import sys
import tempfile
import unittest

CHECKOUT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(CHECKOUT, "tools"))

import check_data  # noqa: E402
import check_game_data  # noqa: E402
import gen_data  # noqa: E402
from datagen import content  # noqa: E402

GENERATED = None


def generated():
    """The whole data root as the build makes it (made once: the music takes a while)."""
    global GENERATED
    if GENERATED is None:
        tree = gen_data.read_tree(os.path.join(CHECKOUT, "data"))
        tree.update(content.build())
        GENERATED = tree
    return GENERATED


def replaced(path, old, new):
    data = generated()[path]
    encoding = "utf-16-le" if data[:2] == b"\xff\xfe" else "utf-8"
    old_bytes, new_bytes = old.encode(encoding), new.encode(encoding)
    assert old_bytes in data, (path, old)
    return {path: data.replace(old_bytes, new_bytes, 1)}


def edited(path, *pairs):
    """The UTF-8 file with each (old, new) replaced once, in order."""
    data = generated()[path]
    for old, new in pairs:
        assert old.encode("utf-8") in data, (path, old)
        data = data.replace(old.encode("utf-8"), new.encode("utf-8"), 1)
    return {path: data}


def check_tree(folder, changes=None, removed=()):
    """The validator's findings over the generated tree with the changes made
    and the removed paths left out, written to folder/Data."""
    tree = dict(generated())
    tree.update(changes or {})
    root = os.path.join(folder, "Data")
    shutil.rmtree(root, ignore_errors=True)
    for rel, data in tree.items():
        if rel in removed:
            continue
        full = os.path.join(root, *rel.split("/"))
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as f:
            f.write(data)
    return check_data.check(root)


class SeededTreeTest(unittest.TestCase):
    """The generated tree written to a folder of its own with seeded changes,
    and the validator's findings over it."""

    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.folder)

    def check(self, changes=None, removed=()):
        return check_tree(self.folder, changes, removed)

    def assertEachCaseFails(self, cases):
        """cases: (name, changes, removed paths, where, problem); each must give
        a finding that starts with where and names the problem."""
        for name, changes, removed, where, problem in cases:
            with self.subTest(name):
                lines = self.check(changes, removed)
                self.assertTrue(lines, "no finding")
                self.assertTrue(any(l.startswith(where) and problem in l for l in lines), lines)


class GameRulesTest(SeededTreeTest):

    def testGeneratedDataPasses(self):
        self.assertEqual(self.check(), [])

    def testSeededMistakesFailNamingFileAndElement(self):
        cases = [
            ("mixed-name list", replaced("GameSounds.xml", '<Sound id="base_fall"', '<Noise id="base_fall"'),
             "GameSounds.xml: <Sounds>", "mixes element names"),
            ("undeclared sound id", replaced("Units/Rocks.xml", 'sound_id="rocks_crack"', 'sound_id="rocks_roll"'),
             "Units/Rocks.xml: <S> line", 'sound id "rocks_roll" is not declared'),
            ("briefing that does not exist", replaced("Levels/n0.xml", 'BreafId="start"', 'BreafId="intro"'),
             "Levels/n0.xml: <B> line", 'BreafId="intro"'),
            ("status-panel flash without a life", replaced("Effects/CompleteTaskEffect.xml", 'LiveTime="1.2"', ''),
             "Effects/CompleteTaskEffect.xml: <CompleteTaskEffect>", "needs a LiveTime above 0"),
            ("status-panel flash that loops", replaced("UI/PanelStatus.xml", 'LiveTime="1.2"', 'LiveTime="1.2" Loop="1"'),
             "UI/PanelStatus.xml: <PyroEffect", "no Loop or Recreate"),
            ("particle layout without effect file",
             replaced("Effects/Fall.xml", 'pyro_file="Effects/fx/dust.ptfx"', 'pyro_file=""'),
             "Effects/Fall.xml: <BaseDust> line", "names no effect file"),
            ("selection beyond the sets", replaced("Units/Units.xml", 'Selection="2"', 'Selection="3"'),
             "Units/Units.xml: <L> line", "Selection 3: there are 2 selection sets"),
            ("level count beyond the files", replaced("Game/Game.xml", "<LevelsCount>8<", "<LevelsCount>9<"),
             "Game/Game.xml: <Game>", "Levels/n8.xml is missing"),
            ("uncovered character", replaced("UI/PanelStatus.xml", 'String="Menu"', 'String="\u4e2d"'),
             "UI/PanelStatus.xml: <Text> line", "U+4E2D"),
            ("tip text the font lacks", replaced("Levels/n0.xml", "Now clear the rocks", "Now clear the \u4e2d"),
             "Levels/n0.xml: <T> line", "U+4E2D"),
            ("Class on a data element", replaced("UI/PanelStatus.xml", '<Aim ', '<Aim Class="Form" '),
             "UI/PanelStatus.xml: <Aim> line", "no Class"),
            ("modal tip view below the tips", replaced("UI/ModalTutorView.xml", 'deep="9800"', 'deep="8000"'),
             "UI/ModalTutorView.xml: <ModalTutorView>", "outside its band"),
            ("type a level does not configure", replaced("Levels/n0.xml", 'Type="Rocks"', 'Type="Boulder"'),
             "Levels/n0.xml: <B> line", 'Type="Boulder"'),
            ("matrix cell without a state", replaced("Units/Road.xml", 'idle="bridge"', 'idle="span"'),
             "Units/Road.xml: <L> line", 'idle="span"'),
            ("second tip of one event type", replaced("Levels/n0.xml", 'tip_type="2" event_type="5"',
                                                      'tip_type="2" event_type="5"/><T tip_type="0" event_type="5"'),
             "Levels/n0.xml: <T> line", "second tip of event type 5"),
            ("cataclysm index beyond the list", replaced("Levels/n1.xml", 'AppearOnCataclysm="0"',
                                                         'AppearOnCataclysm="1"'),
             "Levels/n1.xml: <B> line", "AppearOnCataclysm=1: the level has 1 cataclysms"),
            ("alternative the puppy lacks", replaced("Levels/n1.xml", 'ViewStateId="spotted"', 'ViewStateId="curly"'),
             "Levels/n1.xml: <B> line", 'ViewStateId="curly"'),
            ("auto-production every frame", replaced("Levels/n0.xml", 'AutoProduceTime="30"', 'AutoProduceTime="0"'),
             "Levels/n0.xml: <Level>", "AutoProduceTime must be above 0"),
            ("period of zero", replaced("UI/BreafPanel.xml", 'ColorPeriod="1.2"', 'ColorPeriod="0"'),
             "UI/BreafPanel.xml: <BreafPanel>", "ColorPeriod must be given"),
            ("speech text that never updates", replaced("UI/BreafPanel.xml", '<TextDown Enable="1"', '<TextDown'),
             "UI/BreafPanel.xml: <TextDown> line", 'needs Enable="1"'),
            ("eyes that never open again after a blink",
             replaced("UI/BreafPanel.xml", '<ReporterEyeLeft Visible="1" Enable="1"', '<ReporterEyeLeft Visible="1"'),
             "UI/BreafPanel.xml: <ReporterEyeLeft> line", 'needs Enable="1"'),
            ("mini briefing that never counts down", replaced("UI/MiniBreafing.xml", 'Visible="1" Enable="1"',
                                                              'Visible="1"'),
             "UI/MiniBreafing.xml: <MiniBreafing>", 'needs Enable="1"'),
            ("silver share of one", replaced("Game/Game.xml", "<GoldSilverDeltaParam>0.2<",
                                             "<GoldSilverDeltaParam>1<"),
             "Game/Game.xml: <Game>", "GoldSilverDeltaParam"),
            ("resource log entry naming no file", replaced("res_log.xml", 'Path="Units/Rocks.xml"',
                                                           'Path="Units/Boulder.xml"'),
             "res_log.xml: <Tag> line", 'Path="Units/Boulder.xml": no such file'),
            ("resource log entry of no resource kind", replaced("res_log.xml", 'Path="Units/Rocks.xml"',
                                                                'Path=".positions"'),
             "res_log.xml: <Tag> line", "names no kind of resource"),
            ("flying label that never flies", replaced("Effects/FlyingIconText.xml", 'Visible="1" Enable="1" size="0 0"',
                                                        'Visible="1" size="0 0"'),
             "Effects/FlyingIconText.xml: <FlyingIconText>", 'needs Enable="1"'),
            ("goal description that never lays out", replaced("UI/PanelStatus.xml",
                                                              'Class="MultiLineText" Tag="Desc" Enable="1"',
                                                              'Class="MultiLineText" Tag="Desc"'),
             'UI/PanelStatus.xml: <Desc Tag="Desc"', 'needs Enable="1"'),
            ("composite look without a picture", replaced("Units/Mill.xml", ' Picture="Textures/units.atlas:mill_body.png"',
                                                          ''),
             "Units/Mill.xml: <S", "has a size and no Picture"),
            ("broken mill drawn as a small mark", replaced("Units/Mill.xml", 'mill_broken.png" size="48 48"',
                                                           'mill_broken.png" size="32 32"'),
             "Units/Mill.xml: <L> line", 'damageIdle="broken" draws 44% of the idle look "turning"'),
            ("raised mill without its wheel",
             replaced("Units/Mill.xml", '<P size="40 40" posoffset="0 -20" deep_offset="1" '
                                        'Picture="Textures/units.atlas:mill_wheel.png"',
                      '<P size="40 40" posoffset="0 -20" deep_offset="1" Picture="Textures/units.atlas:mill_big.png"'),
             "Units/Mill.xml: <L> line", 'idle="big" drops the part Textures/units.atlas:mill_wheel.png'),
            ("tooltip line that never lays out", replaced("UI/Tooltip.xml", '<tooltiptext Enable="1"', '<tooltiptext'),
             "UI/Tooltip.xml: <tooltiptext>", 'needs Enable="1"'),
            ("goal count that flashes as the level starts",
             replaced("UI/PanelStatus.xml", 'Tag="Text" position="16 0" deep="8003" Visible="1" String=""',
                      'Tag="Text" position="16 0" deep="8003" Visible="1" String="0"'),
             'UI/PanelStatus.xml: <Text Tag="Text"', "must start empty"),
            ("building under the level finish panel", replaced("Levels/n4.xml", 'Position="400 528"',
                                                               'Position="512 720"'),
             "Levels/n4.xml: <B> line", "Steel at 512 720 lies under the level finish panel"),
            ("load screen under the tooltips", replaced("UI/Load.xml", 'deep="11002"', 'deep="8500"'),
             "UI/Load.xml: <Text> line", "outside its band"),
            ("repair price where no repair reads it",
             replaced("Units/Units.xml", '<RepairRes>\n\t\t\t\t\t<R Name="Steel" Count="2"/>\n\t\t\t\t</RepairRes>',
                      ''),
             "Levels/n5.xml: <B> line", "IsDamaged: its repair costs nothing"),
            ("tip list whose block has no columns",
             replaced("UI/Tooltip.xml", 'Compact="0" ShowIfZero="0" ShowWithX="0" linear_offset="56 0"',
                      'ShowIfZero="0" ShowWithX="0" linear_offset="56 0" compact_offset="0 20"'),
             "UI/Tooltip.xml: <in_res> line", 'compact_offset="0 20": two items share one spot'),
            ("tip list whose row does not move",
             replaced("UI/Tooltip.xml", 'linear_offset="56 0"', 'linear_offset="0 0"'),
             "UI/Tooltip.xml: <in_res> line", 'linear_offset="0 0": two items share one spot'),
            ("wait for a key that comes last", replaced("Levels/n0.xml", 'type="3" start="3.5"', 'type="3" start="9"'),
             "Levels/n0.xml: <A> line", 'the wait for a key is the last action of briefing "start"'),
            ("pan that comes last",
             replaced("Levels/n0.xml", 'start="8.5" duration="0" text="" target="592 400"',
                      'start="8.5" duration="0" text="" target="600 400"'),
             "Levels/n0.xml: <A> line", 'the pan is the last action of briefing "start"'),
            ("reporter the pan brings up who never speaks",
             replaced("Levels/n0.xml", 'type="1" start="5.5" duration="3" text="The rocks block the way. Clear them '
                                       'to win!"', 'type="3" start="5.5" duration="3" text=""'),
             "Levels/n0.xml: <A> line", 'the left reporter of briefing "start" comes up and says nothing: it stands '
                                        "beside the forward button"),
            ("reporter replaced before it speaks",
             replaced("Levels/n0.xml", 'type="1" start="0.5"', 'type="1" start="6"'),
             "Levels/n0.xml: <A> line", 'the right reporter of briefing "start" comes up and says nothing before '
                                        "the left one replaces it"),
            ("reporter whose words a last focus takes down",
             replaced("Levels/n0.xml", 'type="2" start="8.5"', 'type="0" start="8.5"'),
             "Levels/n0.xml: <A> line", 'the left reporter of briefing "start" stands beside the forward button at '
                                        "the end with its words gone"),
            ("speech with no words",
             replaced("Levels/n4.xml", 'text="Build the mill here, then raise it with steel."', 'text=" "'),
             "Levels/n4.xml: <A> line", 'a speech of briefing "start" has no words'),
            ("timed text longer than its banner",
             replaced("Levels/n0.xml", "Click the coins to collect them",
                      "Click the coins to collect them, then wait for the stock to pay for the rocks and "
                      "clear them before the gold time runs out; the silver time follows, and after it the "
                      "level is still won, only without a medal"),
             "Levels/n0.xml: <T> line", "does not fit its banner (UI/MiniBreafing.xml)"),
            ("pointer tip longer than its panel",
             replaced("Levels/n0.xml", "Now clear the rocks",
                      "Now clear the rocks: a hero walks there with his pick and works until they are gone, "
                      "and the way behind them opens for the heroes who come after him"),
             "Levels/n0.xml: <T> line", "does not fit its banner (UI/ModalTutorView.xml)"),
            ("one word wider than the banner", replaced("Levels/n0.xml", "Now clear the rocks", "W" * 40),
             "Levels/n0.xml: <T> line", "wider than the text: " + "W" * 40),
            ("modal tip pointing at its base while it speaks of the ford",
             replaced("Levels/n3.xml", 'laid." target="528 400"', 'laid."'),
             "Levels/n3.xml: <T> line", "points at 144 400 (Base) where its text speaks of Brick, Ford"),
            ("pointer tip pointing away from the unit it names",
             replaced("Levels/n0.xml", 'text="Now clear the rocks"', 'text="Now clear the rocks" target="144 400"'),
             "Levels/n0.xml: <T> line", "points at 144 400 (Base) where its text speaks of Rocks"),
            ("modal tip naming nothing, pointing at no unit",
             replaced("Levels/n1.xml", 'text="Heroes work from the base. Click things to give them orders."',
                      'text="Heroes work from here. Click things to give them orders." target="900 700"'),
             "Levels/n1.xml: <T> line", "points at 900 700 (no unit) where its text speaks of Base"),
            ("timed text whose lines start at the banner's middle",
             replaced("UI/MiniBreafing.xml", ' VerticalAlign="0"', ""),
             "Levels/n4.xml: <T> line", "3 lines of 18 points"),
            ("a resource the string table does not name",
             replaced("sys/strings.xml", "<text>Money</text>", "<text>Coins</text>"),
             "Units/Money.xml: <Money", '"Money" has no player\'s name in sys/strings.xml'),
            ("a unit type whose name is left empty",
             replaced("sys/strings.xml", "<translation>Pump station</translation>", "<translation></translation>"),
             "Units/PipeStation.xml: <PipeStation", '"PipeStation" has no player\'s name'),
            ("a player's name that is an id",
             replaced("sys/strings.xml", "<translation>Pump station</translation>",
                      "<translation>PipeStation</translation>"),
             "sys/strings.xml: (file)", '"PipeStation" reads "PipeStation"'),
            ("a resource name wider than the counter's title",
             replaced("sys/strings.xml", "<translation>Batteries</translation>",
                      "<translation>Rechargeable batteries</translation>"),
             'UI/Tooltip.xml: <M Tag="UnitName"', "wider than the title of StatusResourceTip"),
            ("a briefing button whose label overflows it",
             replaced("UI/BreafPanel.xml", 'String="Skip"', 'String="Skip the whole briefing"'),
             "UI/BreafPanel.xml: <FwdButton", 'the label "Skip the whole briefing"'),
            ("a briefing's end label, translated, wider than its button",
             replaced("sys/strings.xml", "<translation>Play now</translation>",
                      "<translation>Start playing the level</translation>"),
             "UI/BreafPanel.xml: <FwdButton", 'the label "Start playing the level"'),
            ("a not-kept line wider than the finish panel",
             replaced("sys/strings.xml", "<translation>Result not kept: you have a saved game.</translation>",
                      "<translation>Result not kept: you have a saved game, which the map asks about first."
                      "</translation>"),
             'UI/PanelLevelFinish.xml: <NotKeptText', "the finish panel has room for 464"),
            ("a not-kept line the string table leaves empty",
             replaced("sys/strings.xml", "<translation>Result not kept: no player is chosen.</translation>",
                      "<translation></translation>"),
             "sys/strings.xml: (file)", '"Result not kept: no player" has no player\'s words'),
            ("a not-kept line on the finish panel's frame",
             replaced("UI/PanelLevelFinish.xml", 'position="512 751"', 'position="512 758"'),
             'UI/PanelLevelFinish.xml: <NotKeptText', "reaches past the finish panel's frame"),
            ("running bonus's bar across the income label",
             replaced("Units/BonusSpeedHero.xml", 'position="126 121" size="64 8" deep="8100"',
                      'position="100 96" size="64 8" deep="8100"'),
             "Units/BonusSpeedHero.xml: <Progress> line", "covers the income bar's label plate (56 77 to 232 99"),
            ("running bonus's badge on the income bar",
             replaced("Units/BonusSpeedHero.xml", 'position="72 121"', 'position="180 90"'),
             "Units/BonusSpeedHero.xml: <Icon> line", "covers the income bar ("),
            ("running bonus's trough given no place",
             replaced("Units/BonusSpeedHero.xml", 'position="126 121" size="64 8" deep="8099"',
                      'size="64 8" deep="8099"'),
             "Units/BonusSpeedHero.xml: <Substrate> line", "covers the status panel (0 0 to 1024 64"),
            # What a resume could not bring back as it was left.
            ("buildings sharing a cell", replaced("Levels/n2.xml", '<B Type="Cart"',
                                                  '<B Type="Road" Position="720 432"><FreeCells><C Pos="22 12"/>'
                                                  '</FreeCells></B><B Type="Cart"'),
             "Levels/n2.xml: <B> line", "Road shares the cell 22 12 with the Well on line"),
            ("cells kept as they were by a level a building reaches",
             replaced("Units/Units.xml", '<L FreeCell="1"/>', '<L/>'),
             "Levels/n0.xml: <B> line", "Rocks has own cells and may stand at level 1, whose FreeCell is 2"),
            ("pile with a goal that falls again", replaced("Levels/n2.xml", 'FallingDelay="1"/>',
                                                            'FallingDelay="1" TargetType="3"/>'),
             "Levels/n2.xml: <B> line", "Money falls again (FallingDelay 1) and has a goal (TargetType 3)"),
            ("second flood barrier", replaced("Levels/n6.xml", '<B Type="Puppy"',
                                              '<B Type="BarrierFlood" Position="688 384"/><B Type="Puppy"'),
             "Levels/n6.xml: <B> line", "a second flood barrier"),
        ]
        self.assertEachCaseFails([(name, changes, (), where, problem) for name, changes, where, problem in cases])

    def testEveryNotKeptReasonOfTheProgramIsChecked(self):
        """The finish panel's keys as the program names them: a reason the
        validator does not know would go unchecked for words and width."""
        with open(os.path.join(CHECKOUT, "game", "scene", "LevelFinishPanel.cpp"), encoding="utf-8") as f:
            program = set(re.findall(r'L"(Result not kept: [^"]*)"', f.read()))
        self.assertTrue(program)
        self.assertEqual(set(check_game_data.NOT_KEPT_KEYS), program)


class GeneratorPartsTest(unittest.TestCase):
    def testTwoPartsWritingOnePathStopTheGenerator(self):
        files = {"Units/Mill.xml": b"a"}
        with self.assertRaisesRegex(ValueError, "units/mill.xml|Units/MILL.xml"):
            content.add_part(files, "second", {"Units/MILL.xml": b"b"})


if __name__ == "__main__":
    unittest.main()
