#!/usr/bin/env python3
"""Times qezip and the peer extractors on the generated archives.

    bench.py BENCH_DIR [--qezip PATH] [--runs N] [--memory] [--results FILE]

BENCH_DIR holds the helper programs (timeit, floor) and archives/ made by
gen_archives.py; extraction goes to BENCH_DIR/work, on the same file system.
Every tool runs once as a warm-up, then N times; the tools take turns within
each round so that a slow spell of the machine does not fall on one tool
alone. The target folder is emptied and the file system flushed before each
run, outside the timed part. The last run's output of every tool is checked
against the expected names, sizes and CRC-32 values.
"""

import argparse
import datetime
import json
import os
import platform
import shutil
import statistics
import subprocess
import sys
import time
import zlib

ARCHIVES = ["many-small", "large-deflated", "large-descriptor", "large-stored", "app-update"]
MEMORY_ARCHIVES = ["memory-1m", "memory-1g"]
PEERS = ["unzip", "bsdtar", "7z"]

# Targets for qezip, as ratios measured in the same run.
RATIO_TARGET = 1.00
FLOOR_TARGET = 1.10
RSS_TARGET_KIB = 4096
# Peak RSS moves by a few pages from run to run; more than this between the
# 1 MiB and the 1 GiB archive means memory grows with the entry.
RSS_SAME_KIB = 256

NOTES_MARKER = "<!-- Notes below this line are kept when the benchmark rewrites this file. -->"


def command_for(tool, exe, archive, out):
    return {
        "qezip": [exe, "extract", archive, out],
        "unzip": [exe, "-qo", archive, "-d", out],
        "bsdtar": [exe, "-xf", archive, "-C", out],
        "7z": [exe, "x", "-y", "-o" + out, archive],
    }[tool]


SHOWN_COMMANDS = {
    "qezip": "qezip extract ARCHIVE DIR",
    "unzip": "unzip -qo ARCHIVE -d DIR",
    "bsdtar": "bsdtar -xf ARCHIVE -C DIR",
    "7z": "7z x -y -oDIR ARCHIVE",
}


def empty(folder):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    os.sync()


def timed(timeit, command, output=os.devnull):
    """Returns (seconds, peak RSS in KiB, exit code, CPU seconds) of one run."""
    line = subprocess.run([timeit, output] + command, check=True,
                          capture_output=True, text=True).stdout.split()
    return float(line[0]), int(line[1]), int(line[2]), float(line[3])


def check_tree(folder, manifest):
    """Returns None when the folder holds exactly the expected files, else why not."""
    expected = {name: (size, crc) for name, size, crc in manifest["files"]}
    found = set()
    for root, _, files in os.walk(folder):
        for f in files:
            path = os.path.join(root, f)
            name = os.path.relpath(path, folder).replace(os.sep, "/")
            found.add(name)
            if name not in expected:
                return f"unexpected file {name}"
            size, crc = expected[name]
            actual_crc, actual_size = 0, 0
            with open(path, "rb") as fh:
                while piece := fh.read(1 << 20):
                    actual_crc = zlib.crc32(piece, actual_crc)
                    actual_size += len(piece)
            if (actual_size, actual_crc) != (size, crc):
                return f"{name}: {actual_size} bytes CRC {actual_crc:08x}, expected {size} bytes CRC {crc:08x}"
    missing = set(expected) - found
    if missing:
        return f"{len(missing)} files missing, e.g. {sorted(missing)[0]}"
    return None


