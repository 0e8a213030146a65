"""The data generator's writers (tools/datagen/): name hash, documents in their
three forms, zip packs, the atlas packer, the pixel font and the moved writers,
which must still write the committed art and fuzz seeds byte for byte."""
import io
import os
import struct
import sys
import unittest
import zipfile

CHECKOUT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(CHECKOUT, "tools"))

import wave  # noqa: E402
from PIL import Image  # noqa: E402
from xml.etree import ElementTree  # noqa: E402

from datagen import assets, atlas, content, dialogs, effects, fontsheet, gamescreens, gameviews, mapscreen, pixelfont, sound  # noqa: E402
from datagen import levels, typeface, uiart  # noqa: E402
from datagen.draw import Canvas, jpeg_bytes, png_bytes  # noqa: E402
from datagen.names import name_hash  # noqa: E402
from datagen.pack import zip_bytes  # noqa: E402
from datagen.xmlout import E, binary_bytes, utf16_bytes, utf8_bytes  # noqa: E402


class NameHashTest(unittest.TestCase):
    def testValues(self):
        self.assertEqual(name_hash(""), 0)
        self.assertEqual(name_hash("a"), 0x9E377A1A)

    def testNonBmpTextHashesItsSurrogatePair(self):
        # U+1F600 is the units D83D DE00; hashing goes unit by unit.
        h = 0
        for unit in (0xD83D, 0xDE00):
            h = (h ^ ((unit + 0x9E3779B9 + (h << 6) + (h >> 2)) & 0xFFFFFFFF)) & 0xFFFFFFFF
        self.assertEqual(name_hash("\U0001F600"), h)
        self.assertNotEqual(name_hash("\U0001F600"), name_hash("\uF600"))


class DocumentTest(unittest.TestCase):
    def testBinaryFormOfTheWorkedExample(self):
        root = E("root", a="1")
        named = binary_bytes(root, hashed=False)
        self.assertEqual(named, bytes.fromhex("3E 01000000 01000000 6100 01000000 3100 00000000 00000000"))
        self.assertEqual(len(named), 25)
        hashed = binary_bytes(root, hashed=True)
        self.assertEqual(hashed, bytes.fromhex("3E 01000000 1A7A379E 01000000 3100 00000000 00000000"))
        self.assertEqual(len(hashed), 23)

    def testBinaryFormKeepsChildrenAndText(self):
        data = binary_bytes(E("r", E("c", _text="\u0416")), hashed=False)
        self.assertEqual(data, b">" + struct.pack("<II", 0, 1) + struct.pack("<I", 1) + "c".encode("utf-16-le")
                         + struct.pack("<III", 0, 0, 1) + "\u0416".encode("utf-16-le") + struct.pack("<I", 0))

    def testXmlEncodingsAndLayout(self):
        root = E("r", E("c", v="a&b", _text="one line"))
        text = utf8_bytes(root).decode("utf-8")
        self.assertEqual(text, '<?xml version="1.0" encoding="UTF-8"?>\n<r>\n\t<c v="a&amp;b">one line</c>\n</r>\n')
        wide = utf16_bytes(root)
        self.assertEqual(wide[:2], b"\xff\xfe")
        self.assertEqual(wide[2:].decode("utf-16-le"), text.replace("UTF-8", "UTF-16"))


class PackTest(unittest.TestCase):
    def testZipReadsBackSortedWithFixedDates(self):
        data = zip_bytes({"b/two.txt": b"2" * 100, "a.txt": b"one"})
        with zipfile.ZipFile(io.BytesIO(data)) as z:
            self.assertIsNone(z.testzip())
            self.assertEqual(z.namelist(), ["a.txt", "b/two.txt"])
            self.assertEqual(z.read("b/two.txt"), b"2" * 100)
            for info in z.infolist():
                self.assertEqual(info.date_time, (2020, 1, 1, 0, 0, 0))
                self.assertEqual(info.external_attr >> 16, 0o100644)
        self.assertEqual(data, zip_bytes([("a.txt", b"one"), ("b/two.txt", b"2" * 100)]))


