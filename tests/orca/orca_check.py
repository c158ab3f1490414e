#!/usr/bin/python3
"""What a blind user hears: the program under Xvfb with the real Orca screen reader.

Starts Xvfb, the accessibility bus and the program, then Orca with a silent speech back end
and its debug log on (silent_orca.py), drives the window with real keys (xdotool) and checks
what Orca says: its SPEECH OUTPUT lines, read while it runs. Every wait is a bounded poll of
that log. On a failure it prints everything Orca said.

Run inside a D-Bus session: dbus-run-session -- orca_check.py PROGRAM [TRANSCRIPT]
Exits 0 when every check passes, 1 when one fails, 77 when Orca or a tool is missing; writes
all that Orca said to TRANSCRIPT where given.
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
# "SPEECH OUTPUT: 'text'{'established': False}", or with a blank before the voice's brace.
SPEECH = re.compile(r"SPEECH OUTPUT: '(.*?)' ?(\{'established.*|\[\].*)?$")


class CheckFailed(Exception):
    pass


class Session:
    def __init__(self, program, work):
        self.program = program
        self.work = work
        self.log_path = os.path.join(work, "orca.log")
        self.processes = []
        self.heard = []  # utterances in order
        self.cursor = 0  # utterances already matched
        self.log_offset = 0
        self.partial = ""
        self.queued = 0  # events Orca queued, and those it took off its queue again
        self.dequeued = 0
        self.env = dict(os.environ)

    # -- processes --------------------------------------------------------------------------

    def start(self, args, **kwargs):
        process = subprocess.Popen(args, stdin=subprocess.DEVNULL, env=self.env, **kwargs)
        self.processes.append(process)
        return process

    def start_display(self):
        read_end, write_end = os.pipe()
        xvfb = self.start(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten",
             "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 15
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_end)
        if not number.strip():
            raise CheckFailed("Xvfb did not start")
        self.env["DISPLAY"] = ":" + number.decode().strip()
        return xvfb

    def stop_all(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
        for process in reversed(self.processes):
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()

    # -- what Orca said ---------------------------------------------------------------------

    def read_log(self):
        try:
            with open(self.log_path, encoding="utf-8", errors="replace") as log:
                log.seek(self.log_offset)
                data = log.read()
                self.log_offset = log.tell()
        except FileNotFoundError:
            return ""
        text = self.partial + data
        lines = text.split("\n")
        self.partial = lines.pop()
        for line in lines:
            match = SPEECH.search(line)
            if match:
                self.heard.append(match.group(1))
            elif "EVENT MANAGER: Queueing " in line:
                self.queued += 1
            elif "EVENT MANAGER: Dequeued " in line:
                self.dequeued += 1
        return data

    def expect_drained(self, what, within, since):
        """Waits until Orca has taken every event it queued off its queue."""
        while True:
            self.read_log()
            if self.queued == self.dequeued:
                print("  ok: %s: Orca's queue drained after %.2f s" % (what,
                                                                      time.monotonic() - since))
                return
            if time.monotonic() >= since + within:
                raise CheckFailed("%s: Orca still had %d events queued %.1f s after the stop"
                                  % (what, self.queued - self.dequeued, within))
            time.sleep(0.05)

    def wait_for_log(self, needle, timeout):
        deadline = time.monotonic() + timeout
        seen = ""
        while time.monotonic() < deadline:
            seen += self.read_log()
            if needle in seen or any(needle in u for u in self.heard):
                return
            time.sleep(0.05)
        raise CheckFailed("Orca's log never said %r" % needle)

    def expect(self, what, text, timeout=10.0, exact=False, since=None):
        """Waits until Orca says an utterance containing `text` (or just `text`), after the
        last one matched; within `timeout` seconds of `since` (a monotonic time), or of now."""
        since = time.monotonic() if since is None else since
        deadline = since + timeout
        while True:
            self.read_log()
            for i in range(self.cursor, len(self.heard)):
                heard = self.heard[i].rstrip(". ")
                if (heard == text) if exact else (text in self.heard[i]):
                    self.cursor = i + 1
                    print("  ok: %s: %r after %.2f s" % (what, self.heard[i],
                                                        time.monotonic() - since))
                    return
            if time.monotonic() >= deadline:
                raise CheckFailed("%s: Orca did not say %r within %.1f s" % (what, text, timeout))
            time.sleep(0.02)

    def press(self, what, keys, text, within=1.0, exact=False):
        """Presses keys and expects Orca to say `text` within `within` seconds of the press."""
        since = time.monotonic()
        self.keys(*keys)
        self.expect(what, text, timeout=within, exact=exact, since=since)

    def settle(self, quiet=0.4, timeout=5.0):
        """Waits until Orca has said nothing new for `quiet` seconds."""
        deadline = time.monotonic() + timeout
        count = len(self.heard)
        last = time.monotonic()
        while time.monotonic() < deadline:
            self.read_log()
            if len(self.heard) != count:
                count = len(self.heard)
                last = time.monotonic()
            elif time.monotonic() - last >= quiet:
                return
            time.sleep(0.05)

    def skip_heard(self):
        self.read_log()
        self.cursor = len(self.heard)

    # -- keys -------------------------------------------------------------------------------

    def keys(self, *names):
        subprocess.run(["xdotool", "key", "--delay", "60"] + list(names), env=self.env,
                       check=True)

    def type(self, text):
        subprocess.run(["xdotool", "type", "--delay", "60", text], env=self.env, check=True)


def cpu_seconds(process):
    """The CPU time a process has used so far."""
    with open("/proc/%d/stat" % process.pid) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


class Window:
    """The program's window as the accessibility bus shows it, asked afresh at every look."""

    def __init__(self, env):
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi
        self.atspi = Atspi
        self.start_button = None
        deadline = time.monotonic() + 10
        while self.start_button is None and time.monotonic() < deadline:
            self.start_button = self.find("Maschine starten")
            if self.start_button is None:
                time.sleep(0.2)
        if self.start_button is None:
            raise CheckFailed("the start button is not on the accessibility bus")

    def find(self, name):
        desktop = self.atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is None or "turing" not in (app.get_name() or "").lower():
                continue
            todo = [app]
            while todo:
                node = todo.pop()
                if node.get_role() == self.atspi.Role.PUSH_BUTTON and node.get_name() == name:
                    return node
                todo.extend(node.get_child_at_index(j) for j in range(node.get_child_count()))
        return None

    def stopped(self):
        """Whether the machine is stopped: its start button is enabled then."""
        self.start_button.clear_cache()
        return self.start_button.get_state_set().contains(self.atspi.StateType.SENSITIVE)


