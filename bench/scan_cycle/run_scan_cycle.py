#!/usr/bin/env python3
"""Time and memory of one `nocturna --once` alarm-and-logs cycle.

usage: run_scan_cycle.py BUILD [--steps N,N,...] [--step-sensors S] [--first-day yyyy-MM-dd]
                         [--no-main] [--repeat R] [--data-cache DIR] [--keep DIR] [--json FILE]
                         [--launcher CMD;ARG;... --launched-program PROGRAM [--wineserver PATH]]

BUILD is a build folder holding nocturna, nocturna-cloud-standin,
nocturna-sample-data and read_decode; nothing is built here.

The main run: 1,000 new 7-day sleep-log files across 50 sensors and an alarm
file of 10,000 alarms, against the stand-in cloud on loopback. It measures the
first cycle (everything new), a second cycle (nothing new), and reading and
decoding the same files with read_decode, the yardstick.

The growth runs: by default 100, 1,000 and 10,000 new 1-day files across 100
sensors and 100 alarms, first and second cycle. With --step-sensors 50 and
--steps 100,1000,10000,91000 they are years of history: one file per sensor
per night, 91,000 files being 50 sensors over five years (--first-day puts
the history in the past). --data-cache keeps each generated tree in a folder
named for its generation parameters and uses it again.

Each program's wall time comes from around its process, its peak resident
memory from wait4(), the programs being started from a small process of
their own (see Starter). A further second cycle runs under strace to count which
sleep-log files it opens and how many directory reads it makes. The
stand-in's record gives the largest request body of each cycle.

With --launcher the same home's cycles are run once more, each in a fresh home,
through the launcher (a ;-list, as NOCTURNA_E2E_LAUNCHER: the Windows build's
wine wrapper) with --launched-program (nocturna.exe): a first and a second
cycle, wall and CPU time only (no strace of a Windows program's opens). With
--wineserver, wine's server for the home's prefix is kept running across those
runs, as a child of this script, and its CPU time is counted too.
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
STEP_SENSORS = 100
SUMMARY = re.compile(rb"alarms: \d+ sent[^\r\n]*")


# Runs in a process of its own: reads one job a line ({"command", "env", "timeout",
# "stdout", "stderr"}), forks and executes it, and writes one result a line.
STARTER = r"""
import json, os, sys, time
for line in sys.stdin:
    job = json.loads(line)
    with open(job["stdout"], "wb") as out, open(job["stderr"], "wb") as err:
        start = time.perf_counter()
        pid = os.fork()
        if pid == 0:
            try:
                os.dup2(out.fileno(), 1)
                os.dup2(err.fileno(), 2)
                os.execvpe(job["command"][0], job["command"], job["env"])
            finally:
                os._exit(127)
        timed_out = False
        while True:
            done, status, usage = os.wait4(pid, os.WNOHANG)
            if done:
                break
            if time.perf_counter() > start + job["timeout"]:
                os.kill(pid, 9)
                timed_out = True
            time.sleep(0.005)
        print(json.dumps({"seconds": time.perf_counter() - start, "peak_rss_kib": usage.ru_maxrss,
                          "cpu_seconds": usage.ru_utime + usage.ru_stime,
                          "code": os.waitstatus_to_exitcode(status), "timed_out": timed_out}), flush=True)
