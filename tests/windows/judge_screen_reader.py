#!/usr/bin/env python3
"""Judges one screen reader session of the Windows program (screen_reader_session.sh).

What a Windows screen reader would have been told, as our UI Automation client got it from
outside and as Wine's +uiautomation trace shows the program raising it: the tree with its names
and the announcer's live setting, a focus event for every Tab, and an announcement on an element
with a live setting for the run's start, every so often while it runs (never within the quiet
time after the user's last key), its end with the read-outs as they then stand, and a reset; and
the read-outs' name changes told once the run has ended.

Usage: judge_screen_reader.py SESSION_DIR. Prints one line per finding; exits 1 on a failure.
"""
import re
import sys
from pathlib import Path

TITLE = "Turing-Maschine: Fleißiger Biber"
READ_OUTS = re.compile(r"^Schritte: (\d+), Anzahl '1': (\d+)$")
LIVE_POLITE, LIVE_ASSERTIVE = 1, 2
QUIET_SECONDS = 2.0  # a periodic read-out waits this long after the user's last key
TOLERANCE = 0.25  # between a key's stamp and the program's seeing it, and the event's arrival
TEXT_CONTROL = 50020

PROPERTY = re.compile(r'(\w+)=("(?:[^"\\]|\\.)*"|\S+)')


def properties(line):
    found = {}
    for key, value in PROPERTY.findall(line):
        if value.startswith('"'):
            value = re.sub(r"\\(.)", r"\1", value[1:-1])
        found[key] = value
    return found


