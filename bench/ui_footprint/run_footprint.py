#!/usr/bin/env python3
"""Footprint of the program's window beside a bare widgets window.

Both run offscreen at the same time for the idle period; their peak resident
memory and CPU time come from /proc. Start-up time is the time from launching
a process to its "window shown" line, the median of several launches each.

usage: run_footprint.py BUILD_DIR [IDLE_SECONDS] [LAUNCHES]
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def environment(home):
    env = dict(os.environ)
    env.update({
        "QT_QPA_PLATFORM": "offscreen",
        "XDG_CONFIG_HOME": os.path.join(home, "config"),
        "XDG_DATA_HOME": os.path.join(home, "data"),
        "XDG_RUNTIME_DIR": home,
        "HOME": home,
    })
    return env


def launch(program, home):
    started = time.monotonic()
    process = subprocess.Popen(program, env=environment(home), stderr=subprocess.PIPE,
                               stdout=subprocess.DEVNULL, text=True)
    for line in process.stderr:
        if line.strip() == "window shown":
            return process, time.monotonic() - started
    raise RuntimeError(f"{program} ended without showing its window")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


def status_mib(pid, field):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1]) / 1024
    return float("nan")


def stop(process):
    process.terminate()
    try:
        process.wait(timeout=5)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def main():
    build = sys.argv[1]
    idle = float(sys.argv[2]) if len(sys.argv) > 2 else 60
    launches = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    settle = 3
    bare = os.path.join(build, "bench", "ui_footprint", "bare_window")
    programs = {
        "nocturna": [os.path.join(build, "app", "nocturna")],
        "bare window": [bare],
        "bare window with the Japanese texts": [bare, "--with-text"],
    }

    start_times = {name: [] for name in programs}
    for _ in range(launches):
        for name, program in programs.items():
            with tempfile.TemporaryDirectory() as home:
                process, seconds = launch(program, home)
                start_times[name].append(seconds)
                stop(process)

    results = {}
    homes = [tempfile.TemporaryDirectory() for _ in programs]
    with homes[0], homes[1], homes[2]:
        running = {}
        for (name, program), home in zip(programs.items(), homes):
            process, _ = launch(program, home.name)
            running[name] = process
        # Idle is counted from when the start-up work (login, first
        # diagnostics) has settled.
        time.sleep(settle)
        running = {name: (process, cpu_seconds(process.pid)) for name, process in running.items()}
        time.sleep(idle)
        for name, (process, cpu_at_shown) in running.items():
            cpu_now = cpu_seconds(process.pid)
            results[name] = (status_mib(process.pid, "VmHWM"), cpu_now - cpu_at_shown, cpu_now,
                             status_mib(process.pid, "RssAnon"))
            stop(process)

    print(f"idle {idle:.0f} s offscreen (after {settle} s to settle), "
          f"start time median of {launches} launches\n")
    print("| program | peak RSS (MiB) | private RSS at end (MiB) | CPU while idle (s) | CPU total (s) "
          "| start to window shown (ms) |")
    print("|---|---|---|---|---|---|")
    for name in programs:
        rss, idle_cpu, total_cpu, anon = results[name]
        start_ms = statistics.median(start_times[name]) * 1000
        print(f"| {name} | {rss:.1f} | {anon:.1f} | {idle_cpu:.2f} | {total_cpu:.2f} | {start_ms:.0f} |")
    ours, bare = results["nocturna"], results["bare window"]
    ours_start = statistics.median(start_times["nocturna"])
    bare_start = statistics.median(start_times["bare window"])
    print(f"\nmemory ratio {ours[0] / bare[0]:.2f} (target <= 1.3), "
          f"start ratio {ours_start / bare_start:.2f} (target <= 3)")


if __name__ == "__main__":
    main()