"""


class Starter:
    """Starts the measured programs from a small process of its own, started first.

    The peak resident memory that wait4() reports for a program is at least
    that of the process it was forked from: Linux counts the parent's pages at
    the fork and keeps the peak across exec. Started from this script, which
    reads records of tens of MB, a program would show this script's peak
    instead of its own."""

    def __init__(self):
        self.process = subprocess.Popen([sys.executable, "-c", STARTER], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True)

    def run(self, command, env=None, timeout=1800):
        """Runs a command; yields (wall seconds, peak RSS KiB, CPU seconds, stdout, stderr, exit code)."""
        with tempfile.NamedTemporaryFile() as out, tempfile.NamedTemporaryFile() as err:
            job = {"command": command, "env": dict(env if env is not None else os.environ), "timeout": timeout,
                   "stdout": out.name, "stderr": err.name}
            self.process.stdin.write(json.dumps(job) + "\n")
            self.process.stdin.flush()
            line = self.process.stdout.readline()
            if not line:
                raise RuntimeError("the starter process ended")
            result = json.loads(line)
            if result["timed_out"]:
                raise RuntimeError(f"{command[0]} took longer than {timeout} s")
            return (result["seconds"], result["peak_rss_kib"], result["cpu_seconds"], out.read(), err.read(),
                    result["code"])

    def close(self):
        self.process.stdin.close()
        self.process.wait(10)


class Scenario:
    """Sample folders, a private home and the stand-in cloud, in one folder."""

    def __init__(self, starter, build, folder, data):
        self.starter = starter
        self.build = build
        self.folder = folder
        os.makedirs(folder, exist_ok=True)
        self.data = data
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

    def environment(self, home=None):
        """A private home; a Windows program under wine keeps its own in a private prefix there."""
        home = home or self.home
        env = dict(os.environ)
        env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_DATA_HOME=os.path.join(home, ".local/share"),
                   NOCTURNA_WINEPREFIX=os.path.join(home, "wine"))
        env.pop("NOCTURNA_BASE_URL", None)
        env.setdefault("QT_QPA_PLATFORM", "offscreen")
        return env

    def once_command(self, program=None, own_logs="own-logs"):
        return [program or os.path.join(self.build, "app/nocturna"), "--once",
                "--base-url", f"http://127.0.0.1:{self.port}/",
                "--state-folder", os.path.join(self.data, "state"),
                "--alarm-folder", os.path.join(self.data, "alarm"),
                "--log-folder", self.logs,
                "--local-log-folder", os.path.join(self.folder, own_logs)]

    def cycle(self, command=None, env=None):
        """One --once run, with what the stand-in received during it."""
        received_before = len(self.received())
        wall, rss, cpu, _, err, code = self.starter.run(command or self.once_command(), env or self.environment())
        summary = SUMMARY.search(err)
        if code != 0 or not summary:
            raise RuntimeError(f"nocturna --once exited {code}: {err.decode(errors='replace')[-2000:]}")
        received = self.received()[received_before:]
        largest = max(received, key=lambda request: request.get("body_bytes", 0), default={})
        return {"seconds": wall, "peak_rss_kib": rss, "cpu_seconds": cpu, "summary": summary.group(0).decode(),
                "requests": len(received), "refused": sum(1 for request in received if "refused" in request),
                "largest_body_bytes": largest.get("body_bytes", 0), "largest_body_path": largest.get("path")}

    def launched_cycles(self, launcher, program, wineserver):
        """A first and a second cycle of another build, run through a launcher in a home of its own.

        Each cycle follows right after a start of the same program that does no
        cycle (--version), so that both find the launcher warm: wine starts its
        own service processes with the first program of a prefix and ends some of
        them a few seconds after the last. That start is timed too."""
        home = os.path.join(self.folder, "home-launched")
        env = self.environment(home)
        command = launcher + self.once_command(program, "own-logs-launched")
        version = launcher + [program, "--version"]

        def start():
            wall, _, cpu, _, err, code = self.starter.run(version, env)
            if code != 0:
                raise RuntimeError(f"{program} --version exited {code}: {err.decode(errors='replace')[-2000:]}")
            return {"seconds": wall, "cpu_seconds": cpu}

        start()  # prepares the home (a private wine prefix)
        server = WineServer(wineserver, env["NOCTURNA_WINEPREFIX"]) if wineserver else None
        try:
            result = {}
            for name in ("first", "second"):
                result[f"start_before_{name}"] = start()
                server_cpu = server.cpu_seconds() if server else 0
                result[name] = self.cycle(command, env)
                if server:
                    result[name]["server_cpu_seconds"] = server.cpu_seconds() - server_cpu
            return result
        finally:
            if server:
                server.stop()

    def received(self):
        """Every request in the stand-in's record so far (a refused one has "refused" and no body)."""
        with open(self.record, encoding="utf-8") as lines:
            return [json.loads(line) for line in lines if line.strip()]

    def warm(self):
        """Reads every sample file once, so that every cycle finds them in the page cache."""
        for root, _, names in os.walk(self.data):
            for name in names:
                with open(os.path.join(root, name), "rb") as data:
                    while data.read(1 << 20):
                        pass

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
            wall, rss, cpu, out, err, code = self.starter.run(command)
            if code != 0:
                raise RuntimeError(f"read_decode exited {code}: {err.decode(errors='replace')}")
            result = json.loads(out.splitlines()[-1])  # after any Shift_JIS notice
            result.update(process_seconds=wall, peak_rss_kib=rss, cpu_seconds=cpu)
            results.append(result)
        return min(results, key=lambda result: result["process_seconds"]) if results else None

    def uploads(self):
        counts = {}
        for request in self.received():
            if "refused" in request:
                continue
            items = len(request.get("body", {}).get("statics_param", []) or [])
            path = request["path"].rsplit("/", 1)[-1]
            requests, total = counts.get(path, (0, 0))
            counts[path] = (requests + 1, total + items)
        return counts