def set_steps_per_tick(session, text):
    """From "Maschine starten" to the steps-per-tick box and back."""
    session.press("to the steps per tick", ["Tab", "Tab", "Tab"], "Schritte pro Zeiteinheit:  text")
    session.keys("ctrl+a")
    session.type(text)
    session.settle(0.3)
    session.press("back on the start button", ["shift+Tab", "shift+Tab", "shift+Tab"],
                  "Maschine starten push button")
    session.settle(0.3)


def set_rule_z1_0(session, rule):
    """From "Maschine starten" into the grid, the rule for Z1 on a 0, and back."""
    session.press("grid", ["shift+Tab"], "bearbeitbar")
    session.keys("ctrl+Home", "Up", "Up", "Up", "Up", "Up", "Down", "Home")
    session.settle(0.3)
    session.type(rule)
    session.keys("Return")
    session.settle(0.3)
    session.press("the rule", ["Tab"], "Maschine starten push button")
    session.settle(0.3)


def reset_from_stop(session):
    """From "Maschine stoppen" with the machine stopped to Reset, and back to "Maschine
    starten"."""
    session.press("to Reset", ["Tab", "Tab", "Tab"], "Zurücksetzen push button")
    session.press("Reset is heard", ["space"], "Schritte: 0, Anzahl '1': 0")
    session.settle(0.3)
    session.press("back to Start", ["shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab"],
                  "Maschine starten push button")