def measure_archive(args, tools, name, runs, floors=None):
    """Runs every tool on one archive; returns its sizes and {tool: result}.

    `floors` maps a label to a function timing one floor run; those take their
    turn in each round too, so that they see the same state of the machine.
    """
    archive = os.path.join(args.bench_dir, "archives", name + ".zip")
    with open(os.path.join(args.bench_dir, "archives", name + ".json")) as f:
        manifest = json.load(f)
    out = os.path.join(args.bench_dir, "work", "out")
    results = {tool: {"times": [], "cpu": [], "rss": 0, "error": None} for tool in tools}
    floor_times = {label: [] for label in floors or {}}
    for rnd in range(runs + 1):
        for tool, exe in tools.items():
            r = results[tool]
            if r["error"]:
                continue
            empty(out)
            seconds, rss, code, cpu = timed(args.timeit, command_for(tool, exe, archive, out))
            if code != 0:
                log = os.path.join(args.bench_dir, "work", f"{tool}.log")
                empty(out)
                timed(args.timeit, command_for(tool, exe, archive, out), log)
                with open(log, errors="replace") as f:
                    tail = f.read()[-400:].strip().replace("\n", " | ")
                r["error"] = f"exit code {code}: {tail}"
                continue
            r["rss"] = max(r["rss"], rss)
            if rnd > 0:
                r["times"].append(seconds)
                r["cpu"].append(cpu)
            if rnd == runs:
                r["error"] = check_tree(out, manifest)
        shutil.rmtree(out, ignore_errors=True)
        for label, run_floor in (floors or {}).items():
            seconds = run_floor()
            if rnd > 0:
                floor_times[label].append(seconds)
    for r in results.values():
        r["median"] = statistics.median(r["times"]) if r["times"] and not r["error"] else None
    peers = [results[t]["median"] for t in PEERS if t in results and results[t]["median"]]
    fastest = min(peers) if peers else None
    cpu_peers = [statistics.median(results[t]["cpu"]) for t in PEERS
                 if t in results and results[t]["median"]]
    fastest_cpu = min(cpu_peers) if cpu_peers else None
    for r in results.values():
        r["ratio"] = r["median"] / fastest if r["median"] and fastest else None
        r["cpu_median"] = statistics.median(r["cpu"]) if r["median"] else None
        r["cpu_ratio"] = r["cpu_median"] / fastest_cpu if r["cpu_median"] and fastest_cpu else None
    return {"bytes": manifest["total_size"], "files": len(manifest["files"]),
            "zip_bytes": manifest["zip_size"], "tools": results,
            "floors": {label: statistics.median(t) for label, t in floor_times.items()}}


def floor_runs(args, name):
    """The two floors for one archive's single deflated entry, one run each."""
    archive = os.path.join(args.bench_dir, "archives", name + ".zip")
    with open(os.path.join(args.bench_dir, "archives", name + ".json")) as f:
        size = json.load(f)["total_size"]
    work = os.path.join(args.bench_dir, "work")
    os.makedirs(work, exist_ok=True)

    def once(*cmd):
        return float(subprocess.run([args.floor, *cmd, "1"], check=True, capture_output=True,
                                    text=True).stdout)

    return {"inflate": lambda: once("inflate", archive),
            "write": lambda: once("write", os.path.join(work, "floor.tmp"), str(size))}


# ---------------------------------------------------------------------------
# Facts about the machine and the tools, for the record.

def first_line(cmd):
    try:
        p = subprocess.run(cmd, capture_output=True, text=True, timeout=30)
    except (OSError, subprocess.TimeoutExpired):
        return "?"
    lines = [l.strip() for l in (p.stdout + p.stderr).splitlines() if l.strip()]
    return lines[0] if lines else "?"


def busy_share(seconds=2.0):
    """Share of the CPUs other processes kept busy over a short look, in %."""
    def sample():
        with open("/proc/stat") as f:
            v = [int(x) for x in f.readline().split()[1:]]
        return sum(v), v[3] + v[4]  # all, idle + iowait
    total0, idle0 = sample()
    time.sleep(seconds)
    total1, idle1 = sample()
    return 100.0 * (1 - (idle1 - idle0) / max(1, total1 - total0))


