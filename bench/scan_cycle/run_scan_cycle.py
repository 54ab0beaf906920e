#!/usr/bin/env python3
"""Time and memory of one `nocturna --once` alarm-and-logs cycle.

usage: run_scan_cycle.py BUILD [--steps N,N,...] [--no-main] [--repeat R] [--keep DIR] [--json FILE]

BUILD is a build folder holding nocturna, nocturna-cloud-standin,
nocturna-sample-data and read_decode; nothing is built here.

The main run: 1,000 new 7-day sleep-log files across 50 sensors and an alarm
file of 10,000 alarms, against the stand-in cloud on loopback. It measures the
first cycle (everything new), a second cycle (nothing new), and reading and
decoding the same files with read_decode, the yardstick.

The growth runs: 100, 1,000 and 10,000 new 1-day files across 100 sensors
and 100 alarms, first and second cycle.

Each program's wall time comes from around its process, its peak resident
memory from wait4(). A further second cycle runs under strace to count which
sleep-log files it opens and how many directory reads it makes.
"""

import argparse
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

MAIN_SENSORS = 50
STEP_SENSORS = 100  # the generator writes at most 120 files per sensor
SUMMARY = re.compile(rb"alarms: \d+ sent.*")


def run_measured(command, env=None, timeout=1800):
    """Runs a command; yields (wall seconds, peak RSS KiB, CPU seconds, stdout, stderr, exit code)."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        start = time.perf_counter()
        process = subprocess.Popen(command, env=env, stdout=out, stderr=err)
        deadline = start + timeout
        while True:
            pid, status, usage = os.wait4(process.pid, os.WNOHANG)
            if pid:
                break
            if time.perf_counter() > deadline:
                process.kill()
                raise RuntimeError(f"{command[0]} took longer than {timeout} s")
            time.sleep(0.005)
        wall = time.perf_counter() - start
        process.returncode = os.waitstatus_to_exitcode(status)
        out.seek(0)
        err.seek(0)
        return wall, usage.ru_maxrss, usage.ru_utime + usage.ru_stime, out.read(), err.read(), process.returncode


class Scenario:
    """Sample folders, a private home and the stand-in cloud, in one folder."""

    def __init__(self, build, folder, sensors, files_per_sensor, days, alarms, seed):
        self.build = build
        self.folder = folder
        self.data = os.path.join(folder, "data")
        subprocess.run([os.path.join(build, "sim/sample_data/nocturna-sample-data"), self.data,
                        "--sensors", str(sensors), "--days", str(days), "--seed", str(seed),
                        "--files-per-sensor", str(files_per_sensor), "--alarms", str(alarms)],
                       check=True, stdout=subprocess.DEVNULL)
        self.logs = os.path.join(self.data, "logs")
        self.alarm_file = os.path.join(self.data, "alarm", "NemuriScanAlarmInfo.xml")
        self.record = os.path.join(folder, "record.jsonl")
        self.home = os.path.join(folder, "home")
        self.standin = subprocess.Popen(
            [os.path.join(build, "sim/standin/nocturna-cloud-standin"), "--port", "0",
             "--params", os.path.join(self.data, "params.json"), "--record", self.record],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.port = self.standin.stdout.readline().decode().strip()
        if not self.port.isdigit():
            raise RuntimeError("the stand-in cloud did not print its port")

    def close(self):
        self.standin.terminate()
        self.standin.wait(10)

    def sleep_log_files(self):
        return [os.path.join(root, name) for root, _, names in os.walk(self.logs) for name in names
                if name.endswith(".csv")]

    def data_bytes(self):
        return sum(os.path.getsize(path) for path in self.sleep_log_files()) + os.path.getsize(self.alarm_file)

    def environment(self):
        env = dict(os.environ)
        env.update(HOME=self.home, XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                   XDG_DATA_HOME=os.path.join(self.home, ".local/share"))
        env.pop("NOCTURNA_BASE_URL", None)
        env.setdefault("QT_QPA_PLATFORM", "offscreen")
        return env

    def once_command(self):
        return [os.path.join(self.build, "app/nocturna"), "--once",
                "--base-url", f"http://127.0.0.1:{self.port}/",
                "--state-folder", os.path.join(self.data, "state"),
                "--alarm-folder", os.path.join(self.data, "alarm"),
                "--log-folder", self.logs,
                "--local-log-folder", os.path.join(self.folder, "own-logs")]

    def cycle(self):
        wall, rss, cpu, _, err, code = run_measured(self.once_command(), self.environment())
        summary = SUMMARY.search(err)
        if code != 0 or not summary:
            raise RuntimeError(f"nocturna --once exited {code}: {err.decode(errors='replace')[-2000:]}")
        return {"seconds": wall, "peak_rss_kib": rss, "cpu_seconds": cpu, "summary": summary.group(0).decode()}

    def traced_cycle(self):
        """One more cycle under strace: the sleep-log files it opens and its directory reads."""
        trace = os.path.join(self.folder, "strace.txt")
        subprocess.run(["strace", "-f", "-qq", "-y", "-e", "trace=openat,getdents64", "-o", trace]
                       + self.once_command(), env=self.environment(), check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=1800)
        opens = 0
        opened = set()
        listings = 0
        logs = os.path.realpath(self.logs)
        with open(trace, encoding="utf-8", errors="replace") as lines:
            for line in lines:
                if "openat(" in line and '.csv"' in line and "= -1" not in line:
                    opens += 1
                    opened.add(line.split('"')[1])
                elif f"getdents64(" in line and f"<{logs}" in line and line.rstrip().endswith("= 0"):
                    listings += 1  # a directory read ends with an empty batch
        os.remove(trace)
        return {"csv_opens": opens, "csv_files_opened": len(opened), "log_folder_listings": listings}

    def read_decode(self, repeat, parse=False):
        command = [os.path.join(self.build, "bench/scan_cycle/read_decode"), self.logs, self.alarm_file]
        if parse:
            command.append("--parse")
        results = []
        for _ in range(repeat):
            wall, rss, cpu, out, err, code = run_measured(command)
            if code != 0:
                raise RuntimeError(f"read_decode exited {code}: {err.decode(errors='replace')}")
            result = json.loads(out.splitlines()[-1])  # after any Shift_JIS notice
            result.update(process_seconds=wall, peak_rss_kib=rss, cpu_seconds=cpu)
            results.append(result)
        return min(results, key=lambda result: result["process_seconds"]) if results else None

    def uploads(self):
        counts = {}
        with open(self.record, encoding="utf-8") as lines:
            for line in lines:
                if line.strip():
                    request = json.loads(line)
                    items = len(request.get("body", {}).get("statics_param", []) or [])
                    path = request["path"].rsplit("/", 1)[-1]
                    requests, total = counts.get(path, (0, 0))
                    counts[path] = (requests + 1, total + items)
        return counts


def measure(build, folder, sensors, files_per_sensor, days, alarms, repeat, yardstick):
    scenario = Scenario(build, folder, sensors, files_per_sensor, days, alarms, seed=7)
    try:
        result = {"files": len(scenario.sleep_log_files()), "days": days, "alarms": alarms,
                  "mib": scenario.data_bytes() / 2**20}
        if yardstick:
            # Before the cycles too, so both find the files in the page cache alike.
            result["read_decode"] = scenario.read_decode(repeat)
        result["first"] = scenario.cycle()
        result["uploads"] = scenario.uploads()
        result["second"] = scenario.cycle()
        if yardstick:
            after = scenario.read_decode(repeat)
            if after["process_seconds"] < result["read_decode"]["process_seconds"]:
                result["read_decode"] = after
            result["read_decode_parse"] = scenario.read_decode(repeat, parse=True)
        if shutil.which("strace"):
            result["second_traced"] = scenario.traced_cycle()
        return result
    finally:
        scenario.close()


def mib(kib):
    return f"{kib / 1024:.1f}"


def report(main, steps):
    lines = []
    if main:
        first, second, yardstick = main["first"], main["second"], main["read_decode"]
        lines += [f"Main run: {main['files']} files of {main['days']} days, {main['alarms']} alarms, "
                  f"{main['mib']:.1f} MiB; uploads (requests, items): {main['uploads']}",
                  "",
                  "| what | wall (s) | CPU (s) | peak RSS (MiB) |",
                  "|---|---|---|---|",
                  f"| read and decode (read_decode) | {yardstick['process_seconds']:.2f} | "
                  f"{yardstick['cpu_seconds']:.2f} | {mib(yardstick['peak_rss_kib'])} |",
                  f"| read, decode and split into rows (read_decode --parse) | "
                  f"{main['read_decode_parse']['process_seconds']:.2f} | "
                  f"{main['read_decode_parse']['cpu_seconds']:.2f} | "
                  f"{mib(main['read_decode_parse']['peak_rss_kib'])} |",
                  f"| first cycle, everything new | {first['seconds']:.2f} | {first['cpu_seconds']:.2f} | "
                  f"{mib(first['peak_rss_kib'])} |",
                  f"| second cycle, nothing new | {second['seconds']:.2f} | {second['cpu_seconds']:.2f} | "
                  f"{mib(second['peak_rss_kib'])} |",
                  "",
                  f"First cycle / read and decode: {first['seconds'] / yardstick['process_seconds']:.2f}x",
                  f"First cycle: {first['summary']}",
                  f"Second cycle: {second['summary']}"]
        if "second_traced" in main:
            lines.append(f"Second cycle under strace: {main['second_traced']}")
        lines.append("")
    if steps:
        lines += ["| new 1-day files | data (MiB) | read and decode (s) | first cycle (s) | first CPU (s) | "
                  "first peak RSS (MiB) | second cycle (s) | second CPU (s) | second peak RSS (MiB) | "
                  "csv files opened by a second cycle | log folders listed by a second cycle |",
                  "|---|---|---|---|---|---|---|---|---|---|---|"]
        for step in steps:
            traced = step.get("second_traced", {})
            lines.append(f"| {step['files']} | {step['mib']:.1f} | {step['read_decode']['process_seconds']:.2f} | "
                         f"{step['first']['seconds']:.2f} | "
                         f"{step['first']['cpu_seconds']:.2f} | {mib(step['first']['peak_rss_kib'])} | "
                         f"{step['second']['seconds']:.2f} | {step['second']['cpu_seconds']:.2f} | "
                         f"{mib(step['second']['peak_rss_kib'])} | {traced.get('csv_files_opened', '-')} | "
                         f"{traced.get('log_folder_listings', '-')} |")
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("--steps", default="100,1000,10000",
                        help="numbers of new 1-day files for the growth runs (multiples of 100; empty for none)")
    parser.add_argument("--no-main", action="store_true", help="skip the 1,000-file, 10,000-alarm run")
    parser.add_argument("--repeat", type=int, default=3, help="read_decode runs per measurement (fastest kept)")
    parser.add_argument("--keep", help="work in this folder and keep it, instead of a temporary one")
    parser.add_argument("--json", help="also write the raw results to this file")
    options = parser.parse_args()
    build = os.path.abspath(options.build)
    work = os.path.abspath(options.keep) if options.keep else tempfile.mkdtemp(prefix="nocturna-scan-bench-")
    os.makedirs(work, exist_ok=True)
    try:
        main_result = None
        if not options.no_main:
            main_result = measure(build, os.path.join(work, "main"), MAIN_SENSORS, 20, 7, 10000, options.repeat, True)
            print(report(main_result, []), flush=True)
        steps = []
        for files in [int(text) for text in options.steps.split(",") if text]:
            if files % STEP_SENSORS:
                parser.error(f"--steps: {files} is not a multiple of {STEP_SENSORS}")
            steps.append(measure(build, os.path.join(work, f"step-{files}"), STEP_SENSORS, files // STEP_SENSORS, 1, 100,
                                 options.repeat, True))
            print(f"step {files}: first {steps[-1]['first']['seconds']:.2f} s, "
                  f"second {steps[-1]['second']['seconds']:.2f} s", file=sys.stderr, flush=True)
        print(report(None, steps))
        if options.json:
            with open(options.json, "w", encoding="utf-8") as out:
                json.dump({"main": main_result, "steps": steps}, out, indent=1)
    finally:
        if not options.keep:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
