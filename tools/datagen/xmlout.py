"""Data documents written three ways: XML text (tab-indented, UTF-8 or UTF-16LE
with the mark FF FE) and the binary form in its name-keyed and hash-keyed
variants ('>' then node records of counted UTF-16 texts, little-endian)."""
import struct
from xml.sax.saxutils import quoteattr, escape

from .names import name_hash, utf16_units


class Element:
    """One element: a name, attributes in the order given, children, one-line text."""

    def __init__(self, name, attrs=None, children=None, text=""):
        self.name = name
        self.attrs = list(attrs.items()) if isinstance(attrs, dict) else list(attrs or [])
        self.children = list(children or [])
        self.text = text

    def add(self, child):
        self.children.append(child)
        return child


def E(_tag, *children, _text="", **attrs):
    """Shorthand: E("Panel", E("Child"), Visible="1"); _text is the element's text."""
    return Element(_tag, attrs, children, _text)


def _attr_value(value):
    # Keeps the exact text; quoteattr escapes &, < and > and picks quotes.
    return quoteattr(value, {"\n": "&#10;", "\t": "&#9;"})


def _lines(element, depth, out):
    indent = "\t" * depth
    attrs = "".join(" %s=%s" % (k, _attr_value(v)) for k, v in element.attrs)
    if not element.children and not element.text:
        out.append("%s<%s%s/>" % (indent, element.name, attrs))
        return
    if not element.children:
        # Text on the element's own line: the loader keeps everything but leading
        # tabs and line feeds.
        out.append("%s<%s%s>%s</%s>" % (indent, element.name, attrs, escape(element.text), element.name))
        return
    out.append("%s<%s%s>%s" % (indent, element.name, attrs, escape(element.text)))
    for child in element.children:
        _lines(child, depth + 1, out)
    out.append("%s</%s>" % (indent, element.name))


def xml_text(root, encoding="UTF-8", comment=None):
    out = ['<?xml version="1.0" encoding="%s"?>' % encoding]
    if comment:
        out.append("<!-- %s -->" % comment)
    _lines(root, 0, out)
    return "\n".join(out) + "\n"


def utf8_bytes(root, comment=None):
    return xml_text(root, "UTF-8", comment).encode("utf-8")


def utf16_bytes(root, comment=None):
    return b"\xff\xfe" + xml_text(root, "UTF-16", comment).encode("utf-16-le")


def _text(value):
    units = utf16_units(value)
    return struct.pack("<I", len(units)) + struct.pack("<%dH" % len(units), *units)


def _record(element, hashed):
    def name(n):
        return struct.pack("<I", name_hash(n)) if hashed else _text(n)

    out = [struct.pack("<I", len(element.attrs))]
    for k, v in element.attrs:
        out.append(name(k) + _text(v))
    out.append(struct.pack("<I", len(element.children)))
    for child in element.children:
        out.append(name(child.name) + _record(child, hashed))
    out.append(_text(element.text))
    return b"".join(out)


def binary_bytes(root, hashed):
    """The binary form of the tree below root (root's own name is not stored)."""
    return b">" + _record(root, hashed)
