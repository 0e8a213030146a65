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
COMPOSITE = 0     # the kind ids of the items written here
MOVE = 4
TIMER = 6
COLLECT = 7
WAIT = 13
STATE_MOVE = 3
WAITING, ASSIGNED, WORKING = 0, 1, 2   # goal states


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

    def unit(self, type_id, owner=-1, state=0, cell=(2, 3), disappear=-1, resources=(), position=(50, 70),
             offset=(0, 0), reserved=False):
        self.i(type_id).i(0).i(-1).i(state).wide("").f(0).v(*position).f(0).v(*offset).p(*cell)
        self.i(0).i(0).i(-1).i(0).v(0, 0).i(-1).i(-1).i(disappear).i(-1)
        self.i(len(resources))
        for rid, amount in resources:
            self.i(rid).i(amount)
        self.i(owner).b(reserved).i(-1 if reserved else 0).f(0).b(False).b(False).b(False).i(0)
        return self.v(0, 0).i(0).narrow("").narrow("").i(0)

    def move(self, unit, first, last, end_offset=(0, 0), time=0.1, duration=0.5, state=STATE_MOVE, running=True):
        self.i(MOVE).b(running).b(False).i(unit).p(*first).p(*last).v(*end_offset).i(0).i(state)
        for _ in range(8):
            self.f(0)
        return self.f(time).f(duration).v(50, 70).v(50, 70)

    def composite(self, *children):
        self.i(COMPOSITE).b(True).b(False).i(len(children))
        for child in children:
            child(self)
        return self

    def collect(self, worker, target):
        return self.i(COLLECT).b(False).b(False).i(worker).i(target)

    def wait(self, unit, duration, elapsed=0.0, state=0):
        return self.i(WAIT).b(True).b(False).i(unit).f(elapsed).f(duration).i(state)

    def timer(self, elapsed, period, unit=0):
        """The level-wide production timer (unit 0 stands for none)."""
        return self.i(TIMER).b(True).b(False).i(unit).f(elapsed).f(period)

    def goal(self, target, state, worker=-1, path=None, cost=((0, 3),), upgrade=False):
        self.i(target).i(worker)
        if worker != -1:
            self.p(*path[0]).p(*path[1])
        self.i(-1).i(len(cost))
        for rid, amount in cost:
            self.i(rid).i(amount)
        return self.i(state).i(1 if upgrade else 0)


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


BASE, HERO, MILL = 0, 1, 2


def goal_level_save(items, goals):
    """A base with a parked hero, a free hero and three mills (two of them
    reserved by orders), the level-wide timer running, then items and goals."""
    units = [dict(type_id=BASE),
             dict(type_id=HERO, owner=0, position=(51, 70), offset=(1, 0)),
             dict(type_id=HERO, cell=(5, 5), position=(110, 110)),
             dict(type_id=MILL, cell=(6, 4), position=(130, 90), reserved=True),
             dict(type_id=MILL, cell=(8, 4), position=(170, 90), reserved=True),
             dict(type_id=MILL, cell=(9, 6), position=(190, 130))]
    timer = lambda s: s.timer(5.0, 20.0)
    return level_save(units, items=list(items) + [timer], goals=goals, stock=[(0, 4)], cheat=())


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
        # A queued walk whose unit would take on a state no unit can be in.
        "queued-walk-state-unknown.save": level_save(walk, items=[lambda s: s.composite(
            lambda c: c.wait(1, 3600.0), lambda c: c.move(1, (2, 3), (4, 3), time=0.0, state=99, running=False))]),
    }
    # Orders in each state: the goal and item readers run to the end and the
    # level resumes (a hero's walk stands in as a long wait).
    long_wait = lambda unit: lambda s: s.composite(lambda c: c.wait(unit, 3600.0))
    given = lambda s: s.goal(3, ASSIGNED, worker=1, path=((2, 3), (2, 3)))
    seeds["given-and-waiting-goals.save"] = goal_level_save(
        [long_wait(1)], [given, lambda s: s.goal(4, WAITING)])
    seeds["working-goal-and-upgrade-order.save"] = goal_level_save(
        [long_wait(1), long_wait(2)],
        [given, lambda s: s.goal(4, WAITING, upgrade=True),
         lambda s: s.goal(5, WORKING, worker=2, path=((5, 5), (5, 5)))])
    # A hero's trip ends in a collection that ends its goal, which the goal
    # block lost: a target that had left, or no goal at all.
    collecting = lambda s: s.composite(lambda c: c.wait(2, 1.0), lambda c: c.collect(2, 5))
    seeds["collect-with-its-goal-lost.save"] = goal_level_save(
        [collecting], [lambda s: s.goal(-1, WORKING, worker=2, path=((5, 5), (5, 5)))])
    seeds["collect-without-a-goal.save"] = goal_level_save([collecting], [])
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
        # Values no save of the level could hold.
        "position-far-off.xml": level('<B Type="Mill" Position="11000 40"/>'),
        "falling-delay-of-days.xml": level('<B Type="Mill" FallingDelay="100000"/>'),
        "production-offset-far-off.xml": level('<B Type="Mill" ProductionOffset="0 20000"/>'),
        "cheat-point-far-off.xml": b'<Level><CheatPoints><P Pos="5000 3"/></CheatPoints></Level>',
        # Buildings a resume could not bring back as they were left.
        "cell-shared.xml": level('<B Type="Mill"><FreeCells><C Pos="3 3"/></FreeCells></B>'
                                 '<B Type="Mill"><FreeCells><C Pos="3 4"/><C Pos="3 3"/></FreeCells></B>'),
        "cells-kept-as-they-were.xml": level('<B Type="Road"><FreeCells><C Pos="3 3"/></FreeCells></B>'),
        "goal-that-falls-again.xml": level('<B Type="Pile" TargetType="3" FallingTime="1" FallingDelay="2"/>'),
        "second-flood-barrier.xml": level('<B Type="BarrierFlood"/><B Type="BarrierFlood"/>'),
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
