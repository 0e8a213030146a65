"""The validator's rules of the question and message panels and the options
(tools/check_dialog_data.py) over the generated data: each seeded mistake fails
naming its file and element, and the templated files are read through their
copy."""
import unittest

from test_check_game_data import SeededTreeTest, edited, generated, replaced  # puts tools/ on the path first


class DialogRulesTest(SeededTreeTest):

    def testSeededMistakesFailNamingFileAndElement(self):
        cases = [
            ("question without StyleCommon, whose template loses it",
             replaced("Common/PanelYesNo.xml", '<Hint remove="1"/>', '<Hint remove="1"/><StyleCommon remove="1"/>'),
             (), "Common/PanelYesNo.xml: <PanelYesNo>", '"StyleCommon" is missing'),
            ("options copying a template without StyleCommon",
             edited("MainMenu/Options.xml", ('copy="Common/DialogBase.xml|"', 'copy="Common/DialogBase.xml|Hint"'),
                    ("<StyleCommon ", "<Style "), ("</StyleCommon>", "</Style>")),
             (), "MainMenu/Options.xml: <Options>", '"StyleCommon" is missing'),
            ("system message below 14000",
             replaced("MainMenu/SystemMessage.xml", 'deep="15002"', 'deep="13500"'),
             (), "MainMenu/SystemMessage.xml: <OkButton>", "above every dialog"),
            ("dialog in the next state's band",
             replaced("MainMenu/YesNoExit.xml", 'deep="12002"', 'deep="13002"'),
             (), "MainMenu/YesNoExit.xml: <YesButton>", "dialogs' band"),
            ("inherited answer button that takes no clicks",
             replaced("Common/DialogBase.xml", '<NoButton Visible="1" Enable="1"', '<NoButton Visible="1"'),
             (), "Common/PanelYesNo.xml: <NoButton>", 'Enable="1"'),
            ("hidden OK", replaced("MainMenu/SystemMessage.xml", '<OkButton Visible="1"', '<OkButton Visible="0"'),
             (), "MainMenu/SystemMessage.xml: <OkButton>", 'Visible="1"'),
            ("particle layout without an effect",
             replaced("MainMenu/SystemMessage.xml", "<Background>",
                      '<BackPyro><Pyro Visible="1" Enable="1"/></BackPyro><Background>'),
             (), "MainMenu/SystemMessage.xml: <Pyro>", "names no effect file"),
            ("the toolkit's yes/no layout gone", {}, ("UI/YesNo.xml",), "UI/YesNo.xml: (file)", "missing"),
            ("the deletion question over the list of players",
             replaced("UI/YesNo.xml", 'position="512 277" size="440 210"', 'position="512 384" size="440 240"'),
             (), "UI/YesNo.xml: <Panel", "covers the list of players"),
            ("a BCommon folder", {"BCommon/PanelYesNo.xml": generated()["Common/PanelYesNo.xml"]}, (),
             "BCommon/PanelYesNo.xml: (file)", "no BCommon/ folder"),
            ("a question's text box reaching down to its buttons",
             replaced("Common/DialogBase.xml", 'position="548 340" size="340 150"', 'position="548 360" size="340 150"'),
             (), "Common/PanelYesNo.xml: <Text", "the question's text box ends at 435, under the top of its buttons"),
            ("the leave question's lines on the buttons, its first line on the box's middle",
             replaced("Common/DialogBase.xml", 'position="548 340" size="340 150" deep="12001" WrapText="1" '
                      'Interlinear="22" VerticalAlign="0"',
                      'position="548 350" size="340 110" deep="12001" WrapText="1" Interlinear="22"'),
             (), "UI/GameMenu.xml: <ExitCurrentGameString", "its buttons start at 426"),
        ]
        self.assertEachCaseFails(cases)


if __name__ == "__main__":
    unittest.main()