class AtlasTest(unittest.TestCase):
    def pictures(self):
        out = {}
        for i, (w, h) in enumerate([(100, 20), (60, 60), (200, 10), (30, 90), (120, 40), (16, 16)]):
            c = Canvas(w, h, supersample=1)
            c.rect(0, 0, w, h, (10 * i, 200, 30, 255))
            out["frame%d" % i] = c.finish()
        return out

    def testFramesLieInsideTheImageWithoutOverlap(self):
        result = atlas.pack(self.pictures(), "t.png", width=256)
        w, h = result.image.size
        boxes = list(result.frames.values())
        for x, y, fw, fh in boxes:
            self.assertTrue(0 <= x and x + fw <= w and 0 <= y and y + fh <= h)
        for i, a in enumerate(boxes):
            for b in boxes[i + 1:]:
                apart = a[0] + a[2] <= b[0] or b[0] + b[2] <= a[0] or a[1] + a[3] <= b[1] or b[1] + b[3] <= a[1]
                self.assertTrue(apart, (a, b))
        text = result.document.decode("utf-8")
        self.assertIn('<frame id="frame1" rect="%d %d %d %d"' % (result.frames["frame1"][0],
                      result.frames["frame1"][1], result.frames["frame1"][0] + 59, result.frames["frame1"][1] + 59),
                      text)

    def testIdsMustDifferBeyondCase(self):
        c = Canvas(4, 4, supersample=1).finish()
        with self.assertRaises(ValueError):
            atlas.pack({"Coin": c, "coin": c}, "t.png")


class PixelFontTest(unittest.TestCase):
    def testRangesCoverAscii(self):
        font = pixelfont.bake(None, 2)
        covered = set()
        for first, last, base in font.ranges:
            covered.update(range(first, last + 1))
        for ch in "Quillmoor 0123 ~":
            self.assertIn(ord(ch), covered, ch)

    def testGlyphBoxPixelsHoldTheDesign(self):
        font = pixelfont.bake(None, 3)
        x, y, w, h = font.boxes["I"]
        # 'I' row 0 is ".###.": the middle three design pixels are set, scaled by 3.
        x0 = x + (w - 15) // 2
        self.assertEqual(font.image.getpixel((x0 + 3, y + 1))[3], 255)
        self.assertEqual(font.image.getpixel((x0, y + 1))[3], 0)


class TypefaceTest(unittest.TestCase):
    def testCoversTheLettersOfNamesInTheirScripts(self):
        font = typeface.bake(typeface.BOLD, 17)
        covered = set()
        for first, last, base in font.ranges:
            covered.update(range(first, last + 1))
        for name in ("Jos\u00e9 Mu\u00f1oz \u00dcber", "\u0141\u00f3d\u017a \u0150z", "\u03a9\u03bb\u03ad\u03bd\u03b7",
                     "\u0416\u0430\u043d\u043d\u0430 \u0401\u0451", "Quillmoor 0123 ~"):
            for ch in name:
                self.assertIn(ord(ch), covered, ch)

    def testBoxesAreALineHighAndLettersDrawDifferently(self):
        font = typeface.bake(typeface.BOLD, 17)
        heights = {box[3] for box in font.boxes.values()}
        self.assertEqual(len(heights), 1)
        def pixels(ch):
            x, y, w, h = font.boxes[ch]
            return font.image.crop((x, y, x + w, y + h)).tobytes()
        self.assertNotEqual(pixels("e"), pixels("\u00e9"))
        self.assertNotEqual(pixels("\u0416"), pixels("\u0430"))
        self.assertTrue(any(pixels("\u017d")[3::4]), "the letter is drawn")


