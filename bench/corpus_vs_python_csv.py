#!/usr/bin/env python3
"""The analysis corpus against Python's csv module, both timed in one run.

usage: corpus_vs_python_csv.py BUILD [--rounds N]

BUILD is a build folder holding bench/analysis_bench; nothing is built here.

analysis_bench writes its corpus (1,000 seven-day Shift_JIS sleep logs, all
alike) into a folder of this script's and times corpusThroughAnalyseSleepLogFile
over it: read, decode, split, analyse every file, three iterations per
repetition, three repetitions, the fastest repetition counts. Then Python's
csv.reader splits the same files into rows (opened as Shift_JIS text, every
row taken, nothing else done with it), three passes, the fastest counts. A
round is one of each, back to back; the rounds alternate the two, so load on
a shared machine falls on both alike. Wall and CPU time of both.
"""

import argparse
import csv
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

CORPUS_FILES = 1000
PYTHON_PASSES = 3


def analysis(build, folder):
    """The fastest repetition of the corpus benchmark, in seconds per pass over the corpus."""
    output = subprocess.run([os.path.join(build, "bench/analysis_bench"), "--benchmark_filter=corpus",
                             f"--corpus_folder={folder}", "--benchmark_repetitions=3",
                             "--benchmark_format=json"],
                            check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
    for result in json.loads(output)["benchmarks"]:
        if result.get("aggregate_name") == "min":
            scale = {"ms": 1e-3, "us": 1e-6, "ns": 1e-9, "s": 1.0}[result["time_unit"]]
            return {"seconds": result["real_time"] * scale, "cpu_seconds": result["cpu_time"] * scale}
    raise RuntimeError("analysis_bench reported no fastest repetition of the corpus")


def corpus_files(folder):
    files = [os.path.join(folder, f"corpus-{i}.csv") for i in range(CORPUS_FILES)]
    missing = [path for path in files if not os.path.exists(path)]
    if missing:
        raise RuntimeError(f"analysis_bench left no corpus in {folder} ({len(missing)} files missing)")
    return files


def python_csv(files):
    """The fastest of the passes of csv.reader over the files."""
    passes = []
    for _ in range(PYTHON_PASSES):
        rows = 0
        wall, cpu = time.perf_counter(), time.process_time()
        for path in files:
            with open(path, encoding="shift_jis", newline="") as text:
                for _ in csv.reader(text):
                    rows += 1
        passes.append({"seconds": time.perf_counter() - wall, "cpu_seconds": time.process_time() - cpu,
                       "rows": rows})
    return min(passes, key=lambda result: result["seconds"])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("--rounds", type=int, default=2, help="rounds of one of each (default 2)")
    options = parser.parse_args()
    build = os.path.abspath(options.build)
    folder = tempfile.mkdtemp(prefix="nocturna-corpus-")
    try:
        rounds = []
        for number in range(options.rounds):
            # The first round writes the corpus; each round then times both on the same files.
            if number % 2 == 0:
                ours = analysis(build, folder)
                theirs = python_csv(corpus_files(folder))
            else:
                theirs = python_csv(corpus_files(folder))
                ours = analysis(build, folder)
            rounds.append((ours, theirs))
            print(f"round {number + 1}: analysis {ours['seconds']:.3f} s (CPU {ours['cpu_seconds']:.3f} s), "
                  f"csv.reader {theirs['seconds']:.3f} s (CPU {theirs['cpu_seconds']:.3f} s, {theirs['rows']} rows), "
                  f"{theirs['seconds'] / ours['seconds']:.1f}x", flush=True)
        size = sum(os.path.getsize(path) for path in corpus_files(folder))
        ours = min((pair[0] for pair in rounds), key=lambda result: result["seconds"])
        theirs = min((pair[1] for pair in rounds), key=lambda result: result["seconds"])
        print(f"fastest of {options.rounds} rounds over {CORPUS_FILES} files ({size / 1e6:.1f} MB), "
              f"Python {sys.version.split()[0]}: analysis {ours['seconds']:.3f} s, "
              f"csv.reader {theirs['seconds']:.3f} s: "
              f"the analysis is {theirs['seconds'] / ours['seconds']:.1f}x faster")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