class Judge:
    def __init__(self, session):
        self.dir = Path(session)
        self.failures = 0

    def ok(self, condition, what, detail=""):
        print(("ok: " if condition else "FAIL: ") + what + (f" ({detail})" if detail else ""))
        if not condition:
            self.failures += 1
        return condition

    def read(self, name):
        path = self.dir / name
        if not path.exists():
            return []
        return [line.rstrip("\r") for line in
                path.read_text(encoding="utf-8", errors="replace").splitlines()]

    def steps(self):
        stamps = {}
        for line in self.read("steps.txt"):
            stamp, _, what = line.partition(" ")
            stamps.setdefault(what, float(stamp))
        return stamps

    def keys(self):
        return [(float(s), k) for s, _, k in (line.partition(" ") for line in self.read("keys.txt"))]

    def events(self, kind):
        found = []
        for line in self.read("events.txt"):
            parts = line.split(" ")
            if len(parts) > 2 and parts[0] == "event" and parts[2] == kind:
                found.append((float(parts[1]), properties(line)))
        return found

    def tree(self, name):
        elements = []
        for line in self.read(name):
            if line.startswith("element ") or line.startswith("child-window "):
                elements.append((line.split(" ")[0], properties(line)))
        return elements

    def judge_tree(self):
        tree = self.tree("tree.txt")
        self.ok(len(tree) > 30, "the client read the tree", f"{len(tree)} elements")
        names = {props.get("name") for _, props in tree}
        self.ok(TITLE in names, f'the window "{TITLE}"')
        for name in ["Maschine starten", "Maschine stoppen", "Zurücksetzen", "Turing-Tafel",
                     "Schritte: 0, Anzahl '1': 0"]:
            self.ok(name in names, f'an element "{name}"')
        cells = [p for _, p in tree if p.get("help", "").startswith("Zustand ")]
        self.ok(len(cells) == 12, "each rule cell says where it is in its help text",
                f"{len(cells)} cells, the first: {cells[0].get('name')!r} with help "
                f"{cells[0].get('help')!r}" if cells else "none")
        region = [p for kind, p in tree if kind == "child-window" and p.get("id") == "Ansage"]
        self.ok(len(region) == 1 and region[0].get("live") in ("1", "2")
                and region[0].get("type") == str(TEXT_CONTROL),
                "the announcer is a text element with a readable live setting",
                f"live={region[0].get('live')}" if region else "not found")

    def judge_focus(self, keys, stamps):
        focus = self.events("focus")
        start = stamps.get("start", float("inf"))
        tabs = [t for t, k in keys if k == "Tab" and t < start]
        # Each Tab moves to another control; a cell may tell its focus twice in a row.
        moves = []
        for t, p in focus:
            if tabs and tabs[0] <= t < start and (not moves or moves[-1] != p.get("name")):
                moves.append(p.get("name"))
        self.ok(tabs and len(moves) == len(tabs), "a focus event for every Tab",
                f"{len(moves)} moves for {len(tabs)} Tabs")
        said = [p.get("name") for t, p in focus if t < stamps.get("start", float("inf"))]
        for name in ["Maschine starten", "Verzögerung", "Schritte pro Zeiteinheit", "Zurücksetzen"]:
            self.ok(name in said, f'the focus reached "{name}"')

    def judge_announcements(self, keys, stamps):
        live = self.events("live-region")
        for t, p in live:
            print(f"  heard at {t - stamps['start']:+.2f} s: {p.get('name')!r} live={p.get('live')}")

        def first_after(since, until, text=None, pattern=None):
            for t, p in live:
                name = p.get("name", "")
                if since <= t <= until and (text is None or name == text) and (
                        pattern is None or pattern.match(name)):
                    return t, p
            return None

        start, stop, reset, end = (stamps[k] for k in ("start", "stop", "reset", "end"))
        heard = first_after(start, start + 2.0, text="Maschine läuft")
        self.ok(heard and heard[1].get("live") == str(LIVE_ASSERTIVE),
                'the start: "Maschine läuft", at once', self.late(heard, start))

        periodic = [(t, p) for t, p in live
                    if start < t < stop and READ_OUTS.match(p.get("name", ""))]
        self.ok(len(periodic) >= 1 and all(p.get("live") == str(LIVE_POLITE) for _, p in periodic),
                "the read-outs while running, politely", f"{len(periodic)} times")
        pressed = [t for t, _ in keys]
        over_user = [t for t, _ in periodic
                     if any(0 <= t - k < QUIET_SECONDS - TOLERANCE for k in pressed)]
        self.ok(not over_user, "no periodic read-out within the quiet time after a key",
                ", ".join(f"{t - start:+.2f} s" for t in over_user))

        after = self.tree("tree_after.txt")
        stood = next((p["name"] for _, p in after if READ_OUTS.match(p.get("name", ""))), None)
        heard = first_after(stop, stop + 2.0, pattern=re.compile(r"^Maschine gestoppt\. "))
        self.ok(heard and stood and heard[1].get("name") == "Maschine gestoppt. " + stood
                and heard[1].get("live") == str(LIVE_ASSERTIVE),
                "the end, at once, with the read-outs as they stand",
                (heard[1].get("name") if heard else "nothing") + f"; the read-outs: {stood}")
        heard = first_after(reset, end, text="Schritte: 0, Anzahl '1': 0")
        self.ok(heard and heard[1].get("live") == str(LIVE_ASSERTIVE),
                "the reset: the read-outs, at once", self.late(heard, reset))
        return stood

    def late(self, heard, since):
        return f"{heard[0] - since:.2f} s after the key" if heard else "nothing heard"

    def judge_trace(self, live_heard, stood):
        # In the trace's order: each live-region raise, and each name change with the number of
        # raises before it.
        raised, names = [], []
        for line in self.read("trace.txt"):
            event = re.search(r"UiaRaiseAutomationEvent \((\w+), 20024\)", line)
            if event:
                raised.append(event.group(1))
            renamed = re.search(r'UiaRaiseAutomationPropertyChangedEvent .*, 30005, .*'
                                r'\{VT_BSTR: L"(.*)"\}\)', line)
            if renamed:
                names.append((len(raised), renamed.group(1)))
        self.ok(len(raised) >= len(live_heard) and len(set(raised)) == 1,
                "the program raised every live-region event the client got, on one element",
                f"{len(raised)} raised, {len(live_heard)} heard")
        print(f"  name changes raised: {[name for _, name in names]}")
        # The client got the raises in the program's order: the run is from the first raise to
        # the end's.
        heard = [p.get("name", "") for _, p in live_heard]
        end = next((i + 1 for i, name in enumerate(heard)
                    if name.startswith(("Maschine gestoppt. ", "Maschine hält. "))), None)
        if end is None:
            print("  the name changes cannot be placed before or after an end that was not heard")
            return
        running = [name for count, name in names if 1 <= count < end]
        self.ok(not running, "no read-out's name change told while the machine ran",
                ", ".join(running))
        # After the end's announcement: the read-outs as the run left them, then the reset's.
        told = [name for count, name in names if count >= end]
        after_run = 0
        if stood:
            steps, ones = READ_OUTS.match(stood).groups()
            for text in (f"Schritte: {steps}", f"Anzahl '1': {ones}"):
                found = self.ok(text in told, f'the read-out\'s name change to "{text}" after the run')
                after_run = max(after_run, told.index(text) + 1 if found else 0)
        self.ok("Schritte: 0" in told[after_run:],
                'the step counter\'s name change to "Schritte: 0" at the reset')

    def run(self):
        stamps = self.steps()
        for missing in {"start", "stop", "reset", "end"} - stamps.keys():
            self.ok(False, f"the session reached its {missing}")
        if self.failures:
            return 1
        keys = self.keys()
        self.judge_tree()
        self.judge_focus(keys, stamps)
        stood = self.judge_announcements(keys, stamps)
        self.judge_trace(self.events("live-region"), stood)
        print(f"{self.failures} failures" if self.failures else "every check held")
        return 1 if self.failures else 0


if __name__ == "__main__":
    sys.exit(Judge(sys.argv[1]).run())
