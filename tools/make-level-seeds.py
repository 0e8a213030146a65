#!/usr/bin/env python3
"""Writes the seeds of the level-save and level-file fuzz targets that carry
hostile values: each seed is a small save or level file of the targets' own
data roots (fuzz/LevelResumeFuzz.cpp, fuzz/LevelStartFuzz.cpp) with one field
set to what a damaged or edited file may hold, so that every run of the
targets passes through the checks that refuse it.
Usage: tools/make-level-seeds.py [FUZZ_CORPUS_DIR]   (default fuzz/corpus)"""
import os
import struct
import sys

INT_MAX = 0x7FFFFFFF
INT_MIN = -0x80000000
MOVE = 4          # the walk's kind id
STATE_MOVE = 3


class Save:
    """Little-endian fields of the level save."""

    def __init__(self):
        self.data = bytearray()

    def i(self, value):
        self.data += struct.pack("<i", value)
        return self

    def f(self, value):
        self.data += struct.pack("<f", value)
        return self

    def b(self, value):
        self.data += bytes([1 if value else 0])
        return self

    def v(self, x, y):
        return self.f(x).f(y)

    def p(self, x, y):
        return self.i(x).i(y)

    def narrow(self, text):
        raw = text.encode()
        self.i(len(raw))
        self.data += raw
        return self

    def wide(self, text):
        raw = text.encode("utf-16-le")
        self.i(len(raw))
        self.data += raw
        return self

    def unit(self, type_id, owner=-1, state=0, cell=(2, 3), disappear=-1, resources=()):
        self.i(type_id).i(0).i(-1).i(state).wide("").f(0).v(50, 70).f(0).v(0, 0).p(*cell)
        self.i(0).i(0).i(-1).i(0).v(0, 0).i(-1).i(-1).i(disappear).i(-1)
        self.i(len(resources))
        for rid, amount in resources:
            self.i(rid).i(amount)
        self.i(owner).b(False).i(0).f(0).b(False).b(False).b(False).i(0)
        return self.v(0, 0).i(0).narrow("").narrow("").i(0)

    def move(self, unit, first, last, end_offset=(0, 0), time=0.1, duration=0.5):
        self.i(MOVE).b(True).b(False).i(unit).p(*first).p(*last).v(*end_offset).i(0).i(STATE_MOVE)
        for _ in range(8):
            self.f(0)
        return self.f(time).f(duration).v(50, 70).v(50, 70)


def level_save(units, items=(), goals=(), cheat=((3, 3),), stock=()):
    """Level 0 of the resume target, 5 s played, then the given parts."""
    save = Save().i(0).i(5).i(len(units))
    for unit in units:
        save.unit(**unit)
    save.v(0, 0).i(len(stock))
    for rid, amount in stock:
        save.i(rid).i(amount)
    save.i(len(items))
    for item in items:
        item(save)
    save.i(len(goals))
    for goal in goals:
        goal(save)
    save.i(len(cheat))
    for cell in cheat:
        save.p(*cell)
    return bytes(save.i(0).data)


BASE, HERO = 0, 1


def resume_seeds():
    walk = [dict(type_id=BASE), dict(type_id=HERO, state=STATE_MOVE)]
    waiting_goal = lambda amount: lambda s: s.i(0).i(-1).i(-1).i(1).i(0).i(amount).i(0).i(0)
    seeds = {
        # A chain from unit 0 reaches unit 1 before unit 1's own owner is checked.
        "owner-past-a-later-unit.save": level_save([dict(type_id=BASE, owner=1), dict(type_id=HERO, owner=7)]),
        "walk-segment-time-far-off.save":
            level_save(walk, items=[lambda s: s.move(1, (2, 3), (4, 3), time=-3.0e38)]),
        "walk-end-offset-far-off.save":
            level_save(walk, items=[lambda s: s.move(1, (2, 3), (4, 3), end_offset=(-1.7e38, 0))]),
        "walk-path-start-at-int-limit.save":
            level_save(walk, items=[lambda s: s.move(1, (INT_MAX, 3), (4, 3))]),
        "unit-cell-at-int-limit.save": level_save([dict(type_id=BASE, cell=(INT_MAX, 3))]),
        "goal-cost-at-int-limit.save": level_save([dict(type_id=BASE)], goals=[waiting_goal(INT_MAX)]),
        "stock-at-int-limit.save": level_save([dict(type_id=BASE)], stock=[(0, INT_MIN)]),
        "unit-marked-gone.save": level_save([dict(type_id=BASE, disappear=-5)]),
    }
    whole = level_save(walk, items=[lambda s: s.move(1, (2, 3), (4, 3))])
    # Cut inside a field of the walk: the rest must never read as zeros.
    seeds["walk-cut-short.save"] = whole[:len(whole) - 30]
    return seeds


def start_seeds():
    def level(buildings):
        return ("<Level><Buildings>" + buildings + "</Buildings></Level>").encode()

    return {
        "resource-count-at-int-limit.xml": level(
            '<B Type="Mill"><Upgrades><L><UpIn><R Name="Money" Count="-2147483648"/></UpIn></L>'
            '<L><ResOut><R Name="Brick" Count="2147483647"/></ResOut></L></Upgrades></B>'),
        "unit-marked-gone.xml": level('<B Type="Mill" DisappearOnCataclysm="-5"/>'),
        "tip-event-type-unknown.xml": level('<B Type="Mill"><Tutorial><T event_type="6"/></Tutorial></B>'),
    }


def main():
    corpus = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "fuzz", "corpus")
    for target, seeds in (("levelresumefuzz", resume_seeds()), ("levelstartfuzz", start_seeds())):
        folder = os.path.join(corpus, target)
        os.makedirs(folder, exist_ok=True)
        for name, data in sorted(seeds.items()):
            with open(os.path.join(folder, name), "wb") as out:
                out.write(data)


if __name__ == "__main__":
    main()
