#!/usr/bin/env python3
"""The soak run: velaro-host.exe with the plug-in and live-service.exe under churn
and faults for a given time, then what it found.

Rounds follow each other until the time is up. In each round viewers apply and
leave by the dozen, the streamer connects a guest, moves his picture twice in a
row, replaces him, and disconnects him while the service answers late; his
stream is cut, stalled or ended; then one of: the service stops and starts again
(its state kept, as a real service's database keeps it), the console is closed
and opened again, or the source and its console are destroyed and made again.
Every round ends at the same quiet point (nobody waiting, nobody on air, the
source and console there, answers prompt), where the host's counts are read.

Printed at the start and at the end: live blocks of the host allocator, GDI and
USER objects, threads and private bytes of the host process; every request lost
or answered wrongly; crashes. The exit status is 1 on a crash, a lost or wrong
request, or counts that grow between the first and the last quiet point (see
GROWTH_LIMITS), else 0.

Runs inside the virtual display and Wine prefix that run-soak sets up.
"""
import argparse
import json
import os
import random
import re
import subprocess
import sys
import time
import urllib.error
import urllib.parse
import urllib.request

VIDEO = "80001"
STREAMER = "10001"
# The service keeps every viewer who ever applied to a video, at most 1000 of
# them, as a real one keeps its rows: past that many, viewers who left come
# back under their own ids and apply again.
VIEWER_IDS = 900
# From the console's layout: rows of 34 pixels under a 32-pixel header and two
# separators; the operate button shows in the status cell (84 wide) while the
# pointer is over the row; the replace prompt (204 high, 44 below) is centred.
ROW_TOP, ROW_HEIGHT, STATUS_WIDTH = 34, 34, 84

# How much a count may be above the first quiet point at the last one, and why.
# The quiet points are the same state of the host (no rows, no guest, source and
# console made anew or kept, no request in flight), read as the least of three
# readings a second apart, so what is left is what the run keeps.
GROWTH_LIMITS = {
    # Blocks the plug-in and the host library allocate for a state: the same
    # state holds the same blocks. A few for what is in flight at the moment of
    # reading (a poll's answer being read, a log line).
    "blocks": 16,
    # GDI objects of the process: fonts, bitmaps and DCs the console and the
    # toolkit make per window; the same windows hold the same objects. A few for
    # a paint caught in the middle.
    "gdi": 8,
    # Windows of the process: the same windows are there at each quiet point.
    "user": 2,
    # The helper's WinHTTP exchanges and the player run threads of their own
    # that end a little after their work; Wine's thread pool keeps a few idle.
    "threads": 4,
    # Committed private memory: the heaps keep freed memory for reuse and grow
    # in steps of their own (megabytes at a time under Wine), and the first
    # rounds do not reach every size class. A leak of a guest's pictures, a
    # console or a session per round is far above this within a few rounds.
    "private": 24 * 1024 * 1024,
    # Kernel handles: each thread, event, socket and registry key the process
    # holds open. What passes (a WinHTTP exchange in flight, a player's thread
    # between start and end) is gone at a quiet point; a handle kept per
    # source or per exchange would pass this within a few rounds.
    "handles": 8,
}
COUNT_KEYS = ["blocks", "gdi", "user", "threads", "handles", "private"]
# Read and printed, not held to a limit: the host keeps its recent log lines in
# that heap, so it grows with the log over a long run.
REPORTED_KEYS = COUNT_KEYS + ["crt_blocks", "crt_bytes"]
# What each round does besides the viewers and the streamer, in turn.
CHURNS = ["restart_service", "console_again", "source_again"]


def log(text):
    print("soak: " + text, flush=True)


class Http:
    def __init__(self):
        self.opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))
        self.base = None

    def call(self, path, fields=None, timeout=15):
        data = None if fields is None else urllib.parse.urlencode(fields).encode()
        request = urllib.request.Request(self.base + path, data=data)
        with self.opener.open(request, timeout=timeout) as r:
            return json.loads(r.read().decode("utf-8"))

    def post(self, path, **fields):
        try:
            return self.call(path, fields)
        except urllib.error.HTTPError as e:
            try:
                return json.loads(e.read().decode("utf-8"))
            except ValueError:
                return {"rs": 0, "msg": "HTTP %d" % e.code}

    def get(self, path):
        return self.call(path)


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


