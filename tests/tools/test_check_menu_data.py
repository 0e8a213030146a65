"""The validator's rules of the menus (tools/check_menu_data.py) over the
generated data: each seeded mistake fails naming its file and element."""
import unittest

from test_check_game_data import SeededTreeTest, edited, generated, replaced  # puts tools/ on the path first


class MenuRulesTest(SeededTreeTest):

    def testSeededMistakesFailNamingFileAndElement(self):
        photo = generated()["Textures/photo.jpg"]
        png = generated()["Textures/back.png"]
        cases = [
            ("in-game menu without Style",
             edited("UI/GameMenu.xml", ("<Style ", "<Look "), ("</Style>", "</Look>")),
             (), "UI/GameMenu.xml: <GameMenu>", '"Style" is missing (loading fails with "Style")'),
            ("first user's name box without MaxLength",
             replaced("MainMenu/FirstUser.xml", ' MaxLength="360"', ""),
             (), "MainMenu/FirstUser.xml: <NameEdit", "gives no MaxLength"),
            ("first user's name box of another width",
             replaced("MainMenu/FirstUser.xml", 'MaxLength="360"', 'MaxLength="280"'),
             (), "MainMenu/FirstUser.xml: <NameEdit", "360 points wide"),
            ("picker's name box too narrow for a name",
             replaced("MainMenu/SelectUser.xml", 'MaxLength="280"', 'MaxLength="40"'),
             (), "MainMenu/SelectUser.xml: <NameEdit", "must fit a name"),
            ("third logo card gone", {}, ("logo/logo3.jpg",), "logo/logo3.jpg: (file)", "logo card is missing"),
            ("logo card of the wrong size", {"logo/logo2.jpg": photo}, (), "logo/logo2.jpg: (picture)",
             "256 x 192: a logo card is 1024 x 768"),
            ("logo card that is no JPEG", {"logo/logo.jpg": png}, (), "logo/logo.jpg: (picture)", "not a JPEG"),
            ("the stand-alone picker's layout gone", {}, ("MainMenu/SelectUser.xml",),
             "MainMenu/SelectUser.xml: (file)", "the layout is missing"),
            ("the toolkit's picker layout gone", {}, ("UI/SelectUser.xml",),
             "UI/SelectUser.xml: (file)", "the layout is missing"),
            ("main screen without its Play button",
             edited("MainMenu/MainScreen.xml", ("<PlayButton ", "<PlayBtn "), ("</PlayButton>", "</PlayBtn>")),
             (), "MainMenu/MainScreen.xml: <MainScreen>", '"PlayButton" is missing'),
            ("the change-player panel's OK for a listed name says Play",
             replaced("UI/SelectUser.xml", 'StringOK="OK"', 'StringOK="Play"'),
             (), "UI/SelectUser.xml: <SelectUser>", 'OK reads "Play now": it only chooses the player'),
            ("the picker's OK label says Play",
             replaced("MainMenu/SelectUser.xml", 'String="OK"', 'String="Play"'),
             (), "MainMenu/SelectUser.xml: <OkButton", 'OK reads "Play now"'),
            ("picker without its deletion question",
             replaced("MainMenu/SelectUser.xml", 'StringConfirm="', 'StringAsk="'),
             (), "MainMenu/SelectUser.xml: <SelectUser>", "StringConfirm is missing"),
            ("waving flag that does not take frames",
             replaced("MainMenu/Credits.xml", 'Tag="Flag" Visible="1" Enable="1"', 'Tag="Flag" Visible="1"'),
             (), 'MainMenu/Credits.xml: <Picture Tag="Flag">', 'Enable="1": it moves'),
            ("hidden sparkle", replaced("MainMenu/Back.xml", 'Tag="Sparkle" Visible="1"', 'Tag="Sparkle"'),
             (), 'MainMenu/Back.xml: <Pyro Tag="Sparkle">', 'Visible="1": it moves'),
            ("sparkle naming no effect file",
             replaced("MainMenu/Back.xml", 'pyro_file="Effects/fx/spark.ptfx"', 'pyro_file="Effects/fx/none.ptfx"'),
             (), 'MainMenu/Back.xml: <Pyro Tag="Sparkle">', "no such file"),
            ("backdrop without its own Visible",
             replaced("MainMenu/Back.xml", '<Back Visible="1" ', "<Back "),
             (), "MainMenu/Back.xml: <Back>", 'own Visible="1"'),
            ("in-game menu button that takes no clicks",
             replaced("UI/GameMenu.xml", '<MapButton Visible="1" Enable="1"', '<MapButton Visible="1"'),
             (), "UI/GameMenu.xml: <MapButton", 'Enable="1": it takes clicks'),
            ("credits over the next dialog's band",
             replaced("MainMenu/Credits.xml", 'position="512 640" size="180 52" deep="12002"',
                      'position="512 640" size="180 52" deep="13002"'),
             (), "MainMenu/Credits.xml: <ReturnButton", "outside 12000 to 12999"),
            ("main screen under its backdrop",
             replaced("MainMenu/MainScreen.xml", 'size="0 0" deep="1000"', 'size="0 0" deep="50"'),
             (), "MainMenu/MainScreen.xml: <MainScreen", "outside 1000 to 9999"),
        ]
        self.assertEachCaseFails(cases)


if __name__ == "__main__":
    unittest.main()
