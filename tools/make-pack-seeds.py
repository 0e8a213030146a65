#!/usr/bin/env python3
"""Writes the seed packs of the pack fuzz target into fuzz/corpus/packfuzz/."""
import os
import struct
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "fuzz", "corpus", "packfuzz")
os.makedirs(OUT, exist_ok=True)

def pack(name, entries):
    with zipfile.ZipFile(os.path.join(OUT, name), "w") as z:
        for entry, data, method in entries:
            info = zipfile.ZipInfo(entry, date_time=(2020, 1, 1, 0, 0, 0))
            info.compress_type = method
            z.writestr(info, data)

pack("mixed.pack", [
    ("sys/", b"", zipfile.ZIP_STORED),
    ("sys/constants.xml", b'<?xml version="1.0"?>\n<constants><game app_directory="Quillmoor"/></constants>\n', zipfile.ZIP_DEFLATED),
    ("plain.txt", b"stored bytes", zipfile.ZIP_STORED),
    ("empty.dat", b"", zipfile.ZIP_DEFLATED),
])
pack("longname.pack", [("deep/" + "n" * 300 + ".txt", b"long " * 40, zipfile.ZIP_DEFLATED)])
with open(os.path.join(OUT, "empty.pack"), "wb") as f:
    f.write(b"PK\x05\x06" + bytes(16) + struct.pack("<H", 0))