class WineServer:
    """Wine's server for one prefix, kept running by this script so that its CPU time can be read."""

    def __init__(self, program, prefix):
        self.program = program
        self.env = dict(os.environ, WINEPREFIX=prefix)
        # The server the preparing run started ends a few seconds after it.
        subprocess.run([program, "-w"], env=self.env, check=True, timeout=60)
        self.process = subprocess.Popen([program, "-f", "-p"], env=self.env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(0.5)
        if self.process.poll() is not None:
            raise RuntimeError(f"{program} -f -p ended at once (exit {self.process.returncode})")

    def cpu_seconds(self):
        with open(f"/proc/{self.process.pid}/stat", encoding="ascii") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")  # utime, stime

    def stop(self):
        subprocess.run([self.program, "-k"], env=self.env, timeout=60)
        self.process.wait(60)


def sample_tree(build, folder, cache, sensors, files_per_sensor, days, alarms, seed, first_day):
    """Writes the sample folders, or finds them in the cache; yields the data folder.

    A cached tree is named for its generation parameters and counts only once
    complete; after a change of the generator, empty the cache."""
    arguments = ["--sensors", str(sensors), "--days", str(days), "--seed", str(seed),
                 "--files-per-sensor", str(files_per_sensor), "--alarms", str(alarms)]
    if first_day:
        arguments += ["--first-day", first_day]

    def generate(data):
        subprocess.run([os.path.join(build, "sim/sample_data/nocturna-sample-data"), data] + arguments,
                       check=True, stdout=subprocess.DEVNULL)

    if not cache:
        data = os.path.join(folder, "data")
        generate(data)
        return data
    entry = os.path.join(cache, f"sensors{sensors}-files{files_per_sensor}-days{days}-alarms{alarms}-seed{seed}"
                                f"-from{first_day or 'default'}")
    complete = os.path.join(entry, "complete.json")
    if not os.path.exists(complete):
        print(f"writing {entry} ...", file=sys.stderr, flush=True)
        shutil.rmtree(entry, ignore_errors=True)
        partial = f"{entry}.partial-{os.getpid()}"
        shutil.rmtree(partial, ignore_errors=True)
        generate(os.path.join(partial, "data"))
        with open(os.path.join(partial, "complete.json"), "w", encoding="utf-8") as out:
            json.dump({"arguments": arguments}, out)
        os.rename(partial, entry)
    return os.path.join(entry, "data")


def measure(starter, build, folder, sensors, files_per_sensor, days, alarms, repeat, cache=None, first_day=None,
            launched=None):
    data = sample_tree(build, folder, cache, sensors, files_per_sensor, days, alarms, 7, first_day)
    scenario = Scenario(starter, build, folder, data)
    try:
        result = {"files": len(scenario.sleep_log_files()), "sensors": sensors, "days": days, "alarms": alarms,
                  "mib": scenario.data_bytes() / 2**20}
        scenario.warm()
        if repeat:
            # Before the cycles too, so both find the files in the page cache alike.
            result["read_decode"] = scenario.read_decode(repeat)
        result["first"] = scenario.cycle()
        result["uploads"] = scenario.uploads()
        result["second"] = scenario.cycle()
        if repeat:
            after = scenario.read_decode(repeat)
            if after["process_seconds"] < result["read_decode"]["process_seconds"]:
                result["read_decode"] = after
            result["read_decode_parse"] = scenario.read_decode(repeat, parse=True)
        if shutil.which("strace"):
            result["second_traced"] = scenario.traced_cycle()
        if launched:
            result["launched"] = scenario.launched_cycles(*launched)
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
        lines += ["| new 1-day files | sensors | data (MiB) | read and decode (s) | first cycle (s) | first CPU (s) | "
                  "first peak RSS (MiB) | largest request body of the first cycle (KiB) | "
                  "second cycle (s) | second CPU (s) | second peak RSS (MiB) | "
                  "csv files opened by a second cycle | log folders listed by a second cycle |",
                  "|---|---|---|---|---|---|---|---|---|---|---|---|---|"]
        for step in steps:
            traced = step.get("second_traced", {})
            yardstick = f"{step['read_decode']['process_seconds']:.2f}" if step.get("read_decode") else "-"
            lines.append(f"| {step['files']} | {step['sensors']} | {step['mib']:.1f} | {yardstick} | "
                         f"{step['first']['seconds']:.2f} | "
                         f"{step['first']['cpu_seconds']:.2f} | {mib(step['first']['peak_rss_kib'])} | "
                         f"{step['first']['largest_body_bytes'] / 1024:.1f} | "
                         f"{step['second']['seconds']:.2f} | {step['second']['cpu_seconds']:.2f} | "
                         f"{mib(step['second']['peak_rss_kib'])} | {traced.get('csv_files_opened', '-')} | "
                         f"{traced.get('log_folder_listings', '-')} |")
        lines.append("")
        for step in steps:
            first, second = step["first"], step["second"]
            lines.append(f"{step['files']} files: uploads (requests, items) {step['uploads']}; first cycle "
                         f"{first['requests']} requests, largest body {first['largest_body_bytes']} bytes "
                         f"({first['largest_body_path']}), {first['refused']} refused; second cycle "
                         f"{second['requests']} requests, largest body {second['largest_body_bytes']} bytes; "
                         f"second: {second['summary']}")
        launched = [step for step in steps if "launched" in step]
        if launched:
            lines += ["",
                      "Through the launcher (wall and CPU time only; the program's own opens are not traced):",
                      "",
                      "| new 1-day files | start without a cycle (--version, before the second): wall / CPU (s) | "
                      "first cycle: wall / CPU (s) | second cycle, nothing new: wall / CPU (s) | "
                      "wine server CPU, first / second cycle (s) |",
                      "|---|---|---|---|---|"]
            for step in launched:
                run = step["launched"]
                server = (f"{run['first']['server_cpu_seconds']:.2f} / {run['second']['server_cpu_seconds']:.2f}"
                          if "server_cpu_seconds" in run["first"] else "-")
                start = run["start_before_second"]
                lines.append(f"| {step['files']} | {start['seconds']:.2f} / {start['cpu_seconds']:.2f} | "
                             f"{run['first']['seconds']:.2f} / {run['first']['cpu_seconds']:.2f} | "
                             f"{run['second']['seconds']:.2f} / {run['second']['cpu_seconds']:.2f} | {server} |")
            for step in launched:
                lines.append(f"{step['files']} files through the launcher, second: "
                             f"{step['launched']['second']['summary']}")
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("--steps", default="100,1000,10000",
                        help="numbers of new 1-day files for the growth runs (multiples of --step-sensors; "
                             "empty for none)")
    parser.add_argument("--step-sensors", type=int, default=STEP_SENSORS,
                        help="sensors of the growth runs (the files are spread evenly over them)")
    parser.add_argument("--first-day", help="the first night of the growth runs' files, yyyy-MM-dd "
                                            "(default: the generator's)")
    parser.add_argument("--no-main", action="store_true", help="skip the 1,000-file, 10,000-alarm run")
    parser.add_argument("--repeat", type=int, default=3,
                        help="read_decode runs per measurement (fastest kept); 0 for none, with --no-main")
    parser.add_argument("--data-cache", help="keep generated sample trees in this folder and use them again")
    parser.add_argument("--launcher", help="also run the cycles of each step through this command, a ;-list "
                                           "(a Windows build's wine wrapper), in a home of their own")
    parser.add_argument("--launched-program", help="the program the launcher starts (nocturna.exe)")
    parser.add_argument("--wineserver", help="keep this wine server running for the launched runs and count "
                                             "its CPU time")
    parser.add_argument("--keep", help="work in this folder and keep it, instead of a temporary one")
    parser.add_argument("--json", help="also write the raw results to this file")
    options = parser.parse_args()
    if options.repeat < 1 and not options.no_main:
        parser.error("the main run needs --repeat 1 or more")
    if bool(options.launcher) != bool(options.launched_program):
        parser.error("--launcher and --launched-program go together")
    build = os.path.abspath(options.build)
    cache = os.path.abspath(options.data_cache) if options.data_cache else None
    launched = None
    if options.launcher:
        launched = ([part for part in options.launcher.split(";") if part], os.path.abspath(options.launched_program),
                    options.wineserver)
    work = os.path.abspath(options.keep) if options.keep else tempfile.mkdtemp(prefix="nocturna-scan-bench-")
    os.makedirs(work, exist_ok=True)
    starter = Starter()
    try:
        main_result = None
        if not options.no_main:
            main_result = measure(starter, build, os.path.join(work, "main"), MAIN_SENSORS, 20, 7, 10000,
                                  options.repeat, cache)
            print(report(main_result, []), flush=True)
        steps = []
        for files in [int(text) for text in options.steps.split(",") if text]:
            if files % options.step_sensors:
                parser.error(f"--steps: {files} is not a multiple of {options.step_sensors}")
            steps.append(measure(starter, build, os.path.join(work, f"step-{files}"), options.step_sensors,
                                 files // options.step_sensors, 1, 100, options.repeat, cache, options.first_day,
                                 launched))
            print(f"step {files}: first {steps[-1]['first']['seconds']:.2f} s, "
                  f"second {steps[-1]['second']['seconds']:.2f} s", file=sys.stderr, flush=True)
        print(report(None, steps))
        if options.json:
            with open(options.json, "w", encoding="utf-8") as out:
                json.dump({"main": main_result, "steps": steps}, out, indent=1)
    finally:
        starter.close()
        if not options.keep:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