class DrawTest(unittest.TestCase):
    def testShapesCoverTheirPixels(self):
        c = Canvas(40, 40)
        c.rect(2, 2, 10, 10, "FF0000")
        c.ellipse(20, 0, 40, 20, "00FF00")
        c.outline("rect", 0, 20, 20, 40, 2, "0000FF")
        c.polygon([(20, 20), (40, 20), (20, 40)], "FFFFFF")
        c.line([(0, 15), (20, 15)], 2, "FFFF00")
        img = c.finish()
        self.assertEqual(img.getpixel((5, 5)), (255, 0, 0, 255))
        self.assertEqual(img.getpixel((11, 5))[3], 0)
        self.assertEqual(img.getpixel((30, 10)), (0, 255, 0, 255))
        self.assertEqual(img.getpixel((21, 1))[3], 0)            # outside the ellipse's corner
        self.assertEqual(img.getpixel((0, 30)), (0, 0, 255, 255))  # the outline's edge
        self.assertEqual(img.getpixel((10, 30))[3], 0)           # its hollow middle
        self.assertEqual(img.getpixel((23, 23)), (255, 255, 255, 255))
        self.assertEqual(img.getpixel((37, 37))[3], 0)
        self.assertEqual(img.getpixel((8, 15)), (255, 255, 0, 255))

    def testRoundedCornersAndGradients(self):
        c = Canvas(32, 32)
        c.rounded_rect(0, 0, 32, 32, 10, c.gradient("000000", "FFFFFF"))
        img = c.finish()
        self.assertEqual(img.getpixel((0, 0))[3], 0)
        self.assertEqual(img.getpixel((16, 0))[3], 255)
        self.assertLess(img.getpixel((16, 1))[0], 16)
        self.assertGreater(img.getpixel((16, 30))[0], 235)

    def testPictureFilesCarryNoMetadata(self):
        img = Canvas(16, 16, supersample=1, background="336699").finish()
        png = png_bytes(img)
        chunks, pos = [], 8
        while pos < len(png):
            length = struct.unpack(">I", png[pos:pos + 4])[0]
            chunks.append(png[pos + 4:pos + 8])
            pos += 12 + length
        self.assertEqual(chunks, [b"IHDR", b"IDAT", b"IEND"])
        jpeg = jpeg_bytes(img)
        self.assertEqual(jpeg[:2], b"\xff\xd8")
        self.assertIn(b"\xff\xc0", jpeg)       # baseline frame
        self.assertNotIn(b"\xff\xc2", jpeg)    # not progressive
        self.assertNotIn(b"Exif", jpeg)
        self.assertEqual(jpeg, jpeg_bytes(img))