def lasting_run(session, window, what, focus, length, ends):
    """One run, from "Maschine starten" with the machine reset, back to it reset again.

    focus: "tape" (the tape box holds the focus while the machine runs) or "button" ("Maschine
    stoppen"); length: seconds before Stop is pressed; ends: "stop" or "halt" (the run is left
    to halt by itself). Tab and Shift+Tab are pressed during the run; every key's echo and the
    control it focuses must be spoken within a second, the result within a second of Stop or
    the halt, and Orca's queue must be empty within two seconds of it."""
    print("== %s, the focus on the %s" % (what, "tape box" if focus == "tape" else "stop button"))
    session.settle(0.3)
    session.skip_heard()
    started = time.monotonic()
    cpu_before = cpu_seconds(session.orca)
    session.press("Start is heard", ["space"], "Maschine läuft")
    if focus == "tape":
        session.press("Shift+Tab to the tape box", ["shift+Tab"], "Bandinschrift text")
        session.settle(0.3)
        session.skip_heard()  # the focus reads the tape once; this asks for it again
        session.press("the tape read on demand", ["KP_Enter"], " ] ")  # Orca: where am I
        time.sleep(min(length / 2, 0.5) if ends == "halt" else length / 2)
        session.press("Tab from the tape box", ["Tab"], "bearbeitbar")
        session.press("Tab to Stop", ["Tab"], "Maschine stoppen push button")
    else:
        session.press("Tab to the grid", ["Tab"], "bearbeitbar")
        session.press("Tab to Stop", ["Tab"], "Maschine stoppen push button")
        time.sleep(min(length / 2, 0.5) if ends == "halt" else length / 2)
        session.press("Tab to the slider", ["Tab"], "Verzögerung:  slider")
        session.press("Shift+Tab to Stop", ["shift+Tab"], "Maschine stoppen push button")
    if ends == "stop":
        time.sleep(max(0.0, started + length - time.monotonic()))
        cpu = (cpu_seconds(session.orca) - cpu_before) / (time.monotonic() - started)
        print("  Orca used %.0f %% of a core while the machine ran" % (100 * cpu))
        if cpu > 0.30:
            raise CheckFailed("%s: Orca used %.0f %% of a core" % (what, 100 * cpu))
        stopped = time.monotonic()
        session.press("the result after Stop", ["space"], "Maschine gestoppt. Schritte: ")
        if window.stopped() is not True:
            raise CheckFailed("%s: the machine still runs after Stop" % what)
    else:
        deadline = time.monotonic() + 60
        while not window.stopped():
            if time.monotonic() > deadline:
                raise CheckFailed("%s: the machine did not halt within 60 s" % what)
            time.sleep(0.02)
        stopped = time.monotonic()
        session.expect("the result at the halt", "Maschine hält. Schritte: 2133493, Anzahl '1': 1915",
                       timeout=1.0, since=stopped)
    session.expect_drained(what, 2.0, stopped)
    session.settle(0.3)
    reset_from_stop(session)


def slow_run_is_quiet(session):
    """At 500 ms a tick, the tape box with the focus is not read at every tick."""
    print("== 500 ms, 1 step per tick, 4 s, the focus on the tape box")
    session.press("to the slider", ["Tab", "Tab"], "Verzögerung:  slider")
    for delay in ("50", "100", "500"):
        session.press("the slider to " + delay, ["Right"], delay, exact=True)
    session.press("back to Start", ["shift+Tab", "shift+Tab"], "Maschine starten push button")
    session.settle(0.3)
    session.press("Start is heard", ["space"], "Maschine läuft")
    session.press("Shift+Tab to the tape box", ["shift+Tab"], "Bandinschrift text")
    session.expect("its text, read once with the focus", " ] ", timeout=1.0)
    first = session.cursor
    time.sleep(4)
    session.read_log()
    readings = [u for u in session.heard[first:] if " ] " in u]
    if readings:
        raise CheckFailed("the tape was read %d times while it ran: %r" % (len(readings),
                                                                          readings[:3]))
    print("  ok: the tape was not read at the ticks")
    session.press("Tab from the tape box", ["Tab"], "bearbeitbar")
    session.press("Tab to Stop", ["Tab"], "Maschine stoppen push button")
    session.press("the result after Stop", ["space"], "Maschine gestoppt. Schritte: ")
    session.settle(0.3)
    session.press("to the slider", ["Tab"], "Verzögerung:  slider")
    for delay in ("100", "50", "1"):
        session.press("the slider to " + delay, ["Left"], delay, exact=True)
    session.press("to Reset", ["Tab", "Tab"], "Zurücksetzen push button")
    session.press("Reset is heard", ["space"], "Schritte: 0, Anzahl '1': 0")
    session.settle(0.3)
    session.press("back to Start", ["shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab"],
                  "Maschine starten push button")


def where_am_i_is_not_cut(session):
    """A where-am-I asked for just before the running machine's read-outs fall due to be
    announced (every 10 s) is spoken whole: the announcement waits until the user is quiet."""
    print("== 1 ms, 1 step per tick: a where-am-I just before the read-outs are due")
    session.settle(0.3)
    session.skip_heard()
    started = time.monotonic()
    session.press("Start is heard", ["space"], "Maschine läuft")
    session.press("Shift+Tab to the tape box", ["shift+Tab"], "Bandinschrift text")
    session.settle(0.3)
    time.sleep(max(0.0, started + 9.6 - time.monotonic()))
    session.skip_heard()
    session.press("where am I, at 9.6 s", ["KP_Enter"], " ] ")
    answered = time.monotonic()
    # A screen reader speaks an announcement over what it says: nothing may come while the
    # answer is spoken (a synthesizer takes a second or two for it).
    while time.monotonic() < answered + 1.5:
        session.read_log()
        if len(session.heard) > session.cursor:
            raise CheckFailed("the where-am-I was cut after %.2f s by %r"
                              % (time.monotonic() - answered, session.heard[session.cursor]))
        time.sleep(0.02)
    print("  ok: nothing was said over the where-am-I for 1.5 s")
    session.expect("the read-outs, announced once the user is quiet", "Schritte: ", timeout=4.0,
                   since=answered)
    session.press("Tab from the tape box", ["Tab"], "bearbeitbar")
    session.press("Tab to Stop", ["Tab"], "Maschine stoppen push button")
    session.press("the result after Stop", ["space"], "Maschine gestoppt. Schritte: ")
    session.settle(0.3)
    reset_from_stop(session)


