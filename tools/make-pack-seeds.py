#!/usr/bin/env python3
"""Writes the seed packs of the pack fuzz target into fuzz/corpus/packfuzz/,
through the generator's fixed-date zip writer."""
import os
import struct
import sys
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from datagen.pack import zip_bytes  # noqa: E402

OUT = os.path.join(HERE, "..", "fuzz", "corpus", "packfuzz")
os.makedirs(OUT, exist_ok=True)


def pack(name, entries):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(zip_bytes(entries))


pack("mixed.pack", [
    ("sys/", b"", zipfile.ZIP_STORED),
    ("sys/constants.xml", b'<?xml version="1.0"?>\n<constants><game app_directory="Quillmoor"/></constants>\n', zipfile.ZIP_DEFLATED),
    ("plain.txt", b"stored bytes", zipfile.ZIP_STORED),
    ("empty.dat", b"", zipfile.ZIP_DEFLATED),
])
pack("longname.pack", [("deep/" + "n" * 300 + ".txt", b"long " * 40, zipfile.ZIP_DEFLATED)])
with open(os.path.join(OUT, "empty.pack"), "wb") as f:
    f.write(b"PK\x05\x06" + bytes(16) + struct.pack("<H", 0))
