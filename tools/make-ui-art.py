#!/usr/bin/env python3
"""Writes the toolkit's shipped art into data/UI/art/ (panel, button frames, text
field, list, logo and the bitmap font font.fnt over font.png), drawn by the
generator's package (tools/datagen/uiart.py). Needs Pillow (Debian python3-pil);
the output is the same on every run. Usage: tools/make-ui-art.py [output folder]"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from datagen import uiart  # noqa: E402


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "data", "UI", "art")
    os.makedirs(out, exist_ok=True)
    for name, data in sorted(uiart.files().items()):
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
        print(name, len(data), "bytes")


if __name__ == "__main__":
    main()