def runs_that_last(session):
    """Runs at every pace, with the focus on the tape box and on a button."""
    window = Window(session.env)
    session.settle()
    set_steps_per_tick(session, "1")
    session.press("to Reset", ["Tab", "Tab", "Tab", "Tab"], "Zurücksetzen push button")
    session.press("Reset is heard", ["space"], "Schritte: 0, Anzahl '1': 0")
    session.settle(0.3)
    session.press("back to Start", ["shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab"],
                  "Maschine starten push button")
    slow_run_is_quiet(session)
    where_am_i_is_not_cut(session)
    for focus in ("tape", "button"):
        lasting_run(session, window, "1 ms, 1 step per tick, 10 s", focus, 10, "stop")
    set_steps_per_tick(session, "1000")
    for focus in ("tape", "button"):
        lasting_run(session, window, "1 ms, 1,000 steps per tick, to the halt", focus, 0, "halt")
    set_rule_z1_0(session, "0,1,S")  # stays on its cell for ever
    set_steps_per_tick(session, "2147483647")
    for focus in ("tape", "button"):
        lasting_run(session, window, "a machine that never halts, full speed, 10 s", focus, 10,
                     "stop")
    set_rule_z1_0(session, "1,2,R")  # the default program's rule again


def run_check(session):
    session.start_display()
    for name in ("HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"):
        path = os.path.join(session.work, name.lower())
        os.makedirs(path, mode=0o700)
        session.env[name] = path
    session.env["GSETTINGS_BACKEND"] = "memory"
    session.env.pop("QT_QPA_PLATFORM", None)
    session.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
    session.env["LANG"] = "C.UTF-8"

    session.start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(0.5)
    session.start([session.program], stdout=subprocess.DEVNULL,
                  stderr=open(os.path.join(session.work, "program.log"), "w"))
    session.orca = session.start(["/usr/bin/python3", os.path.join(HERE, "silent_orca.py"),
                   "--debug-file=" + session.log_path, "-u",
                   os.path.join(session.work, "orca-settings"), "-d", "braille"],
                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    session.wait_for_log("Starting ATSPI registry", 30)

    # The window, given the keyboard focus as a window manager would.
    deadline = time.monotonic() + 15
    window = ""
    while not window and time.monotonic() < deadline:
        found = subprocess.run(["xdotool", "search", "--name", "Fleißiger Biber"],
                               env=session.env, capture_output=True, text=True)
        window = found.stdout.split()[0] if found.stdout.split() else ""
        time.sleep(0.1)
    if not window:
        raise CheckFailed("the window did not open")
    subprocess.run(["xdotool", "windowfocus", window], env=session.env, check=False)

    print("== the window opens")
    session.expect("window", "Turing-Maschine: Fleißiger Biber frame")
    session.expect("focused button", "Maschine starten push button")
    session.settle()

    print("== Tab through every control")
    for name, role_text in [
        ("Maschine stoppen", "Maschine stoppen push button"),
        ("Verzögerung", "Verzögerung:  slider"),
        ("the slider's delay", "1 ms"),
        ("Schritte pro Zeiteinheit", "Schritte pro Zeiteinheit:  text"),
        ("Zurücksetzen", "Zurücksetzen push button"),
        ("Startinschrift", "Startinschrift text"),
        ("Bandinschrift", "Bandinschrift text"),
        ("Turing-Tafel", "Turing-Tafel"),
        ("its size", "table with 6 rows 2 columns"),
        ("its current cell", "Zustand Z0, Zeichen 0, bearbeitbar"),
        ("Maschine starten", "Maschine starten push button"),
    ]:
        if name not in ("the slider's delay", "its size", "its current cell"):
            session.settle(0.2)
            session.keys("Tab")
        session.expect("Tab: " + name, role_text)

    print("== the grid and its editor")
    session.settle()
    session.keys("shift+Tab")
    session.expect("grid again", "Zustand Z0, Zeichen 0, bearbeitbar")
    session.settle()
    session.keys("F2")
    session.expect("F2 opens the editor", "Bearbeitung der Regel für Zustand Z0, Zeichen 0 text")
    session.expect("what it holds", "0,1,S")
    session.settle()
    session.keys("Return")
    session.expect("Enter closes it: the cell again", "Zustand Z0, Zeichen 0, bearbeitbar")
    session.settle()
    session.keys("Down")
    session.expect("Down", "Zustand Z1, Zeichen 0, bearbeitbar")
    session.settle()
    session.type("1")
    session.expect("a typed character opens the editor",
                   "Bearbeitung der Regel für Zustand Z1, Zeichen 0 text")
    session.settle()
    session.type(",2,R")  # the rule as it was
    session.settle()
    session.keys("Return")
    session.expect("the cell holds the rule again", "1,2,R")
    session.settle()

    print("== the slider says its delay")
    session.keys("Tab", "Tab", "Tab")
    session.expect("slider", "Verzögerung:  slider")
    session.expect("slider's delay on focus", "1 ms")
    session.settle()
    session.keys("Right")
    session.expect("slider moved", "50", exact=True)
    session.settle()
    session.keys("Left")  # back to 1 ms for the run
    session.expect("slider back", "1", exact=True)
    session.settle()

    print("== a run of the default program to its halt")
    session.keys("Tab")
    session.expect("steps per tick", "Schritte pro Zeiteinheit:  text")
    session.settle()
    session.keys("ctrl+a")
    session.type("2147483647")
    session.settle()
    session.keys("shift+Tab", "shift+Tab", "shift+Tab")
    session.expect("back on the start button", "Maschine starten push button")
    session.settle()
    session.skip_heard()
    session.keys("space")
    session.expect("the end of the run", "Schritte: 2133493, Anzahl '1': 1915", timeout=60)
    session.settle()
    session.keys("Insert+KP_Enter", "Insert+KP_Enter")  # Orca: read the status bar
    session.expect("the read-outs on demand", "Schritte: 2133493, Anzahl '1': 1915 statusbar")
    session.settle()

    session.keys("Tab", "Tab")  # from the window through the grid to Start
    session.expect("back on the start button", "Maschine starten push button")
    runs_that_last(session)

    print("== a bad rule's report")
    session.settle()
    session.keys("shift+Tab")
    session.expect("grid", "Zustand Z1, Zeichen 0, bearbeitbar")
    session.settle()
    session.type("1,x,R")
    session.settle()
    session.keys("Return")
    session.settle()
    session.keys("Tab")
    session.expect("start button", "Maschine starten push button")
    session.settle()
    session.keys("space")
    session.expect("the report", "'x' ist kein gültiger Integerwert.")
    session.settle()
    session.keys("Return")  # OK
    session.settle()


def main():
    if len(sys.argv) not in (2, 3):
        print("usage: orca_check.py PROGRAM [TRANSCRIPT]", file=sys.stderr)
        return 2
    missing = [tool for tool in ("orca", "Xvfb", "xdotool") if shutil.which(tool) is None]
    if not os.path.exists("/usr/libexec/at-spi-bus-launcher"):
        missing.append("at-spi-bus-launcher")
    if missing:
        print("SKIPPED: the screen reader check needs " + ", ".join(missing))
        return 77
    if "DBUS_SESSION_BUS_ADDRESS" not in os.environ:
        print("orca_check.py must run inside dbus-run-session", file=sys.stderr)
        return 2
    started = time.monotonic()
    work = tempfile.mkdtemp(prefix="turing-orca.")
    session = Session(os.path.abspath(sys.argv[1]), work)
    try:
        run_check(session)
    except CheckFailed as failure:
        session.read_log()
        print("FAIL: %s" % failure)
        print("What Orca said:")
        for utterance in session.heard:
            print("  " + utterance)
        return 1
    finally:
        session.stop_all()
        session.read_log()
        if len(sys.argv) == 3:
            with open(sys.argv[2], "w", encoding="utf-8") as transcript:
                transcript.write("\n".join(session.heard) + "\n")
        if os.environ.get("ORCA_CHECK_LOG"):  # Orca's whole debug log, kept for a look
            shutil.copy(session.log_path, os.environ["ORCA_CHECK_LOG"])
        shutil.rmtree(work, ignore_errors=True)
    print("the screen reader check passed in %.1f s" % (time.monotonic() - started))
    return 0


if __name__ == "__main__":
    sys.exit(main())
