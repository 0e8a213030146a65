"""Particle effect files in the kit's own format: <effect version="1"> holding
<emitter> elements whose attributes follow the kit's table (README.md)."""
from .xmlout import E, utf8_bytes


def effect_bytes(emitters, comment=None):
    """emitters: dicts of attribute texts, each with its "name" first."""
    root = E("effect", version="1")
    for attrs in emitters:
        root.add(E("emitter", **attrs))
    return utf8_bytes(root, comment)