def machine_facts(args, tools):
    cpu = "?"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                cpu = line.split(":", 1)[1].strip()
                break
    with open("/proc/meminfo") as f:
        mem_kib = int(f.readline().split()[1])
    fs = subprocess.run(["df", "--output=fstype", args.bench_dir], capture_output=True,
                        text=True).stdout.split()[-1]
    repo = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    commit = subprocess.run(["git", "-C", repo, "log", "-1", "--format=%h %cs"],
                            capture_output=True, text=True).stdout.strip()
    dirty = subprocess.run(["git", "-C", repo, "status", "--porcelain", "--untracked-files=no"],
                           capture_output=True, text=True).stdout.strip()
    facts = [
        ("CPU busy with other work just before / after", f"{args.busy_start:.0f}% / {{busy_after}}"),
        ("date", datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")),
        ("cores (nproc)", str(os.cpu_count())),
        ("CPU", cpu),
        ("memory", f"{mem_kib / 1024 / 1024:.1f} GiB"),
        ("kernel", platform.release()),
        ("file system of the target folder", fs),
        ("commit", commit + (" (with uncommitted changes)" if dirty else "")),
        ("compiler", first_line(["c++", "--version"])),
        ("zlib (floors)", first_line([args.floor, "version"])),
        ("Python (generator)", platform.python_version() + ", zlib " + zlib.ZLIB_VERSION),
    ]
    reader_dirty = subprocess.run(["git", "-C", repo, "status", "--porcelain", "--", "zip", "rtl", "tools"],
                                  capture_output=True, text=True).stdout.strip()
    versions = {
        "qezip": lambda exe: "built from this commit (release preset)" +
                             (", with uncommitted changes in zip/, rtl/ or tools/" if reader_dirty else ""),
        "unzip": lambda exe: first_line([exe, "-v"]),
        "bsdtar": lambda exe: first_line([exe, "--version"]),
        "7z": lambda exe: first_line([exe, "i"]),
    }
    for tool, exe in tools.items():
        facts.append((tool, versions[tool](exe)))
    return facts


# ---------------------------------------------------------------------------
# Report.

def fmt(value, pattern, missing="–"):
    return pattern.format(value) if value is not None else missing


def result_rows(results, floors):
    """Rows of the main table: archive, tool, median, spread, MB/s, RSS, ratio."""
    rows = []
    for name, a in results.items():
        for tool, r in a["tools"].items():
            if r["error"]:
                rows.append([name, tool, "failed", "", "", "", fmt(r["rss"] / 1024 if r["rss"] else None, "{:.1f}"),
                             r["error"][:60], ""])
                continue
            rows.append([name, tool, fmt(r["median"], "{:.3f}"),
                         f"{min(r['times']):.3f}–{max(r['times']):.3f}",
                         f"{statistics.median(r['cpu']):.3f}",
                         fmt(a["bytes"] / r["median"] / 1e6, "{:.0f}"),
                         f"{r['rss'] / 1024:.1f}", fmt(r["ratio"], "{:.2f}"),
                         fmt(r["cpu_ratio"], "{:.2f}")])
        if name == "large-deflated" and floors:
            total = floors["inflate"] + floors["write"]
            for label, t in (("floor: inflate+CRC", floors["inflate"]),
                             ("floor: write", floors["write"]),
                             ("floor: sum", total)):
                rows.append([name, label, f"{t:.3f}", "", "", f"{floors['bytes'] / t / 1e6:.0f}", "", "", ""])
    return rows


HEADERS = ["archive", "tool", "median s", "min–max s", "CPU s", "MB/s out", "peak RSS MiB", "× fastest peer",
           "CPU × fastest peer"]


def text_table(rows):
    widths = [max(len(str(x)) for x in col) for col in zip(HEADERS, *rows)]
    lines = ["  ".join(str(x).ljust(w) for x, w in zip(HEADERS, widths))]
    lines.append("  ".join("-" * w for w in widths))
    lines += ["  ".join(str(x).ljust(w) for x, w in zip(row, widths)) for row in rows]
    return "\n".join(lines)


def markdown_table(headers, rows):
    lines = ["| " + " | ".join(headers) + " |", "|" + "---|" * len(headers)]
    lines += ["| " + " | ".join(str(x) for x in row) + " |" for row in rows]
    return "\n".join(lines)


def verdicts(results, floors, memory):
    """The targets for qezip, each with pass / MISS and by how much."""
    lines = []
    for name, a in results.items():
        r = a["tools"].get("qezip")
        if not r:
            continue
        if r["error"]:
            lines.append(f"MISS  {name}: qezip failed ({r['error']})")
            continue
        if r["ratio"] is not None:
            ok = r["ratio"] <= RATIO_TARGET
            lines.append(f"{'pass' if ok else 'MISS'}  {name}: {r['ratio']:.2f}× the fastest peer "
                         f"(target ≤ {RATIO_TARGET:.2f}" + ("" if ok else f", {(r['ratio'] - 1) * 100:.0f}% slower")
                         + f"; CPU time {r['cpu_ratio']:.2f}×)")
        ok = r["rss"] <= RSS_TARGET_KIB
        lines.append(f"{'pass' if ok else 'MISS'}  {name}: peak RSS {r['rss'] / 1024:.2f} MiB (target ≤ 4 MiB)")
        if name == "large-deflated" and floors and r["median"]:
            f = r["median"] / (floors["inflate"] + floors["write"])
            lines.append(f"{'pass' if f <= FLOOR_TARGET else 'MISS'}  {name}: {f:.2f}× (inflate floor + "
                         f"write floor) (target ≤ {FLOOR_TARGET:.2f})")
    if memory and "qezip" in memory.get("memory-1g", {}).get("tools", {}):
        small = memory["memory-1m"]["tools"]["qezip"]
        large = memory["memory-1g"]["tools"]["qezip"]
        if small["error"] or large["error"]:
            lines.append("MISS  memory bound: qezip failed on the 1 MiB or 1 GiB archive")
        else:
            d = large["rss"] - small["rss"]
            ok = abs(d) <= RSS_SAME_KIB and large["rss"] <= RSS_TARGET_KIB
            lines.append(f"{'pass' if ok else 'MISS'}  memory bound: peak RSS {small['rss'] / 1024:.2f} MiB on 1 MiB, "
                         f"{large['rss'] / 1024:.2f} MiB on 1 GiB (difference {d} KiB; target: "
                         f"within {RSS_SAME_KIB} KiB and ≤ 4 MiB)")
    return lines


def write_results(path, facts, results, floors, memory, runs, qezip_note):
    notes = ""
    if os.path.exists(path):
        with open(path) as f:
            old = f.read()
        if NOTES_MARKER in old:
            notes = old.split(NOTES_MARKER, 1)[1].lstrip("\n")
    out = ["# Extraction benchmark results", "",
           "Written by `bench/run.sh`; the tables are replaced on every run. "
           f"Medians of {runs} runs after one warm-up; the tools take turns within each round. "
           "The target folder is on the same file system as the archives, emptied and flushed "
           "before each run outside the timed part; times are wall-clock from fork to exit. "
           "CPU s is the median user + system time. MB/s is output bytes (10^6) per wall second. Peak RSS is the highest of all runs. "
           "\"× fastest peer\" divides by the fastest of unzip, bsdtar and 7z on the same archive; "
           "\"CPU × fastest peer\" does the same with CPU time, which shows the work done when "
           "other load on the machine blurs the wall times.", ""]
    if qezip_note:
        out += [f"**{qezip_note}**", ""]
    out += ["## Machine", "", markdown_table(["fact", "value"], facts), "",
            "## Commands", "", markdown_table(["tool", "command"],
                                              [[t, f"`{c}`"] for t, c in SHOWN_COMMANDS.items()]),
            "", "Floors (`bench/floor.c`): zlib raw inflate of the large-deflated entry, read in "
            "65,536-byte pieces, into a 65,536-byte buffer with CRC-32; and a plain `write()` of "
            "the same number of bytes to a new file in the target folder; both take their turn in every round of the large-deflated archive.", "",
            "## Archives", "",
            markdown_table(["archive", "files", "output MiB", "archive MiB"],
                           [[n, a["files"], f"{a['bytes'] / 2**20:.1f}", f"{a['zip_bytes'] / 2**20:.1f}"]
                            for n, a in {**results, **(memory or {})}.items()]), "",
            "## Results", "", markdown_table(HEADERS, result_rows(results, floors)), ""]
    if memory:
        out += ["## Memory bound", "", "One deflated entry of log text, 1 MiB and 1 GiB.", "",
                markdown_table(HEADERS, result_rows(memory, None)), ""]
    v = verdicts(results, floors, memory)
    if v:
        out += ["## Targets for qezip", ""] + [f"- {line}" for line in v] + [""]
    out += [NOTES_MARKER, ""]
    with open(path, "w") as f:
        f.write("\n".join(out) + ("\n" + notes if notes else ""))


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("bench_dir")
    p.add_argument("--qezip", help="the qezip executable; peers only when absent")
    p.add_argument("--qezip-note", default="", help="said in the results when qezip is absent")
    p.add_argument("--runs", type=int, default=7)
    p.add_argument("--memory", action="store_true", help="also run the 1 MiB / 1 GiB memory check")
    p.add_argument("--results", help="write the results as Markdown to this file")
    args = p.parse_args()
    args.timeit = os.path.join(args.bench_dir, "timeit")
    args.floor = os.path.join(args.bench_dir, "floor")

    args.busy_start = busy_share()
    if args.busy_start > 10:
        print(f"warning: other work keeps {args.busy_start:.0f}% of the CPUs busy; "
              "the times will be noisy", file=sys.stderr)
    tools = {}
    if args.qezip:
        tools["qezip"] = os.path.abspath(args.qezip)
    for tool, names in (("unzip", ["unzip"]), ("bsdtar", ["bsdtar"]), ("7z", ["7z", "7zz"])):
        exe = next((shutil.which(n) for n in names if shutil.which(n)), None)
        if exe:
            tools[tool] = exe
        else:
            print(f"warning: {tool} not found; it is left out", file=sys.stderr)

    # Recorded before the runs: the checkout may move on while they last.
    facts = machine_facts(args, tools)
    results = {}
    for name in ARCHIVES:
        print(f"== {name}", flush=True)
        floors = floor_runs(args, name) if name == "large-deflated" else None
        results[name] = measure_archive(args, tools, name, args.runs, floors)
    floors = results["large-deflated"]["floors"]
    floors["bytes"] = results["large-deflated"]["bytes"]
    memory = None
    if args.memory:
        memory = {}
        for name in MEMORY_ARCHIVES:
            print(f"== {name}", flush=True)
            memory[name] = measure_archive(args, tools, name, 2)

    print()
    print(text_table(result_rows(results, floors)))
    if memory:
        print()
        print(text_table(result_rows(memory, None)))
    v = verdicts(results, floors, memory)
    if v:
        print()
        print("\n".join(v))
    if args.results:
        busy_after = f"{busy_share():.0f}%"
        facts = [(k, v.replace("{busy_after}", busy_after)) for k, v in facts]
        write_results(args.results, facts, results, floors, memory, args.runs, args.qezip_note)
        print(f"\nwritten: {os.path.relpath(args.results)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
