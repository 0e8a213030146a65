"""The generated tree's manifest: "sha256 size path" per file, sorted by path,
LF line ends. A dot-name, so the game's file scan leaves it out."""
import hashlib

NAME = ".manifest"


def manifest_text(files):
    """files: {relative path: bytes}."""
    return "".join("%s %d %s\n" % (hashlib.sha256(files[p]).hexdigest(), len(files[p]), p) for p in sorted(files))


def parse(text):
    """{path: (sha256, size)}."""
    out = {}
    for line in text.splitlines():
        digest, size, path = line.split(" ", 2)
        out[path] = (digest, int(size))
    return out
