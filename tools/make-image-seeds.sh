#!/usr/bin/env bash
# Writes the seed images of the image-decoder fuzz target into
# fuzz/corpus/imagedecodefuzz/: small PNG, BMP, TGA and JNG files built here
# with Python's standard library, JPEG streams from a generated picture encoded
# by cjpeg (Debian libjpeg-turbo-progs), and the PowerVR and DDS headers the
# decoder refuses. Nothing is taken from elsewhere.
set -euo pipefail
cd "$(dirname "$0")/.."
out=fuzz/corpus/imagedecodefuzz
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work" <<'PY'
import struct, sys
work = sys.argv[1]
w, h = 12, 9
def pixel(x, y):
    return (x * 255 // (w - 1), y * 255 // (h - 1), (x + y) * 20 % 256, (x * 37 + y * 91 + 13) % 256)
with open(f"{work}/picture.ppm", "wb") as f:
    f.write(b"P6 %d %d 255\n" % (w, h))
    f.write(bytes(c for y in range(h) for x in range(w) for c in pixel(x, y)[:3]))
with open(f"{work}/picture.pgm", "wb") as f:
    f.write(b"P5 %d %d 255\n" % (w, h))
    f.write(bytes(pixel(x, y)[1] for y in range(h) for x in range(w)))
with open(f"{work}/alpha.bin", "wb") as f:
    f.write(bytes(pixel(x, y)[3] for y in range(h) for x in range(w)))
PY
cjpeg -quality 90 -outfile "$work/colour.jpg" "$work/picture.ppm"
cjpeg -quality 90 -progressive -outfile "$work/progressive.jpg" "$work/picture.ppm"
cjpeg -quality 90 -outfile "$work/grey.jpg" "$work/picture.pgm"
cp "$work/colour.jpg" "$out/colour.jpg"
cp "$work/progressive.jpg" "$out/progressive.jpg"
cp "$work/grey.jpg" "$out/grey.jpg"

python3 - "$work" "$out" <<'PY'
import struct, sys, zlib
work, out = sys.argv[1], sys.argv[2]
w, h = 12, 9
def pixel(x, y):
    return (x * 255 // (w - 1), y * 255 // (h - 1), (x + y) * 20 % 256, (x * 37 + y * 91 + 13) % 256)
rows = [[pixel(x, y) for x in range(w)] for y in range(h)]

def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

def png(colour_type, depth, raw_rows, extra=b"", interlace=0):
    ihdr = struct.pack(">IIBBBBB", w, h, depth, colour_type, 0, 0, interlace)
    raw = b"".join(b"\0" + r for r in raw_rows)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + extra + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")

def write(name, data):
    with open(f"{out}/{name}", "wb") as f:
        f.write(data)

write("rgba.png", png(6, 8, [bytes(c for p in r for c in p) for r in rows]))
write("rgb.png", png(2, 8, [bytes(c for p in r for c in p[:3]) for r in rows]))
write("grey.png", png(0, 8, [bytes(p[1] for p in r) for r in rows]))
write("rgba16.png", png(6, 16, [bytes(c for p in r for v in p for c in (v, v)) for r in rows]))
palette = sorted({p for r in rows for p in r})[:256]
index = {p: i for i, p in enumerate(palette)}
plte = chunk(b"PLTE", b"".join(bytes(p[:3]) for p in palette)) + chunk(b"tRNS", bytes(p[3] for p in palette))
write("palette.png", png(3, 8, [bytes(index.get(p, 0) for p in r) for r in rows], plte))

def bmp(bits, top_down=False):
    row_bytes = (w * bits + 31) // 32 * 4
    pixels = b""
    for y in (range(h) if top_down else reversed(range(h))):
        row = b"".join(bytes((p[2], p[1], p[0]) + ((p[3],) if bits == 32 else ())) for p in rows[y])
        pixels += row + b"\0" * (row_bytes - len(row))
    header = struct.pack("<IiiHHIIiiII", 40, w, -h if top_down else h, 1, bits, 0, len(pixels), 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + 40 + len(pixels), 0, 0, 54) + header + pixels
write("rgb24.bmp", bmp(24))
write("rgba32-topdown.bmp", bmp(32, True))

def tga(bits, rle):
    head = struct.pack("<BBBHHBHHHHBB", 0, 0, 10 if rle else 2, 0, 0, 0, 0, 0, w, h, bits, 0x20 | (8 if bits == 32 else 0))
    flat = [p for r in rows for p in r]
    def px(p):
        return bytes((p[2], p[1], p[0]) + ((p[3],) if bits == 32 else ()))
    if not rle:
        return head + b"".join(px(p) for p in flat)
    body, i = b"", 0
    while i < len(flat):
        run = 1
        while i + run < len(flat) and run < 128 and flat[i + run][:3] == flat[i][:3]:
            run += 1
        body += bytes((0x80 | (run - 1),)) + px(flat[i]) if run > 1 else b"\0" + px(flat[i])
        i += run
    return head + body
write("rgb24.tga", tga(24, False))
write("rgba32-rle.tga", tga(32, True))

jpeg = open(f"{work}/colour.jpg", "rb").read()
alpha = open(f"{work}/alpha.bin", "rb").read()
def jng(with_alpha):
    jhdr = struct.pack(">IIBBBBBBBB", w, h, 14 if with_alpha else 10, 8, 8, 0, 8 if with_alpha else 0, 0, 0, 0)
    data = b"\x8bJNG\r\n\x1a\n" + chunk(b"JHDR", jhdr) + chunk(b"JDAT", jpeg)
    if with_alpha:
        raw = b"".join(b"\0" + alpha[y * w:(y + 1) * w] for y in range(h))
        data += chunk(b"IDAT", zlib.compress(raw, 9))
    return data + chunk(b"IEND", b"")
write("alpha.jng", jng(True))
write("opaque.jng", jng(False))

pvr = bytearray(64)
pvr[44:48] = b"PVR!"
write("powervr.pvr", bytes(pvr))
def dds_header(flags, fourcc, bits, masks):
    head = struct.pack("<IIIIIII", 124, 0x1007, h, w, 0, 0, 1) + bytes(44)
    head += struct.pack("<II4sI4I", 32, flags, fourcc, bits, *masks)
    return b"DDS " + head + struct.pack("<I", 0x1000) + bytes(16)
flat = [p for r in rows for p in r]
write("argb32.dds", dds_header(0x41, bytes(4), 32, (0xFF0000, 0xFF00, 0xFF, 0xFF000000))
      + b"".join(bytes((p[2], p[1], p[0], p[3])) for p in flat))
write("rgb565.dds", dds_header(0x40, bytes(4), 16, (0xF800, 0x07E0, 0x001F, 0))
      + b"".join(struct.pack("<H", (p[0] >> 3) << 11 | (p[1] >> 2) << 5 | p[2] >> 3) for p in flat))
write("luminance.dds", dds_header(0x20000, bytes(4), 8, (0xFF, 0, 0, 0)) + bytes(p[1] for p in flat))
blocks = ((w + 3) // 4) * ((h + 3) // 4)
colour = bytes((0x00, 0xF8, 0x1F, 0x00, 0xE4, 0xE4, 0xE4, 0xE4))
write("dxt1.dds", dds_header(0x4, b"DXT1", 0, (0, 0, 0, 0)) + colour * blocks)
write("dxt3.dds", dds_header(0x4, b"DXT3", 0, (0, 0, 0, 0))
      + (bytes((0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE)) + colour) * blocks)
write("dxt5.dds", dds_header(0x4, b"DXT5", 0, (0, 0, 0, 0))
      + (bytes((255, 0, 0x88, 0xC6, 0xFA, 0x88, 0xC6, 0xFA)) + colour) * blocks)
PY
ls -l "$out"