class SoundTest(unittest.TestCase):
    def testWavIsSixteenBitMonoWithTheEnvelopeShape(self):
        tone = sound.envelope(sound.oscillator("sine", 441.0, 0.1), 0.01, 0.02, 0.5, 0.02)
        data = sound.wav_bytes(tone, volume=1.0)
        with wave.open(io.BytesIO(data)) as w:
            self.assertEqual((w.getnchannels(), w.getsampwidth(), w.getframerate()), (1, 2, sound.RATE))
            frames = w.readframes(w.getnframes())
        samples = struct.unpack("<%dh" % (len(frames) // 2), frames)
        self.assertEqual(len(samples), int(0.1 * sound.RATE))
        self.assertEqual(samples[0], 0)
        at = lambda seconds: int(seconds * sound.RATE)
        peak_attack = max(abs(v) for v in samples[at(0.0082):at(0.0127)])
        peak_sustain = max(abs(v) for v in samples[at(0.054):at(0.068)])
        self.assertGreater(peak_attack, 28000)
        self.assertAlmostEqual(peak_sustain / 32767, 0.5, delta=0.03)
        self.assertLess(abs(samples[-1]), 200)

    def testNoiseIsSeededPerFamily(self):
        a = sound.oscillator("noise", 0, 0.01, rng=sound.seeded("x"))
        self.assertEqual(a, sound.oscillator("noise", 0, 0.01, rng=sound.seeded("x")))
        self.assertNotEqual(a, sound.oscillator("noise", 0, 0.01, rng=sound.seeded("y")))

    def testOggHasTheFixedSerialAndRepeats(self):
        tone = sound.oscillator("sine", 440.0, 0.2)
        ogg = sound.ogg_bytes(tone, serial=4242)
        self.assertEqual(ogg[:4], b"OggS")
        self.assertEqual(struct.unpack_from("<I", ogg, 14)[0], 4242)
        self.assertEqual(ogg, sound.ogg_bytes(tone, serial=4242))


class EffectTest(unittest.TestCase):
    def testEmittersInOrderUnderOneEffect(self):
        data = effects.effect_bytes([{"name": "a", "rate": "5"}, {"name": "b", "texture": "x.png"}])
        root = ElementTree.fromstring(data)
        self.assertEqual((root.tag, root.get("version")), ("effect", "1"))
        self.assertEqual([(e.tag, e.get("name")) for e in root], [("emitter", "a"), ("emitter", "b")])


class LevelScreenTest(unittest.TestCase):
    def testCountersStandClearOfTheStatusBandsRoundedEnds(self):
        band_w, band_h = gamescreens.BAND_PICTURE
        end = min(12, band_h // 3) * 1024 / band_w  # the rounded end as drawn over the band's 1024 points
        resources = next(c for c in gamescreens.status_panel().children if dict(c.attrs).get("Tag") == "Resources")
        counters = [dict(c.attrs) for c in resources.children if dict(c.attrs).get("Tag", "").endswith("Count")]
        self.assertEqual(len(counters), 6)
        for counter in counters:
            x = float(counter["position"].split()[0])
            # Three digits of the main font (12 points each), centred on the position.
            self.assertGreater(x - 18, end, counter["Tag"])
            self.assertLess(x + 18, 1024 - end, counter["Tag"])

    def testLevelOnesRiverRunsOffTheFieldsEdges(self):
        image = gamescreens.background("4A8050", river=True).convert("RGB")
        river = (0x3C, 0x78, 0xB4)
        h = image.size[1]
        column = [image.getpixel((264, y)) for y in range(h)]
        # From under the status band (its top 32 rows) down to the bottom edge.
        self.assertTrue(all(p == river for p in column[32:]), [y for y, p in enumerate(column) if p != river][-3:])


class UpgradeButtonTest(unittest.TestCase):
    def testTheUpgradeButtonShowsALightArrowPointingUp(self):
        """The tips and the README call it the arrow: drawn at its size, a light arrow on the disc, its
        head wider than its shaft and above it, the two sides alike."""
        image = gamescreens.level_pictures()["upgrade_button"].convert("RGBA")
        w, h = image.size
        light = [[x for x in range(w) if min(image.getpixel((x, y))[:3]) > 200 and image.getpixel((x, y))[3] > 200]
                 for y in range(h)]
        rows = [y for y in range(h) if light[y]]
        self.assertGreaterEqual(len(rows), h // 2, "no light arrow over half the button's height")
        widths = [len(light[y]) for y in rows]
        head = rows[widths.index(max(widths))]
        shaft = rows[-1]
        self.assertLess(head, shaft, "the widest part (the head) lies above the shaft's foot")
        self.assertGreaterEqual(max(widths), 2 * len(light[shaft]), "the head is at least twice the shaft")
        for y in rows:
            self.assertLessEqual(abs((light[y][0] + light[y][-1]) - (w - 1)), 2, "row %d is off the centre" % y)
        # The narrowest light row is the tip, at the top.
        self.assertEqual(rows[0], min(rows))
        self.assertLess(len(light[rows[0]]), max(widths))


class MapPagesTest(unittest.TestCase):
    def testEachPagesBackgroundRunsItsTrailThroughItsOwnStones(self):
        """Between each two stones of a page, in order, the background the layout gives that page shows
        the trail's dots where the trail bows between them (the picture is drawn at half size)."""
        files = mapscreen.build()
        maps = next(c for c in mapscreen.level_map().children if c.name == "Maps")
        for page, nodes in enumerate(mapscreen.NODES):
            back = dict(maps.children[page].children[0].attrs)["Picture"]
            image = Image.open(io.BytesIO(files[back])).convert("RGB")
            scene = mapscreen.SCENES[page % len(mapscreen.SCENES)]
            trail = tuple(int(scene["trail"][i:i + 2], 16) for i in (0, 2, 4))
            for a, b in zip(nodes, nodes[1:]):
                x, y = (v / 2 for v in mapscreen.trail_points(a, b)[5])
                near = [image.getpixel((int(x) + dx, int(y) + dy)) for dx in (-1, 0, 1) for dy in (-1, 0, 1)]
                self.assertTrue(any(sum(abs(p[i] - trail[i]) for i in range(3)) < 90 for p in near),
                                "page %d: no trail between stones %s and %s (%s)" % (page, a, b, near[4]))


    def testALockedArrowOrPageButtonShowsThePadlockAndNoArrow(self):
        """A way to a page not open yet looks like the locked stones: the padlock, not a mark that
        promises a click."""
        pictures = mapscreen.map_pictures()
        lock = tuple(int(mapscreen.LOCK[i:i + 2], 16) for i in (0, 2, 4))
        for shape, size in (("next", 64), ("prev", 64), ("page", 48)):
            for state in range(4):
                image = pictures["%s#%d.png" % (shape, state)].convert("RGB")
                s = size / 64.0
                body = image.getpixel((size // 2, int(size / 2 + 7 * s)))
                padlock = sum(abs(body[i] - lock[i]) for i in range(3)) < 30
                # The arrow's tip, or the page mark's corner: dark on a live button.
                mark = image.getpixel((size - 20, size // 2)) if shape != "page" else image.getpixel((size // 2 - 6,
                                                                                                     size // 2 - 6))
                self.assertEqual(padlock, state == 3, "%s frame %d: padlock %s" % (shape, state, body))
                self.assertEqual(max(mark) < 120, state != 3, "%s frame %d: mark %s" % (shape, state, mark))


class FordTest(unittest.TestCase):
    def testTheLaidFordReadsAsStoneAcrossTheBrook(self):
        """Along the line a hero walks, the laid ford shows light stone over most of the brook's width,
        rimmed dark; the planned ford shows none."""
        pictures = levels.pictures()
        for name, stone in (("ford_1.png", True), ("ford_0.png", False)):
            image = pictures[name].convert("RGBA")
            w, h = image.size
            row = [image.getpixel((x, h // 2)) for x in range(w)]
            light = sum(1 for p in row if min(p[:3]) > 180 and p[3] > 200)
            dark = sum(1 for p in row if max(p[:3]) < 110 and p[3] > 200)
            self.assertEqual(light >= w // 2, stone, "%s: %d of %d light" % (name, light, w))
            self.assertEqual(dark >= 4, stone, "%s: %d dark" % (name, dark))


class ScreenSheetsTest(unittest.TestCase):
    """Each texture a screen draws from costs a draw call every frame: the status panel draws from the
    level's sheet alone, and the options dialog from the toolkit's sheet and its button's picture."""

    @staticmethod
    def pictures(root):
        found, nodes = set(), [root]
        while nodes:
            node = nodes.pop()
            if "Picture" in dict(node.attrs):
                found.add(dict(node.attrs)["Picture"])
            nodes.extend(node.children)
        return found

    def testTheStatusPanelDrawsFromTheLevelsSheetAlone(self):
        pictures = self.pictures(gamescreens.status_panel())
        self.assertEqual({p for p in pictures if not p.startswith(gamescreens.LEVEL_ATLAS + ":")}, set())

    def testTheCountersIconsInTheSheetAreTheShippedIconsPixels(self):
        sheet = atlas.pack(gamescreens.level_pictures(), "Textures/level.png")
        shipped = gameviews.build()
        for name in gamescreens.RESOURCES:
            left, top, w, h = sheet.frames[gamescreens.counter_icon(name)]
            frame = sheet.image.crop((left, top, left + w, top + h)).convert("RGB")
            decoded = Image.open(io.BytesIO(shipped["Units/Icons/%s.jpg" % name])).convert("RGB")
            self.assertEqual(list(frame.getdata()), list(decoded.getdata()), name)

    @staticmethod
    def text_textures(root):
        found, nodes = set(), [root]
        while nodes:
            node = nodes.pop()
            attrs = dict(node.attrs)
            if "Font" in attrs:
                found.add((attrs["Font"], attrs.get("Texture")))
            nodes.extend(node.children)
        return found

    def testTheOptionsDialogDrawsFromTheToolkitsSheetAndTheMainFontsSheet(self):
        pictures = self.pictures(dialogs.options()) | self.pictures(dialogs.dialog_base())
        self.assertEqual({p for p in pictures if not p.startswith(content.UI_ATLAS + ":")}, {fontsheet.BUTTON})
        frames = set(atlas.pack(content.ui_pictures(), "Textures/ui.png").frames)
        self.assertEqual({p.split(":", 1)[1] for p in pictures if p.startswith(content.UI_ATLAS + ":")} - frames, set())
        texts = self.text_textures(dialogs.options()) | self.text_textures(dialogs.dialog_base())
        self.assertEqual({t for f, t in texts if f == "Fonts/main.fnt"}, {fontsheet.MAIN_TEXTURE})

    def testTheMainFontsSheetKeepsTheGlyphsAndHoldsTheShippedButtonsLooks(self):
        """The texts' coordinates are fractions of the whole sheet: the glyphs keep every pixel and the
        sheet its size; the button's frames hold the shipped button picture's looks (its four frames
        side by side, as the picture held them, so the looks sample the same neighbours)."""
        baked = typeface.bake(typeface.BOLD, content.MAIN_FONT_SIZE).image.convert("RGBA")
        shipped = Image.open(os.path.join(CHECKOUT, "data", "UI", "art", "button.png")).convert("RGBA")
        sheet = fontsheet.main_font_sheet(baked, uiart.button())
        self.assertEqual(sheet.image.size, baked.size)
        self.assertEqual(sheet.frames["glyphs"], (0, 0) + baked.size)
        left, top, _, _ = sheet.frames["button#0.png"]
        glyph_rows = (0, 0, baked.width, top)
        self.assertEqual(list(sheet.image.crop(glyph_rows).getdata()), list(baked.crop(glyph_rows).getdata()))
        self.assertIsNone(baked.crop((0, top, baked.width, baked.height)).getchannel("A").getbbox())
        for i in range(4):
            x, y, w, h = sheet.frames["button#%d.png" % i]
            self.assertEqual((x, y, w, h), (left + i * w, top, shipped.width // 4, shipped.height))
            self.assertEqual(list(sheet.image.crop((x, y, x + w, y + h)).getdata()),
                             list(shipped.crop((i * w, 0, i * w + w, h)).getdata()), i)
        self.assertIn(b'texture="%s"' % fontsheet.SHEET.encode(), sheet.document)

    def testTheMapsShelfLiesInTheMapsSheetAsPiecesDrawnOneToOne(self):
        board, pieces = mapscreen.shelf_back(), mapscreen.shelf_pieces()
        # Without the pieces every other frame keeps its place.
        alone = atlas.pack(mapscreen.map_pictures(), "Textures/map.png").frames
        sheet = atlas.pack(mapscreen.map_pictures(), "Textures/map.png", after=pieces)
        self.assertEqual({k: v for k, v in sheet.frames.items() if k not in pieces}, alone)
        self.assertEqual(sheet.image.size, (512, 512))
        items = [dict(c.attrs) for c in mapscreen.shelf() if dict(c.attrs).get("Picture", "").startswith(
            mapscreen.M("shelf"))]
        self.assertEqual(len(items), len(pieces))
        (cx, cy), (bw, bh) = mapscreen.SHELF_CENTRE, mapscreen.SHELF_SIZE
        x = cx - bw / 2
        for item in items:
            fid = item["Picture"].split(":", 1)[1]
            fx, fy, fw, fh = sheet.frames[fid]
            self.assertEqual(item["size"], "%d %d" % (fw, fh))   # drawn 1:1
            px, py = (float(v) for v in item["position"].split())
            self.assertEqual((px - fw / 2, py - fh / 2), (x, cy - bh / 2))
            self.assertEqual(list(sheet.image.crop((fx, fy, fx + fw, fy + fh)).getdata()),
                             list(board.crop((x - (cx - bw / 2), 0, x - (cx - bw / 2) + fw, bh)).getdata()))
            x += fw
        self.assertEqual(x, cx + bw / 2)
        self.assertNotIn("Textures/bg/mapshelf.png", self.pictures(mapscreen.level_map()))


class HudBarsTest(unittest.TestCase):
    """The HUD's bars as a player reads them: the clock's bar beside the time markers the panel moves
    onto it, and the production bar's caption. Rectangles are (left, top, right, bottom) in points."""

    @staticmethod
    def tagged(root, tag):
        return dict(next(c for c in root.children if dict(c.attrs).get("Tag") == tag).attrs)

    @staticmethod
    def pair(text):
        a, b = text.split()
        return float(a), float(b)

    def rect(self, attrs, at=None):
        x, y = at if at is not None else self.pair(attrs["position"])
        w, h = self.pair(attrs["size"])
        return x - w / 2, y - h / 2, x + w / 2, y + h / 2

    def drawn(self, attrs, pictures):
        """The control's picture as drawn: stretched over its size."""
        w, h = self.pair(attrs["size"])
        return pictures[attrs["Picture"].split(":")[1]].resize((int(w), int(h)))

    def testTheGoldMarkerLeavesTheClocksBarReadable(self):
        panel, pictures = gamescreens.status_panel(), gamescreens.level_pictures()
        bar = self.tagged(panel, "TimeProgress")
        left, top, right, _ = self.rect(bar)
        bar_image = self.drawn(bar, pictures)
        stripe = [row for row in range(bar_image.height)
                  if any(bar_image.getpixel((x, row))[3] > 0 for x in range(bar_image.width))]
        stripe_top, stripe_bottom = top + stripe[0], top + stripe[-1] + 1
        # The panel moves the gold picture and its time to the bar's centre row, at the gold time's point.
        _, bar_y = self.pair(bar["position"])
        marker = self.drawn(self.tagged(panel, "PerfectGoldPicture"), pictures)
        m_top = bar_y - marker.height / 2
        rows = [r for r in range(marker.height) if stripe_top <= m_top + r < stripe_bottom]
        covering = [x for x in range(marker.width) if any(marker.getpixel((x, r))[3] > 0 for r in rows)]
        self.assertLessEqual(len(covering), 3, "the gold marker covers %d columns of the bar" % len(covering))
        # Its time: a line of the main font centred on the same row; its digits stay above the stripe.
        face = typeface._face(typeface.BOLD, content.MAIN_FONT_SIZE)
        ascent, descent = face.getmetrics()
        _, ink_top, _, ink_bottom = face.getbbox("00:00")
        line_top = bar_y - (ascent + descent) / 2
        self.assertLessEqual(line_top + ink_bottom, stripe_top, "the gold time's digits reach into the bar")
        # The clock's own digits stay above the marker's badge.
        clock_y = self.pair(self.tagged(panel, "TimeText")["position"])[1]
        badge_top = m_top + min(r for r in range(marker.height)
                                if sum(marker.getpixel((x, r))[3] > 0 for x in range(marker.width)) > 3)
        self.assertLessEqual(clock_y - (ascent + descent) / 2 + ink_bottom, badge_top)
        # The silver time marks the bar's end where the layout puts it: beside the stripe, not over it.
        for tag in ("PerfectSilverPicture", "PerfectSilverTimeText"):
            attrs = self.tagged(panel, tag)
            if "size" not in attrs:
                attrs = dict(attrs, size="54 %d" % (ink_bottom - ink_top))
            s_left, s_top, s_right, s_bottom = self.rect(attrs)
            overlaps = s_left < right and s_right > left and s_top < stripe_bottom and s_bottom > stripe_top
            self.assertFalse(overlaps, tag)

    def testTheProductionBarCarriesACaption(self):
        layout, pictures = gamescreens.layouts()["UI/autoProgress.xml"], gamescreens.level_pictures()
        bar = dict(layout.attrs)
        back = dict(next(c for c in layout.children if c.name == "Substrate").attrs)
        b_left, b_top, b_right, b_bottom = self.rect(bar)
        s_left, s_top, s_right, s_bottom = self.rect(back)
        # Under the whole bar, and reaching left of it by a caption's room.
        self.assertTrue(s_top <= b_top and s_bottom >= b_bottom and s_right >= b_right)
        self.assertGreaterEqual(b_left - s_left, 40, "no room for a caption beside the bar")
        image = self.drawn(back, pictures)
        light = sum(1 for x in range(int(b_left - s_left)) for y in range(image.height)
                    if all(c > 200 for c in image.getpixel((x, y))))
        self.assertGreater(light, 40, "no light caption left of the bar")


class MovedWritersTest(unittest.TestCase):
    def testUiArtIsWhatIsCommitted(self):
        for name, data in uiart.files().items():
            with open(os.path.join(CHECKOUT, "data", "UI", "art", name), "rb") as f:
                self.assertEqual(f.read(), data, name)

    def testAssetWritersGiveTheCommittedFuzzSeeds(self):
        quad = b"".join(assets.vertex_tex(x, y, 0, x, y) for x, y in ((0, 0), (1, 0), (1, 1), (0, 1)))
        seeds = {
            "meshfuzz/quad-tex.mesh": assets.mesh_file(0x102, 4, quad, [0, 1, 2, 0, 2, 3]),
            "animationfuzz/one-key.anim": assets.animation_file(1.0, [(-1, [(assets.translation(1, 0, 0), 0.0)])]),
            "fontfilefuzz/cyrillic.fnt": assets.font_file([(0x410, 0x44F, 0)], assets.grid_glyphs(64)),
        }
        for name, data in seeds.items():
            with open(os.path.join(CHECKOUT, "fuzz", "corpus", name), "rb") as f:
                self.assertEqual(f.read(), data, name)


if __name__ == "__main__":
    unittest.main()
