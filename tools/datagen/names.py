"""The engine's name hash: a 32-bit mix over the UTF-16 code units of a name, as
the hash-keyed documents and the control factory key their names."""

_MIX = 0x9E3779B9
_MASK = 0xFFFFFFFF


def utf16_units(text):
    """The UTF-16 code units of text (characters beyond the BMP as surrogate pairs)."""
    data = text.encode("utf-16-le", "surrogatepass")
    return [data[i] | data[i + 1] << 8 for i in range(0, len(data), 2)]


def name_hash(text):
    h = 0
    for unit in utf16_units(text):
        h = (h ^ ((unit + _MIX + (h << 6) + (h >> 2)) & _MASK)) & _MASK
    return h
