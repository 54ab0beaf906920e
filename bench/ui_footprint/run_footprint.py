#!/usr/bin/env python3
"""Footprint of the program's window beside a bare widgets window.

The program runs as a user runs it: logged in against the stand-in cloud on
loopback, with the packaged configuration (both scan timers armed), sample
sensor folders chosen as its folders and a private home. Beside it run the
bare window and the bare window drawing the program's Japanese texts, all
offscreen at the same time for the idle period. Peak and current resident
memory and CPU time come from /proc, and /proc/PID/smaps splits each
process's resident memory by what is mapped. Start-up time is the time from
launching a process until its window is up, the median of several launches
each: for the program, until the stand-in receives the login that its main
page sends as soon as it is created; for the bare windows, until their
"window shown" line.

usage: run_footprint.py BUILD_DIR [IDLE_SECONDS] [LAUNCHES] [--keep DIR] [--json FILE]

BUILD_DIR holds nocturna, bare_window, nocturna-cloud-standin and
nocturna-sample-data; nothing is built here.
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")
SETTLE_SECONDS = 3
LOGIN_TIMEOUT_SECONDS = 30
NOCTURNA = "nocturna"
BARE = "bare window"
BARE_TEXT = "bare window with the Japanese texts"

# What a resident page belongs to, first match wins; anything else that is
# file-backed counts as another library.
NETWORK_LIBRARIES = ("libQt6Network", "libgssapi_krb5", "libkrb5", "libk5crypto", "libcom_err",
                     "libkeyutils", "libproxy", "libresolv", "libQCoro6Network")
TEXT_LIBRARIES = ("libfreetype", "libharfbuzz", "libfontconfig", "libgraphite2", "libexpat")
CATEGORIES = [
    ("Qt Core, Gui, Widgets", lambda name, _: any(f"libQt6{part}.so" in name for part in ("Core", "Gui", "Widgets"))),
    ("font files", lambda name, _: name.startswith(("/usr/share/fonts/", "/var/cache/fontconfig/"))),
    ("font and shaping libraries", lambda name, _: any(library in name for library in TEXT_LIBRARIES)),
    ("Qt Network and its libraries", lambda name, _: any(library in name for library in NETWORK_LIBRARIES)),
    ("SQLite", lambda name, _: "libsqlite3" in name),
    ("ICU", lambda name, _: "libicu" in name),
    ("the program and its plugin", lambda name, program: name == program or name.endswith("/kivrin_plugin.so")),
    ("heap, stacks and other private memory", lambda name, _: not name.startswith("/")),
    ("other libraries and plugins", lambda name, _: True),
]


class Cloud:
    """Sample sensor folders and the stand-in cloud serving their sensors."""

    def __init__(self, build, folder):
        self.data = os.path.join(folder, "data")
        subprocess.run([os.path.join(build, "sim/sample_data/nocturna-sample-data"), self.data,
                        "--sensors", "8", "--days", "7", "--seed", "42"],
                       check=True, stdout=subprocess.DEVNULL)
        self.record = os.path.join(folder, "received.jsonl")
        self.process = subprocess.Popen(
            [os.path.join(build, "sim/standin/nocturna-cloud-standin"), "--port", "0",
             "--params", os.path.join(self.data, "params.json"), "--record", self.record],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.port = self.process.stdout.readline().strip()
        if not self.port.isdigit():
            self.close()
            raise RuntimeError("the stand-in cloud did not print its port")

    def close(self):
        self.process.terminate()
        self.process.wait(10)

    def requests(self):
        """The request paths received so far, in order."""
        if not os.path.exists(self.record):
            return []
        with open(self.record, encoding="utf-8") as lines:
            # A line still being written has no line end yet.
            return [json.loads(line)["path"] for line in lines if line.endswith("\n")]

    def program_arguments(self, home):
        return ["--base-url", f"http://127.0.0.1:{self.port}/",
                "--state-folder", os.path.join(self.data, "state"),
                "--alarm-folder", os.path.join(self.data, "alarm"),
                "--log-folder", os.path.join(self.data, "logs"),
                "--local-log-folder", os.path.join(home, "logs")]


def private_home(parent):
    home = tempfile.mkdtemp(dir=parent)
    os.chmod(home, 0o700)  # the runtime folder must be private
    return home


def environment(home):
    env = dict(os.environ)
    env.pop("NOCTURNA_BASE_URL", None)
    env.update({
        "QT_QPA_PLATFORM": "offscreen",
        "XDG_CONFIG_HOME": os.path.join(home, "config"),
        "XDG_DATA_HOME": os.path.join(home, "data"),
        "XDG_RUNTIME_DIR": home,
        "HOME": home,
    })
    return env


def drain(stream, path):
    with open(path, "w") as out:
        shutil.copyfileobj(stream, out)


def launch(command, home, cloud=None):
    """Starts a program; returns it and the seconds until its window is up.

    With `cloud`, the program is nocturna: its window is up when its main page
    has sent the login. Otherwise the program says so on standard error."""
    started = time.monotonic()
    if cloud is not None:
        received_before = len(cloud.requests())
        with open(os.path.join(home, "stdout.txt"), "w") as out, \
                open(os.path.join(home, "stderr.txt"), "w") as err:
            process = subprocess.Popen(command, env=environment(home), stderr=err, stdout=out)
        deadline = started + LOGIN_TIMEOUT_SECONDS
        while time.monotonic() < deadline and process.poll() is None:
            if any(path.endswith("/token") for path in cloud.requests()[received_before:]):
                return process, time.monotonic() - started
            time.sleep(0.002)
        raise RuntimeError(f"{command[0]} sent no login (exit {process.poll()})")
    with open(os.path.join(home, "stdout.txt"), "w") as out:
        process = subprocess.Popen(command, env=environment(home), stderr=subprocess.PIPE, stdout=out,
                                   text=True)
    for line in process.stderr:
        if line.strip() == "window shown":
            seconds = time.monotonic() - started
            # Keep reading, so that a full pipe never blocks the program.
            threading.Thread(target=drain, args=(process.stderr, os.path.join(home, "stderr.txt")),
                             daemon=True).start()
            return process, seconds
    raise RuntimeError(f"{command[0]} ended without showing its window (exit {process.wait()})")


def wait_for_login(cloud, received_before):
    """Waits until the program has logged in and finished its first state-info pass."""
    deadline = time.monotonic() + LOGIN_TIMEOUT_SECONDS
    while time.monotonic() < deadline:
        paths = [path.rsplit("/", 1)[-1] for path in cloud.requests()[received_before:]]
        # The sensors are registered only by the pass that a successful login starts.
        if "token" in paths and "parameter" in paths:
            return
        time.sleep(0.1)
    raise RuntimeError("nocturna did not log in and register its sensors against the stand-in cloud")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


def status(pid):
    values = {}
    with open(f"/proc/{pid}/status") as lines:
        for line in lines:
            name, _, value = line.partition(":")
            values[name] = value.split()[0] if value.split() else ""
    return values


def resident_by_category(pid, program):
    """KiB resident per category of mapping, from /proc/PID/smaps."""
    kib = {name: 0 for name, _ in CATEGORIES}
    category = None
    with open(f"/proc/{pid}/smaps") as lines:
        for line in lines:
            fields = line.split()
            if not fields[0].endswith(":"):  # a mapping's header line
                name = fields[5] if len(fields) > 5 else ""
                category = next(label for label, matches in CATEGORIES if matches(name, program))
            elif fields[0] == "Rss:":
                kib[category] += int(fields[1])
    return kib


def stop(process):
    process.terminate()
    try:
        process.wait(timeout=5)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def check_timers_armed(build):
    with open(os.path.join(build, "app/assets/config/config.json"), encoding="utf-8") as file:
        config = json.load(file)
    if not (config.get("logsIsAutoScanning") and config.get("stateInfoIsAutoScanning")):
        raise RuntimeError("the packaged configuration does not arm both scan timers")
    return config["logsAutoScanningMinute"], config["stateInfoAutoScanningMinute"]


def median_start_seconds(cloud, commands, work, launches):
    times = {name: [] for name in commands}
    for _ in range(launches):
        for name, command in commands.items():
            home = private_home(work)
            process, seconds = launch(command(home), home, cloud if name == NOCTURNA else None)
            times[name].append(seconds)
            stop(process)
    return {name: statistics.median(seconds) for name, seconds in times.items()}


def idle_run(cloud, commands, work, idle):
    """All programs side by side: what each holds and spends while idle."""
    received_before = len(cloud.requests())
    running = {}
    try:
        for name, command in commands.items():
            home = private_home(work)
            arguments = command(home)
            running[name] = (launch(arguments, home, cloud if name == NOCTURNA else None)[0], arguments[0])
        wait_for_login(cloud, received_before)
        # Idle is counted from when the start-up work (login, the first
        # state-info pass) has settled.
        time.sleep(SETTLE_SECONDS)
        cpu_at_start = {name: cpu_seconds(process.pid) for name, (process, _) in running.items()}
        time.sleep(idle)
        results = {}
        for name, (process, executable) in running.items():
            values = status(process.pid)
            results[name] = {
                "peak_rss_kib": int(values["VmHWM"]),
                "rss_kib": int(values["VmRSS"]),
                "anon_kib": int(values["RssAnon"]),
                "threads": int(values["Threads"]),
                "idle_cpu_seconds": cpu_seconds(process.pid) - cpu_at_start[name],
                "cpu_seconds": cpu_seconds(process.pid),
                "resident_kib": resident_by_category(process.pid, executable),
            }
    finally:
        for process, _ in running.values():
            stop(process)
    idle_requests = [path.rsplit("/", 1)[-1] for path in cloud.requests()[received_before:]]
    return results, idle_requests


def measure(build, work, idle, launches):
    cloud = Cloud(build, work)
    try:
        bare = os.path.join(build, "bench/ui_footprint/bare_window")
        program = os.path.join(build, "app/nocturna")
        commands = {
            NOCTURNA: lambda home: [program] + cloud.program_arguments(home),
            BARE: lambda home: [bare],
            BARE_TEXT: lambda home: [bare, "--with-text"],
        }
        start_seconds = median_start_seconds(cloud, commands, work, launches)
        results, idle_requests = idle_run(cloud, commands, work, idle)
        for name, seconds in start_seconds.items():
            results[name]["start_seconds"] = seconds
        return results, idle_requests
    finally:
        cloud.close()


def mib(kib):
    return f"{kib / 1024:.1f}"


def report(results, idle_requests, idle, launches, timers):
    names = [NOCTURNA, BARE, BARE_TEXT]
    lines = [f"idle {idle:.0f} s offscreen (after login and {SETTLE_SECONDS} s to settle), "
             f"start time median of {launches} launches; scan timers armed every {timers[0]} and "
             f"{timers[1]} min; requests of the measured run: {', '.join(idle_requests)}",
             "",
             "| program | peak RSS (MiB) | RSS at end (MiB) | private RSS at end (MiB) | threads "
             "| CPU while idle (s) | CPU total (s) | start to window shown (ms) |",
             "|---|---|---|---|---|---|---|---|"]
    for name in names:
        result = results[name]
        lines.append(f"| {name} | {mib(result['peak_rss_kib'])} | {mib(result['rss_kib'])} | "
                     f"{mib(result['anon_kib'])} | {result['threads']} | {result['idle_cpu_seconds']:.2f} | "
                     f"{result['cpu_seconds']:.2f} | {result['start_seconds'] * 1000:.0f} |")
    lines += ["", "Resident memory at the end by what is mapped (MiB):", "",
              "| mapped | " + " | ".join(names) + " |", "|---|---|---|---|"]
    for category, _ in CATEGORIES:
        lines.append(f"| {category} | " + " | ".join(mib(results[name]["resident_kib"][category]) for name in names)
                     + " |")
    ours, bare, bare_text = results[NOCTURNA], results[BARE], results[BARE_TEXT]
    lines += ["",
              f"memory ratio {ours['peak_rss_kib'] / bare['peak_rss_kib']:.2f} (target <= 1.3; "
              f"{ours['peak_rss_kib'] / bare_text['peak_rss_kib']:.2f} against the bare window with the texts), "
              f"start ratio {ours['start_seconds'] / bare['start_seconds']:.2f} (target <= 3)"]
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("idle", nargs="?", type=float, default=60, help="idle seconds (60)")
    parser.add_argument("launches", nargs="?", type=int, default=5, help="launches for the start time (5)")
    parser.add_argument("--keep", help="work in this folder and keep it, instead of a temporary one")
    parser.add_argument("--json", help="also write the raw results to this file")
    options = parser.parse_args()
    build = os.path.abspath(options.build)
    timers = check_timers_armed(build)
    work = os.path.abspath(options.keep) if options.keep else tempfile.mkdtemp(prefix="nocturna-footprint-")
    os.makedirs(work, exist_ok=True)
    try:
        results, idle_requests = measure(build, work, options.idle, options.launches)
    finally:
        if not options.keep:
            shutil.rmtree(work, ignore_errors=True)
    print(report(results, idle_requests, options.idle, options.launches, timers))
    if options.json:
        with open(options.json, "w", encoding="utf-8") as out:
            json.dump(results, out, indent=1)


if __name__ == "__main__":
    sys.exit(main())
