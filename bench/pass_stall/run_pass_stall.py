#!/usr/bin/env python3
"""Event-loop stalls and peak memory of one alarm-and-logs cycle over a big backlog.

usage: run_pass_stall.py BUILD [--repeat R] [--growth N,N,...] [--no-big] [--json FILE]

BUILD is a build folder holding bench/pass_stall/pass_stall,
sim/sample_data/nocturna-sample-data and sim/standin/nocturna-cloud-standin;
nothing is built here.

The big backlog: 1,500 new 30-day sleep logs (50 sensors x 30 files, about
1.3 GB) and an alarm file of 2,000 alarms. The growth series: 100, 500, 1,000
and 1,500 new 30-day files across the same 50 sensors and 2,000 alarms, for
peak memory. Each tree is written once with nocturna-sample-data, measured
R times with the stand-in cloud on a thread of the measured process (as the
integration tests run it) and R times with the stand-in as a child process
(so that the peak memory and the CPU time are the client's alone), then
deleted before the next one is written. Every tree lives under one temporary
folder, removed at the end.
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

SENSORS = 50
DAYS = 30
ALARMS = 2000
SEED = 7
BIG_FILES = 1500
MOST_FILES_PER_SENSOR = 120  # the sample generator's limit


def write_tree(build, folder, files):
    if files % SENSORS or not 1 <= files // SENSORS <= MOST_FILES_PER_SENSOR:
        raise ValueError(f"{files} files is not 1 to {MOST_FILES_PER_SENSOR} files for each of {SENSORS} sensors")
    subprocess.run([os.path.join(build, "sim/sample_data/nocturna-sample-data"), folder,
                    "--sensors", str(SENSORS), "--days", str(DAYS), "--seed", str(SEED),
                    "--files-per-sensor", str(files // SENSORS), "--alarms", str(ALARMS)],
                   check=True, stdout=subprocess.DEVNULL)


def run_pass_stall(build, tree, child_standin):
    command = [os.path.join(build, "bench/pass_stall/pass_stall"), "--tree", tree]
    if child_standin:
        command += ["--standin-program", os.path.join(build, "sim/standin/nocturna-cloud-standin")]
    # The program's console lines go to standard output before the figures.
    done = subprocess.run(command, capture_output=True, timeout=1800)
    lines = done.stdout.decode(errors="replace").splitlines()
    figures = [line for line in lines if line.startswith('{"sleep_log_files"')]
    if done.returncode != 0 or not figures:
        raise RuntimeError(f"pass_stall exited {done.returncode}: {done.stderr.decode(errors='replace')[-2000:]}")
    result = json.loads(figures[-1])
    print(lines[-1], file=sys.stderr, flush=True)
    return result


def measure(build, work, files, repeat):
    tree = os.path.join(work, f"tree-{files}")
    write_tree(build, tree, files)
    try:
        return [run_pass_stall(build, tree, child) for child in (False, True) for _ in range(repeat)]
    finally:
        shutil.rmtree(tree, ignore_errors=True)


def table(runs):
    lines = ["| files | data (MiB) | stand-in | heartbeats | longest stall (ms) | 99th pct gap (ms) | gaps > 50 ms | "
             "gaps > 100 ms | wall (s) | CPU (s) | loop-thread CPU (s) | RSS before (MiB) | peak RSS (MiB) |",
             "|---|---|---|---|---|---|---|---|---|---|---|---|---|"]
    for run in runs:
        lines.append(f"| {run['sleep_log_files']:,} | {run['sleep_log_mib']:.0f} | {run['standin']} | {run['beats']} | "
                     f"{run['longest_stall_ms']:.0f} | {run['p99_gap_ms']:.1f} | {run['gaps_over_50ms']} | "
                     f"{run['gaps_over_100ms']} | {run['wall_s']:.2f} | {run['cpu_process_s']:.2f} | "
                     f"{run['cpu_loop_thread_s']:.2f} | {run['rss_before_mib']:.1f} | {run['peak_rss_mib']:.1f} |")
    return "\n".join(lines)


def growth_line(by_files):
    """Peak RSS from the smallest to the largest tree, with each stand-in."""
    smallest, largest = min(by_files), max(by_files)
    parts = []
    for standin in ("child process", "in process"):
        low = [run["peak_rss_mib"] for run in by_files[smallest] if run["standin"] == standin]
        high = [run["peak_rss_mib"] for run in by_files[largest] if run["standin"] == standin]
        if low and high:
            parts.append(f"stand-in {standin}: {min(low):.1f}-{max(low):.1f} MiB at {smallest:,} files, "
                         f"{min(high):.1f}-{max(high):.1f} MiB at {largest:,} files "
                         f"(+{min(high) - max(low):.1f} to +{max(high) - min(low):.1f} MiB)")
    return "Peak RSS growth: " + "; ".join(parts)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("--repeat", type=int, default=2, help="runs of each tree with each stand-in")
    parser.add_argument("--growth", default="100,500,1000",
                        help="numbers of new 30-day files for the growth series besides the big backlog "
                             "(multiples of 50; empty for none)")
    parser.add_argument("--no-big", action="store_true", help="skip the 1,500-file backlog")
    parser.add_argument("--json", help="also write the raw results to this file")
    options = parser.parse_args()
    build = os.path.abspath(options.build)
    sizes = [int(text) for text in options.growth.split(",") if text]
    if not options.no_big:
        sizes.append(BIG_FILES)
    work = tempfile.mkdtemp(prefix="nocturna-pass-stall-")
    try:
        by_files = {}
        for files in sizes:
            print(f"{files} files of {DAYS} days, {ALARMS} alarms", file=sys.stderr, flush=True)
            by_files[files] = measure(build, work, files, options.repeat)
        runs = [run for files in sizes for run in by_files[files]]
        print(table(runs))
        if len(by_files) > 1:
            print()
            print(growth_line(by_files))
        if options.json:
            with open(options.json, "w", encoding="utf-8") as out:
                json.dump(runs, out, indent=1)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
