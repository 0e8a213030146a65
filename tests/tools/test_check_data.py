"""The data validator (tools/check_data.py) over a small tree made here: the
tree passes as made, and each seeded mistake fails with its file and element."""
import os
import shutil
import sys
import tempfile
import unittest

CHECKOUT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(CHECKOUT, "tools"))

import check_data  # noqa: E402
from datagen import atlas, pixelfont  # noqa: E402
from datagen.draw import Canvas, png_bytes  # noqa: E402
from datagen.xmlout import E, binary_bytes, utf16_bytes, utf8_bytes  # noqa: E402

FONT = pixelfont.bake(pixelfont.ASCII, 2)
PICTURE = Canvas(8, 8, supersample=1).finish()


def layout(sub_pictures=None, string="Hello", flag="1", frame="coin", space=None):
    """space: the text's SpaceWidth attribute, {} for none; the pixel font's space is 12 points wide."""
    space = {"SpaceWidth": "12"} if space is None else space
    pictures = sub_pictures or [E("Picture", Tag="a", Visible="1", Picture="Textures/a.atlas:" + frame)]
    return E("Screen",
             E("Item", Class="TextLine", Tag="hello", Visible="1", Font="Fonts/f.fnt", Texture="Fonts/f.png",
               String=string, **space),
             E("Item", E("SubPictures", *pictures), Class="Composite", Tag="box", Visible=flag,
               Picture="Textures/plain.png"),
             Visible="1", Enable="1", position="512 384", Picture="Textures/plain.png")


def base_files():
    art = atlas.pack({"coin": PICTURE}, "Textures/a.png")
    return {
        "sys/constants.xml": utf8_bytes(E("constants", E("game", app_directory="Q"), E("graphics", back_color="0xFF000000"))),
        "sys/strings.xml": utf16_bytes(E("strings", E("entry", E("text", _text="Hello"),
                                                      E("translation", _text="Hi")))),
        "Fonts/f.fnt": FONT.fnt,
        "Fonts/f.png": png_bytes(FONT.image),
        "Textures/a.atlas": art.document,
        "Textures/a.png": png_bytes(art.image),
        "Textures/plain.png": png_bytes(PICTURE),
        "UI/screen.xml": utf8_bytes(layout()),
        "UI/screenbin.xml": binary_bytes(layout(), hashed=True),
    }


class CheckDataTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.folder)
        self.tree = os.path.join(self.folder, "Data")

    def write(self, files, root=None):
        for rel, data in files.items():
            full = os.path.join(root or self.tree, rel)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "wb") as f:
                f.write(data)

    def testTreeAsMadePasses(self):
        self.write(base_files())
        self.assertEqual(check_data.check(self.tree), [])

    def testSeededMistakesFailNamingFileAndElement(self):
        mixed = [E("Picture", Tag="a", Visible="1", Picture="Textures/plain.png"),
                 E("Pic", Tag="b", Visible="1", Picture="Textures/plain.png")]
        cases = [
            ("mixed-name list", {"UI/screen.xml": utf8_bytes(layout(sub_pictures=mixed))},
             "UI/screen.xml: <SubPictures> line", "mixes element names"),
            ("uncovered character", {"UI/screen.xml": utf8_bytes(layout(string="Hello \u0416"))},
             'UI/screen.xml: <Item Tag="hello"> line', "U+0416"),
            ("words spaced by the default, not the font's space", {"UI/screen.xml": utf8_bytes(layout(space={}))},
             'UI/screen.xml: <Item Tag="hello"> line', 'SpaceWidth="10" (10 when not given) is not the space of '
             'font Fonts/f.fnt (12 points)'),
            ("words run together", {"UI/screenbin.xml": binary_bytes(layout(space={"SpaceWidth": "4"}), True)},
             'UI/screenbin.xml: <Item Tag="hello">', 'SpaceWidth="4"'),
            ("flag written true", {"UI/screen.xml": utf8_bytes(layout(flag="true"))},
             'UI/screen.xml: <Item Tag="box"> line', 'Visible="true"'),
            ("missing atlas frame", {"UI/screen.xml": utf8_bytes(layout(frame="gem"))},
             'UI/screen.xml: <Picture Tag="a"> line', 'no frame "gem"'),
            ("paths differing in case", {"Textures/Plain.png": png_bytes(PICTURE)},
             "Textures/Plain.png: (file)", "differ only in case"),
            ("binary form with bytes left over", {"UI/screenbin.xml": binary_bytes(layout(), True) + b"\0"},
             "UI/screenbin.xml: (binary document)", "left over"),
            ("indentation by spaces", {"UI/screen.xml": utf8_bytes(layout()).replace(b"\t<Item", b"  <Item")},
             "UI/screen.xml: line 3", "indentation by spaces"),
            ("text box without a width", {"UI/box.xml": utf8_bytes(E("Box", E("Item", Class="TextBox", Tag="name",
                                                                              Visible="1", Enable="1",
                                                                              Font="Fonts/f.fnt",
                                                                              Texture="Fonts/f.png")))},
             'UI/box.xml: <Item Tag="name"> line', "MaxLength"),
            ("name-keyed group split", {"sys/constants.xml": utf8_bytes(E("constants", E("game", app_directory="Q"),
                                                                          E("graphics"), E("game", x="1")))},
             "sys/constants.xml: <game> line 5", "together"),
        ]
        for name, changes, where, problem in cases:
            with self.subTest(name):
                shutil.rmtree(self.tree, ignore_errors=True)
                files = base_files()
                files.update(changes)
                self.write(files)
                lines = check_data.check(self.tree)
                self.assertTrue(any(l.startswith(where) and problem in l for l in lines), lines)

    def testGeneratedPathThatDataHasFails(self):
        files = base_files()
        self.write(files)
        source = os.path.join(self.folder, "data")
        self.write({"sys/constants.xml": files["sys/constants.xml"], "textures/A.atlas": b"<atlas/>"}, source)
        lines = check_data.check(self.tree, source)
        self.assertEqual(len(lines), 1, lines)
        self.assertIn("Textures/a.atlas: (file): a generated path that data/ already has (data/textures/A.atlas)",
                      lines[0])


if __name__ == "__main__":
    unittest.main()