class Run:
    def __init__(self, args):
        self.args = args
        self.bin = os.path.join(args.build, "bin")
        self.out = args.out or os.path.join(args.build, "soak")
        os.makedirs(self.out, exist_ok=True)
        for name in os.listdir(self.out):
            path = os.path.join(self.out, name)
            if os.path.isfile(path):
                os.remove(path)
        self.http = Http()
        self.random = random.Random(args.seed)
        self.control = os.path.join(self.out, "control.txt")
        open(self.control, "w").close()
        self.service = None
        self.service_log = open(os.path.join(self.out, "live-service.log"), "ab")
        self.port = 0
        self.host = None
        self.state_number = 0
        self.viewer_number = 50000
        self.waiting = set()      # viewers the service has waiting
        self.requests = []        # every request the service recorded, over all its runs
        self.problems = []        # (kind, text): lost, wrong, crash
        self.notes = []           # what happened that is not a fault
        self.actions = {}         # what the streamer did, how often
        self.checkpoints = []     # counts at the quiet points
        self.console = None       # the console's rectangle on the screen
        self.panel = None         # the panel's, its caption bar at the top
        self.requests_seen = 0
        self.host_log_read = 0    # how far the host's log has been read
        self.console_states = {}  # viewer -> the last state the console was told of

    # ------------------------------------------------------------ recording

    def problem(self, kind, text):
        log("%s: %s" % (kind, text))
        self.problems.append((kind, text))

    def did(self, action):
        self.actions[action] = self.actions.get(action, 0) + 1

    # ------------------------------------------------------------ the service

    def start_service(self):
        port_file = os.path.join(self.out, "port.txt")
        if os.path.exists(port_file):
            os.remove(port_file)
        command = ["wine", os.path.join(self.bin, "live-service.exe"), "--port", str(self.port),
                   "--port-file", port_file, "--video-id", VIDEO,
                   "--state-file", os.path.join(self.out, "service-state.json"),
                   "--stream-size", "320x180", "--stream-fps", "15"]
        # A port just given up can take a moment to be free again.
        for attempt in range(20):
            self.service = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=self.service_log,
                                            stderr=subprocess.STDOUT)
            deadline = time.time() + 60
            while time.time() < deadline and self.service.poll() is None:
                if os.path.exists(port_file) and open(port_file).read().strip():
                    break
                time.sleep(0.1)
            if self.service.poll() is None and os.path.exists(port_file):
                self.port = int(open(port_file).read().strip())
                self.http.base = "http://127.0.0.1:%d/" % self.port
                self.requests_seen = 0  # a new record with every start
                return
            self.service.wait()
            time.sleep(0.5)
        raise RuntimeError("live-service.exe did not start (see %s/live-service.log)" % self.out)

    def stop_service(self):
        """Asks the service to stop; a service that does not is a fault of its own."""
        self.collect_requests()
        try:
            self.http.post("control/shutdown")
        except Exception:
            pass
        try:
            code = self.service.wait(timeout=30)
            if code != 0:
                self.problem("crash", "live-service.exe ended with status %d" % code)
        except subprocess.TimeoutExpired:
            self.problem("crash", "live-service.exe did not stop when asked")
            self.service.kill()
            self.service.wait()
        self.service = None

    def service_video(self):
        for v in self.http.get("control/state")["data"]["videos"]:
            if v["video_id"] == VIDEO:
                return v
        return None

    def guest(self):
        v = self.service_video()
        return v.get("child_owner") or "" if v else ""

    def listed(self):
        """How many rows the console should show: viewers waiting or on air."""
        v = self.service_video()
        return sum(1 for a in (v or {}).get("applicants", []) if a["status"] in (0, 1, 5))

    def collect_requests(self):
        since = self.requests_seen
        try:
            data = self.http.get("control/requests?since=%d" % since)["data"]
        except Exception as e:
            self.notes.append("the service's record could not be read: %s" % e)
            return
        fresh = [r for r in data["requests"] if r["seq"] > since]
        self.requests.extend(fresh)
        self.requests_seen = data.get("last_seq", since)

    # ------------------------------------------------------------ the host

    def start_host(self):
        helper = os.path.join(self.out, "TavrelHelp.json")
        with open(helper, "w") as f:
            json.dump({"tavrel_id": STREAMER, "video_id": VIDEO, "api_base": self.http.base}, f)
        with open(self.control, "a") as f:
            f.write("capture 1 0\n")
        lasting = int(self.args.minutes * 60 + 600)
        command = ["wine", os.path.join(self.bin, "velaro-host.exe"), "--helper-config", windows_path(helper),
                   "--log", windows_path(os.path.join(self.out, "velaro-host.log")),
                   "--control", windows_path(self.control),
                   "--scene", windows_path(os.path.join(self.out, "scene.txt")),
                   "--push", "--headless", str(lasting)]
        self.host_out = open(os.path.join(self.out, "velaro-host.out"), "wb")
        self.host = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=self.host_out,
                                     stderr=subprocess.STDOUT)

    def host_alive(self):
        if self.host.poll() is None:
            return True
        self.problem("crash", "velaro-host.exe ended during the run with status %d" % self.host.returncode)
        raise Abort()

    def command(self, *lines):
        with open(self.control, "a", encoding="utf-8") as f:
            for line in lines:
                f.write(line + "\n")

    def host_state(self, timeout=30):
        self.state_number += 1
        path = os.path.join(self.out, "state-%d.txt" % self.state_number)
        self.command('state "%s"' % windows_path(path))
        deadline = time.time() + timeout
        while time.time() < deadline:
            self.host_alive()
            if os.path.exists(path):
                text = open(path, encoding="utf-8").read()
                os.remove(path)
                return dict(line.split("=", 1) for line in text.splitlines() if "=" in line)
            time.sleep(0.05)
        self.problem("crash", "velaro-host.exe did not answer for %d s (hung)" % timeout)
        raise Abort()

    def console_state(self, viewer):
        """The last state the plug-in told its console of for a viewer (its
        "stateChange" log lines), -1 when none yet."""
        path = os.path.join(self.out, "velaro-host.log")
        if os.path.exists(path):
            with open(path, "rb") as f:
                f.seek(self.host_log_read)
                fresh = f.read()
            # Only whole lines: the rest is read with the next look.
            end = fresh.rfind(b"\n") + 1
            self.host_log_read += end
            for m in re.finditer(rb"stateChange ID:(\S+) state:(-?\d+)", fresh[:end]):
                self.console_states[m.group(1).decode()] = int(m.group(2))
        return self.console_states.get(viewer, -1)

    def console_shows_on_air(self, guest, timeout=15):
        """A connect is done on the console when the refresh after it shows the
        guest on air; until then his row's button waits, and a click on any
        row does nothing. The streamer waits for it, as a person would."""
        if self.until(lambda: self.console_state(guest) == 1, timeout):
            return True
        self.problem("wrong", "the service has guest %s on air, the console does not show him so after %d s"
                     % (guest, timeout))
        return False

    def rows_shown(self, state=None):
        state = state or self.host_state()
        m = re.search(r"\((\d+)\)", state.get("caption", ""))
        return int(m.group(1)) if m else -1

    def counts(self):
        """The least of three readings a second apart: what stays, not what passes."""
        readings = []
        for i in range(3):
            if i:
                time.sleep(1)
            state = self.host_state()
            readings.append({k: int(state.get("process." + k, "-1")) for k in REPORTED_KEYS})
        return {k: min(r[k] for r in readings) for k in REPORTED_KEYS}

    def note_windows(self, state):
        rect = lambda key: [int(v) for v in state.get(key, "").split()] if state.get(key, "none") != "none" else []
        self.console, self.panel = rect("console"), rect("panel")
        return len(self.console) == 4 and len(self.panel) == 4

    def click_row(self, row):
        width = self.console[2] - self.console[0]
        height = self.console[3] - self.console[1]
        # The button shows when the pointer comes onto the row from elsewhere:
        # from the panel's caption text, where a click does nothing.
        self.command("click %d %d" % (self.panel[0] + 12, self.panel[1] + 8),
                     "click console %d %d" % (width - STATUS_WIDTH // 2, ROW_TOP + row * ROW_HEIGHT + 17))
        return width, height

    def confirm_replace(self, width, height):
        self.command("click console %d %d" % (width // 2 + 66, (height - 248) // 2 + 204 - 47))

    # ------------------------------------------------------------ waiting

    def until(self, what, timeout, every=0.25):
        deadline = time.time() + timeout
        while True:
            self.host_alive()
            value = what()
            if value or time.time() >= deadline:
                return value
            time.sleep(every)

    def rows_in_step(self, timeout=20):
        """The console shows as many rows as the service has viewers waiting or on air."""
        last = {}

        def same():
            last["shown"], last["listed"] = self.rows_shown(), self.listed()
            return last["shown"] == last["listed"]
        if not self.until(same, timeout, 0.5):
            return "the console shows %d rows, the service lists %d (after %d s)" % (
                last["shown"], last["listed"], timeout)
        return None

    # ------------------------------------------------------------ the viewers

    def apply(self, count):
        for _ in range(count):
            self.viewer_number += 1
            viewer = str(50001 + (self.viewer_number - 50001) % VIEWER_IDS)
            if viewer in self.waiting:
                continue
            name = self.random.choice(["观众", "Viewer", "王芳", "小明", "Ålice", "李"]) + viewer[-3:]
            speed = self.random.choice([32, 64, 128, 4096, 2147483647])
            r = self.http.post("control/apply", tavrel_id=viewer, nickname=name, speed=speed)
            if r.get("rs") == 1:
                self.waiting.add(viewer)
                self.did("viewer applied")
            elif viewer != self.guest():
                # The run would go on with nobody to connect and prove nothing.
                self.problem("wrong", "the service refused viewer %s's application: %s" % (viewer, r.get("msg")))

    def leave(self, count, how="leave"):
        for viewer in self.random.sample(sorted(self.waiting), min(count, len(self.waiting))):
            self.http.post("control/" + how, tavrel_id=viewer)
            self.waiting.discard(viewer)
            self.did("viewer " + ("left" if how == "leave" else "timed out"))

    def everyone_leaves(self):
        v = self.service_video() or {}
        for a in v.get("applicants", []):
            if a["status"] in (0, 1, 5):
                self.http.post("control/leave", tavrel_id=a["tavrel_id"])
        self.waiting.clear()

    # ------------------------------------------------------------ the streamer

    def connect(self):
        if self.guest():
            return
        self.did("connect")
        self.click_row(0)
        guest = self.until(self.guest, 15)
        if not guest:
            self.problem("lost", "a connect clicked on the first row did not reach the service in 15 s")
        else:
            self.waiting.discard(guest)
            self.console_shows_on_air(guest)
        return guest

    def replace(self):
        before = self.guest()
        if not before or self.listed() < 2 or self.console_state(before) != 1:
            return
        # Viewers have just left: the second row may still be one of them until
        # the console's next refresh, and connecting him would rightly fail.
        out_of_step = self.rows_in_step()
        if out_of_step:
            self.problem("wrong", "before a replace: %s" % out_of_step)
            return
        self.did("replace")
        width, height = self.click_row(1)
        self.command("wait 800")
        self.confirm_replace(width, height)
        after = self.until(lambda: (lambda g: g if g and g != before else "")(self.guest()), 20)
        if not after:
            self.problem("lost", "a confirmed replace of guest %s did not change the guest in 20 s" % before)
        else:
            self.waiting.discard(after)
            self.console_shows_on_air(after)

    def disconnect(self, late_ms):
        guest = self.guest()
        if not guest:
            return
        self.did("disconnect (answers %d ms late)" % late_ms)
        self.http.post("control/delay", ms=late_ms)
        self.click_row(0)
        gone = self.until(lambda: not self.guest(), 20)
        self.http.post("control/delay", ms=0)
        if not gone:
            self.problem("lost", "a disconnect of guest %s answered %d ms late did not reach the service in 20 s"
                         % (guest, late_ms))

    def drop_stream(self, mode):
        r = self.http.post("control/drop-stream", mode=mode)
        if r.get("rs") == 1:
            self.did("guest's stream " + mode)

    def placement_reported(self):
        """The service's latest report against where the host has the picture."""
        state = self.host_state()
        x, y, cx, cy = (float(v) for v in state["item"].split())
        want = [int(x), int(y), int(cx) & ~1, int(cy) & ~1]
        v = self.service_video() or {}
        reports = v.get("placements", [])
        if not reports:
            return None, want
        last = reports[-1]
        got = [last[k] for k in ("location_in_parent_x", "location_in_parent_y", "window_width", "window_height")]
        return got, want

    def move_twice(self):
        """A second move while the first one's report is on its way."""
        self.did("picture moved twice")
        first = (self.random.randint(0, 600), self.random.randint(0, 300))
        second = (self.random.randint(0, 600), self.random.randint(0, 300))
        self.command("move %d %d" % first, "move %d %d" % second)
        result = {}

        def reported():
            result["got"], result["want"] = self.placement_reported()
            return result["got"] == result["want"]
        if not self.until(reported, 12, 0.5):
            self.problem("lost", "the service's last placement report is %s, the picture is at %s (12 s after "
                         "two moves in a row)" % (result["got"], result["want"]))

    # ------------------------------------------------------------ the churn of the round

    def restart_service(self):
        self.did("service restarted")
        self.stop_service()
        time.sleep(self.random.uniform(0.5, 3))
        self.start_service()

    def console_again(self):
        self.did("console closed and opened")
        self.command("console off", "wait 500", "console on")
        if not self.until(lambda: self.note_windows(self.host_state()), 15):
            self.problem("lost", "the console did not come back")

    def source_again(self):
        self.did("source destroyed and made")
        self.command("source off")
        switched_off = self.until(lambda: (self.service_video() or {}).get("switch") == 2, 20)
        if not switched_off:
            self.problem("lost", "the switch-off of a destroyed source did not reach the service in 20 s")
        self.command("wait 500", "source on")
        if not self.until(lambda: (self.service_video() or {}).get("switch") == 1, 20):
            self.problem("lost", "the switch-on of a new source did not reach the service in 20 s")
        if not self.until(lambda: self.note_windows(self.host_state()), 15):
            self.problem("lost", "the new source's console did not come")

    def quiet_point(self, round_number):
        self.http.post("control/delay", ms=0)
        self.everyone_leaves()
        if not self.until(lambda: not self.guest(), 15):
            self.problem("lost", "the guest stayed on air after he left")
        out_of_step = self.rows_in_step()
        if out_of_step:
            self.problem("wrong", "at the quiet point of round %d: %s" % (round_number, out_of_step))
        # Requests that were in flight end, the player's threads with them.
        time.sleep(3)
        counts = self.counts()
        counts["round"] = round_number
        counts["at_s"] = round(time.time() - self.started, 1)
        self.checkpoints.append(counts)
        log("round %d quiet point: %s" % (round_number, format_counts(counts)))

    def round(self, number):
        self.apply(self.random.randint(20, 40))
        out_of_step = self.rows_in_step()
        if out_of_step:
            self.problem("wrong", "after applicants came in round %d: %s" % (number, out_of_step))
        self.connect()
        self.drop_stream(["break", "stall", "end"][number % 3])
        self.move_twice()
        self.leave(self.random.randint(3, 8))
        self.leave(self.random.randint(1, 4), "timeout")
        self.replace()
        self.apply(self.random.randint(5, 15))
        self.disconnect(self.random.choice([1500, 3000]))
        getattr(self, CHURNS[number % len(CHURNS)])()
        self.quiet_point(number)

    # ------------------------------------------------------------ the whole run

    def run(self):
        self.requests_seen = 0
        self.started = time.time()
        self.start_service()
        self.start_host()
        if not self.note_windows(self.host_state(120)):
            self.problem("crash", "the host shows no plug-in console")
            raise Abort()
        self.start_counts = self.counts()
        log("start: %s" % format_counts(self.start_counts))
        if not self.until(lambda: (self.service_video() or {}).get("switch") == 1, 30):
            self.problem("lost", "the switch-on never reached the service")
        ends_at = self.started + self.args.minutes * 60
        number = 0
        while time.time() < ends_at or number < 2:
            number += 1
            self.round(number)
        self.end_counts = self.checkpoints[-1]

    def finish(self):
        """Stops both programs and looks at what they left."""
        if self.host and self.host.poll() is None:
            self.command("quit")
            try:
                code = self.host.wait(timeout=90)
                if code != 0:
                    self.problem("crash", "velaro-host.exe ended with status %d" % code)
            except subprocess.TimeoutExpired:
                self.problem("crash", "velaro-host.exe did not close within 90 s")
                self.host.kill()
                self.host.wait()
        if self.service and self.service.poll() is None:
            self.stop_service()
        for name in ("velaro-host.out", "live-service.log"):
            text = open(os.path.join(self.out, name), "rb").read().decode("utf-8", "replace")
            for marker in ("Unhandled exception", "page fault", "Unhandled page fault", "assertion failed"):
                if marker in text:
                    self.problem("crash", "%s says \"%s\"" % (name, marker))
        host_log = os.path.join(self.out, "velaro-host.log")
        if os.path.exists(host_log):
            text = open(host_log, encoding="utf-8", errors="replace").read()
            m = re.findall(r"host: (\d+) blocks of the host allocator still live at exit", text)
            if m:
                self.blocks_at_exit = int(m[-1])

    def wrong_answers(self):
        """Requests of the plug-in that the service could not take (rs 0)."""
        for r in self.requests:
            if r["path"].startswith("/pcapi/") and (r.get("status") != 200 or r.get("rs") != 1):
                self.problem("wrong", "%s answered HTTP %s rs %s: %s" % (r["path"], r.get("status"), r.get("rs"),
                                                                         json.dumps(r.get("fields", {}),
                                                                                    ensure_ascii=False)))

    def baseline(self):
        """The first quiet point after the same churn as the last one's (the rounds
        take turns at restarting the service, the console and the source), else
        the first one."""
        last = self.checkpoints[-1]
        for c in self.checkpoints[:-1]:
            if c["round"] % len(CHURNS) == last["round"] % len(CHURNS):
                return c
        return self.checkpoints[0]

    def growth(self):
        if len(self.checkpoints) < 2:
            return []
        first, last = self.baseline(), self.checkpoints[-1]
        grown = []
        for k in COUNT_KEYS:
            if first[k] < 0 or last[k] < 0:
                continue
            if last[k] - first[k] > GROWTH_LIMITS[k]:
                grown.append("%s grew from %d to %d (limit +%d) between the quiet points of rounds %d and %d"
                             % (k, first[k], last[k], GROWTH_LIMITS[k], first["round"], last["round"]))
        return grown


class Abort(Exception):
    pass


def format_counts(c):
    return ("host-allocator blocks %d, C heap %d blocks %d bytes, GDI objects %d, USER objects %d, threads %d, "
            "handles %d, private bytes %d" % (c["blocks"], c["crt_blocks"], c["crt_bytes"], c["gdi"], c["user"],
                                              c["threads"], c["handles"], c["private"]))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", required=True)
    parser.add_argument("--out", help="the folder for the run's files (default BUILD/soak)")
    parser.add_argument("--minutes", type=float, default=30)
    parser.add_argument("--seed", type=int, default=11)
    args = parser.parse_args()

    run = Run(args)
    aborted = False
    try:
        run.run()
    except Abort:
        aborted = True
    except Exception as e:
        run.problem("crash", "the run stopped: %s: %s" % (type(e).__name__, e))
        aborted = True
    finally:
        run.finish()
    run.wrong_answers()
    grown = [] if aborted else run.growth()

    pcapi = [r for r in run.requests if r["path"].startswith("/pcapi/")]
    by_path = {}
    for r in pcapi:
        by_path[r["path"]] = by_path.get(r["path"], 0) + 1
    report = []
    report.append("soak: %.1f minutes, %d rounds" % ((time.time() - run.started) / 60, len(run.checkpoints)))
    if hasattr(run, "start_counts"):
        report.append("soak: at the start:          " + format_counts(run.start_counts))
    if run.checkpoints:
        base = run.baseline()
        report.append("soak: quiet point of round %d (%ss): " % (base["round"], base["at_s"]) + format_counts(base))
        report.append("soak: at the end, round %d (%ss): " % (run.checkpoints[-1]["round"], run.checkpoints[-1]["at_s"])
                      + format_counts(run.checkpoints[-1]))
    if hasattr(run, "blocks_at_exit"):
        report.append("soak: host-allocator blocks still live at the host's exit: %d" % run.blocks_at_exit)
    report.append("soak: the streamer and the viewers: " +
                  ", ".join("%s %d" % (k, v) for k, v in sorted(run.actions.items())))
    report.append("soak: requests the service received from the plug-in: %d (%s)" % (
        len(pcapi), ", ".join("%s %d" % (k.rsplit("/", 1)[-1], v) for k, v in sorted(by_path.items()))))
    lost = [t for k, t in run.problems if k == "lost"]
    wrong = [t for k, t in run.problems if k == "wrong"]
    crashes = [t for k, t in run.problems if k == "crash"]
    report.append("soak: requests lost: %d" % len(lost))
    report += ["      " + t for t in lost]
    report.append("soak: requests answered wrongly or out of step: %d" % len(wrong))
    report += ["      " + t for t in wrong]
    report.append("soak: crashes: %d" % len(crashes))
    report += ["      " + t for t in crashes]
    report.append("soak: growing counts: %d" % len(grown))
    report += ["      " + t for t in grown]
    for note in run.notes:
        report.append("soak: note: " + note)
    with open(os.path.join(run.out, "report.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(report) + "\n")
    with open(os.path.join(run.out, "checkpoints.json"), "w") as f:
        json.dump(run.checkpoints, f, indent=1)
    with open(os.path.join(run.out, "requests.json"), "w", encoding="utf-8") as f:
        json.dump(run.requests, f, ensure_ascii=False, indent=0)
    print("\n".join(report), flush=True)
    failed = lost or wrong or crashes or grown
    print("soak: %s (files in %s)" % ("FAILED" if failed else "passed", run.out))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
