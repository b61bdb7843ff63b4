"""Closing the host while the service answers late: the time from the host's
"host: shutting down" to its "host: exit" line and to the end of its process.

Starts live-service.exe and velaro-host.exe (pushing, headless for a while);
once the feature is on, the service holds every answer for --late-ms; the
host's headless run then ends and it shuts down. A benchmark that prints
figures, run by hand through run-exit-bench.
"""
import argparse
import json
import os
import re
import subprocess
import sys
import tempfile
import time
import urllib.request


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def post(base, path, **fields):
    data = "&".join("%s=%s" % (k, v) for k, v in fields.items()).encode()
    opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))
    with opener.open(urllib.request.Request(base + path, data=data), timeout=10) as answer:
        return answer.read().decode("utf-8", "replace")


def get(base, path):
    opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))
    with opener.open(base + path, timeout=10) as answer:
        return answer.read().decode("utf-8", "replace")


def stamp(line):
    m = re.match(r"\D*(\d+):(\d+):(\d+)[.,](\d+)", line)
    if not m:
        return None
    h, mi, s, frac = m.groups()
    return int(h) * 3600 + int(mi) * 60 + int(s) + int(frac) / 10 ** len(frac)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", required=True)
    parser.add_argument("--late-ms", type=int, default=25000)
    parser.add_argument("--headless", type=int, default=14)
    args = parser.parse_args()
    bin_dir = os.path.join(args.build, "bin")
    out = tempfile.mkdtemp(prefix="exit-bench-", dir=args.build)
    port_file = os.path.join(out, "port.txt")
    service = subprocess.Popen(["wine", os.path.join(bin_dir, "live-service.exe"), "--port", "0",
                                "--port-file", port_file, "--video-id", "20002"],
                               stdin=subprocess.DEVNULL, stdout=open(os.path.join(out, "service.log"), "w"),
                               stderr=subprocess.STDOUT)
    try:
        deadline = time.time() + 60
        while time.time() < deadline and not (os.path.exists(port_file) and open(port_file).read().strip()):
            time.sleep(0.2)
        base = "http://127.0.0.1:%s/" % open(port_file).read().strip()
        helper = os.path.join(out, "TavrelHelp.json")
        with open(helper, "w") as f:
            json.dump({"tavrel_id": "10001", "video_id": "20002", "api_base": base,
                       "timeouts_ms": {"receive": 30000, "total": 60000}}, f)
        log_path = os.path.join(out, "velaro-host.log")
        host = subprocess.Popen(["wine", os.path.join(bin_dir, "velaro-host.exe"), "--helper-config",
                                 windows_path(helper), "--log", windows_path(log_path),
                                 "--scene", windows_path(os.path.join(out, "scene.txt")),
                                 "--push", "--headless", str(args.headless)],
                                stdin=subprocess.DEVNULL, stdout=open(os.path.join(out, "host.out"), "w"),
                                stderr=subprocess.STDOUT)
        # The feature on, then every answer late.
        deadline = time.time() + 60
        while time.time() < deadline:
            requests = get(base, "control/requests")
            if "childvideocontrol" in requests:
                break
            time.sleep(0.5)
        time.sleep(2)
        post(base, "control/delay", ms=args.late_ms)
        host.wait(timeout=args.headless + 120)
        lines = open(log_path, encoding="utf-8", errors="replace").read().splitlines()
        shutting = [l for l in lines if "host: shutting down" in l]
        exits = [l for l in lines if "host: exit" in l]
        destroyed = [l for l in lines if "host: source destroyed" in l]
        if not shutting or not exits:
            print("exit bench: the host's log lacks its shut-down lines (%s)" % log_path)
            return 1
        t0, t1 = stamp(shutting[-1]), stamp(exits[-1])
        print("exit bench: service answers %d ms late; host log %s" % (args.late_ms, log_path))
        print("  " + shutting[-1])
        for line in destroyed:
            print("  " + line)
        print("  " + exits[-1])
        if t0 is not None and t1 is not None:
            print("exit bench: 'shutting down' to 'exit': %.3f s" % (t1 - t0))
        print("exit bench: the host's exit code %d" % host.returncode)
        return 0
    finally:
        try:
            post(base, "control/delay", ms=0)
        except Exception:
            pass
        service.terminate()
        try:
            service.wait(timeout=20)
        except subprocess.TimeoutExpired:
            service.kill()


if __name__ == "__main__":
    sys.exit(main())
