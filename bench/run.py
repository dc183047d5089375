#!/usr/bin/python3
"""Times loomtide-cli against the same work done with pandas/openpyxl, side by side in one run.

Cases live in bench/cases/*.py; each file defines CASES, a list of dicts:

    {
        "name": "read-csv-1m",                       # what --only matches
        "about": "what it measures",                 # optional, shown with --list
        "inputs": ["orders_1m.csv"],                  # files in bench/data/ the case needs
        "loomtide": ["inspect", "{data}/orders_1m.csv"],   # arguments of loomtide-cli
        "references": [                               # run the same way, compared to loomtide
            {"label": "pandas.read_csv", "setup": "import pandas as pd",
             "code": "pd.read_csv('{data}/orders_1m.csv')"},      # a python3 process
            {"label": "unzip -p (floor)", "command": ["unzip", "-p", "{data}/x.xlsx"]},  # any program
        ],                                           # "once": True runs a slow reference one time only
        "table": "CSV read alone (process)",         # optional: a row of the --peers table, whose columns
                                                     # are loomtide and the references marked "peer": NAME
        "whole_process": True,                       # the --peers table shows whole processes (else op)
        "check": check,                              # optional: check(fill, python, scratch) -> (error, note),
                                                     # run before timing; an error skips the case
        "build": ["ui_timing"],                      # optional: more release targets the case runs
    }

"{data}" and "{bench}" in any string become the data and bench folders, "{cli}" the loomtide-cli
binary, "{tmp}" a scratch folder for outputs (emptied at the end of the run). Every run is its own process with stdout sent to /dev/null.
Wall and CPU time (user + system) come from the process itself (wait4), peak resident memory from
/usr/bin/time. CPU time is the steadier figure on a machine shared with other work. A python reference
also reports the wall and CPU time of its "code" alone, without interpreter start and "setup"
(imports); ratios use those times, so they never flatter loomtide. Any program may report its own
operation time the same way, printing "bench-op-seconds: WALL CPU" on stderr.
"""

import argparse
import fnmatch
import glob
import importlib.util
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

BENCH_DIR = os.path.dirname(os.path.abspath(__file__))
REPO_DIR = os.path.dirname(BENCH_DIR)
# BENCH_DATA lets several checkouts share one generated set.
DATA_DIR = os.environ.get("BENCH_DATA") or os.path.join(BENCH_DIR, "data")
BUILD = os.path.join(REPO_DIR, "build", "release")
CLI = os.path.join(BUILD, "src", "loomtide-cli")
TIME = "/usr/bin/time"  # GNU time, from bench/setup
# The references need Debian's python3-pandas, -openpyxl and -xlsxwriter (bench/setup installs them).
REFERENCE_PYTHON = os.environ.get("BENCH_PYTHON", "/usr/bin/python3")
PLACES = {"{data}": DATA_DIR, "{bench}": BENCH_DIR, "{cli}": CLI, "{build}": BUILD}  # main adds "{tmp}"
OP_MARK = re.compile(r"^bench-op-seconds: ([0-9.eE+-]+)(?: ([0-9.eE+-]+))?$", re.MULTILINE)

PYTHON_WRAPPER = """\
import sys, time
{setup}
_t0, _c0 = time.perf_counter(), time.process_time()
{code}
sys.stderr.write("bench-op-seconds: %.6f %.6f\\n" % (time.perf_counter() - _t0, time.process_time() - _c0))
"""


def load_cases():
    sys.path.insert(0, os.path.join(BENCH_DIR, "cases"))  # case files share helpers (peer_runs)
    cases = []
    for path in sorted(glob.glob(os.path.join(BENCH_DIR, "cases", "*.py"))):
        spec = importlib.util.spec_from_file_location("bench_case_" + os.path.basename(path)[:-3], path)
        module = importlib.util.module_from_spec(spec)
        spec.loader.exec_module(module)
        cases.extend(getattr(module, "CASES", []))
    return cases


def fill(value):
    """Replaces the PLACES in a string or list of strings (and nothing else: code keeps its braces)."""
    if isinstance(value, list):
        return [fill(v) for v in value]
    for place, path in PLACES.items():
        value = value.replace(place, path)
    return value


def measure(argv):
    """Runs argv once; returns {wall, cpu, rss (MiB), op_wall, op_cpu (None if not reported)} or an error text.

    Peak memory comes from /usr/bin/time: a child forked straight from this python process would count
    the parent's pages it held before exec."""
    with tempfile.NamedTemporaryFile("r") as report:
        start = time.perf_counter()
        child = subprocess.Popen([TIME, "-f", "%M", "-o", report.name] + argv, stdin=subprocess.DEVNULL,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, cwd=REPO_DIR)
        err = child.stderr.read().decode("utf-8", "replace")
        _, status, usage = os.wait4(child.pid, 0)  # CPU time of time and of the command it waited for
        wall = time.perf_counter() - start
        child.stderr.close()
        child.returncode = os.waitstatus_to_exitcode(status)
        peak_kib = report.read().split()
    if child.returncode != 0:
        return f"exit {child.returncode}: " + (err.strip().splitlines() or [""])[-1][:200]
    found = OP_MARK.findall(err)
    op_wall, op_cpu = found[-1] if found else ("", "")
    return {"wall": wall, "cpu": usage.ru_utime + usage.ru_stime, "rss": int(peak_kib[-1]) / 1024.0,
            "op_wall": float(op_wall) if op_wall else None, "op_cpu": float(op_cpu) if op_cpu else None}


def runners(case, cli_commands, peers_only=False):
    """The runs of one case: (label, argv or None, why it cannot run); with peers_only, loomtide and
    the references marked as peers."""
    out = []
    args = fill(case.get("loomtide") or [])
    if not args:
        out.append(("loomtide", None, "no loomtide command yet"))
    elif cli_commands is None:
        out.append(("loomtide", None, "loomtide-cli not built"))
    elif args[0] not in cli_commands:
        out.append(("loomtide", None, f"this loomtide-cli has no '{args[0]}' command"))
    else:
        out.append(("loomtide", [CLI] + args, None))
    for ref in case.get("references", []):
        if peers_only and "peer" not in ref:
            continue
        if "command" in ref:
            out.append((ref["label"], fill(ref["command"]), None))
        else:
            code = PYTHON_WRAPPER.format(setup=fill(ref.get("setup", "")), code=fill(ref["code"]))
            out.append((ref["label"], [REFERENCE_PYTHON, "-c", code], None))
    return out


def warm(inputs):
    """Reads the inputs once so every runner finds them in the page cache."""
    for name in inputs:
        with open(os.path.join(DATA_DIR, name), "rb") as f:
            while f.read(1 << 24):
                pass


def run_case(case, repeat, cli_commands, peers_only=False):
    missing = [n for n in case.get("inputs", []) if not os.path.exists(os.path.join(DATA_DIR, n))]
    if missing:
        return {"name": case["name"], "skipped": "missing " + ", ".join(missing) +
                " (python3 bench/generate_orders.py make-all)"}
    warm(case.get("inputs", []))
    note = None
    if case.get("check") and cli_commands is not None:
        error, note = case["check"](fill, REFERENCE_PYTHON, PLACES["{tmp}"])
        if error:
            return {"name": case["name"], "skipped": error}
    plan = runners(case, cli_commands, peers_only)
    samples = {label: [] for label, _, _ in plan}
    errors = {label: why for label, _, why in plan if why}
    once = {ref["label"] for ref in case.get("references", []) if ref.get("once")}
    for round_ in range(repeat):  # interleaved, so a burst of load on the machine hits every runner alike
        for label, argv, _ in plan:
            if label in errors or (round_ > 0 and label in once):
                continue
            got = measure(argv)
            if isinstance(got, str):
                errors[label] = got
            else:
                samples[label].append(got)
    peers = {ref["label"]: ref["peer"] for ref in case.get("references", []) if "peer" in ref}
    rows = []
    for label, _, _ in plan:
        got = samples[label]
        row = {"label": label, "error": errors.get(label), "peer": "Loomtide" if label == "loomtide" else peers.get(label)}
        if got and not row["error"]:
            for key in ("wall", "cpu", "rss", "op_wall", "op_cpu"):
                values = [s[key] for s in got if s[key] is not None]
                row[key] = statistics.median(values) if values else None
            row["runs"] = len(got)
        rows.append(row)
    return {"name": case["name"], "rows": rows, "note": note, "table": case.get("table"),
            "whole_process": case.get("whole_process", False)}


def timing(row, kind):
    """The time a ratio uses: the operation's own when reported, else the whole process's."""
    return row.get("op_" + kind) or row[kind]


def print_result(result):
    if "skipped" in result:
        print(f"{result['name']:<16} skipped: {result['skipped']}")
        return
    if result.get("note"):
        print(f"{result['name']:<16} {result['note']}")
    base = result["rows"][0]
    for i, row in enumerate(result["rows"]):
        name = result["name"] if i == 0 else ""
        if row.get("error") or "wall" not in row:
            print(f"{name:<16} {row['label']:<28} {row.get('error') or 'no result'}")
            continue
        op = f"{row['op_wall']:7.2f}" if row.get("op_wall") is not None else f"{'':7}"
        ratios = ""
        if i > 0 and "wall" in base:
            ratios = (f"{timing(row, 'wall') / timing(base, 'wall'):8.2f}x"
                      f"{timing(row, 'cpu') / timing(base, 'cpu'):8.2f}x{row['rss'] / base['rss']:8.2f}x")
        print(f"{name:<16} {row['label']:<28} {row['wall']:7.2f} {op} {timing(row, 'cpu'):7.2f} "
              f"{row['rss']:8.0f} {row['runs']:4d} {ratios}")


PEERS = ["Loomtide", "Polars", "DuckDB", "pandas", "ExcelJS"]
TABLE_ROWS = ["read + run + write CSV", "CSV read alone (process)", "the run alone, after reading",
              "workbook read (process)"]  # the order of the table's rows; others follow


def print_peers_table(results):
    """The table of the --peers run: one row per case marked "table", one column per peer, each cell
    the median wall seconds (the operation alone, or the whole process where the case says so) and
    the peak memory of the whole process."""
    sizes = {}
    for result in results:
        if result.get("table") and "rows" in result:
            sizes.setdefault(result["name"].rsplit("-", 1)[-1], []).append(result)
    for size, found in sizes.items():
        found.sort(key=lambda r: TABLE_ROWS.index(r["table"]) if r["table"] in TABLE_ROWS else len(TABLE_ROWS))
        print(f"\n| {size} rows | " + " | ".join(PEERS) + " |")
        print("|---|" + "---|" * len(PEERS))
        for result in found:
            cells = []
            for peer in PEERS:
                row = next((r for r in result["rows"] if r.get("peer") == peer and "wall" in r), None)
                if row is None:
                    cells.append("—")
                    continue
                seconds = row["wall"] if result["whole_process"] else timing(row, "wall")
                cells.append(f"{seconds:.2f} s, {row['rss']:.0f} MiB")
            print(f"| {result['table']} | " + " | ".join(cells) + " |")


def cli_command_names(build, targets=()):
    """Builds the release loomtide-cli (and the cases' other targets) if asked, and returns the
    commands its --help lists."""
    if build:
        if not os.path.isdir(BUILD):
            subprocess.run(["cmake", "--preset", "release"], cwd=REPO_DIR, check=True)
        subprocess.run(["cmake", "--build", "--preset", "release", "-j", "2", "--target", "loomtide-cli", *targets],
                       cwd=REPO_DIR, check=True)
    if not os.access(CLI, os.X_OK):
        print("loomtide-cli is not built: cmake --preset release && "
              "cmake --build --preset release --target loomtide-cli", file=sys.stderr)
        return None
    text = subprocess.run([CLI, "--help"], capture_output=True, text=True).stdout
    return {line.split()[0] for line in text.split("commands:", 1)[-1].splitlines() if line.strip()}


def main(argv):
    parser = argparse.ArgumentParser(description="Times loomtide-cli against pandas/openpyxl.")
    parser.add_argument("--only", help="run the cases whose name contains this, or matches it as a glob")
    parser.add_argument("--repeat", type=int, help="runs per runner; the median is shown (3, or 5 with --peers)")
    parser.add_argument("--peers", action="store_true",
                        help="the cases of the peers table (loomtide, Polars, DuckDB, pandas) and the table")
    parser.add_argument("--list", action="store_true", help="list the cases and stop")
    parser.add_argument("--no-build", action="store_true", help="use build/release as it is")
    parser.add_argument("--cli", help="time this loomtide-cli instead of build/release's (no build), "
                                      "for a before-and-after comparison")
    parser.add_argument("--against", help="time this other loomtide-cli beside the first, round after round, "
                                          "in place of the references: the build before a change against the one after")
    parser.add_argument("--json", help="also write the results as JSON to this file")
    args = parser.parse_args(argv)
    sys.stdout.reconfigure(line_buffering=True)

    cases = load_cases()
    if args.peers:
        cases = [c for c in cases if c.get("table")]
    repeat = args.repeat or (5 if args.peers else 3)
    if args.only:
        cases = [c for c in cases if args.only in c["name"] or fnmatch.fnmatch(c["name"], args.only)]
    if args.list:
        for c in cases:
            print(f"{c['name']:<22} {c.get('about', '')}")
        return 0
    if not cases:
        print("no case matches", file=sys.stderr)
        return 2
    if args.cli:
        global CLI
        CLI = PLACES["{cli}"] = os.path.abspath(args.cli)
    if args.against:
        other = os.path.abspath(args.against)
        cases = [dict(c, references=[{"label": "loomtide (--against)", "command": [other, *c["loomtide"]]}],
                      check=None) for c in cases if c.get("loomtide")]
    commands = cli_command_names(not args.no_build and not args.cli,
                                 sorted({t for c in cases for t in c.get("build", [])}))
    print(f"median of up to {repeat} runs; seconds and MiB; load average {os.getloadavg()[0]:.1f}\n"
          "wall: whole process; op: the operation alone (python: without start and imports); cpu: user+system\n"
          "of the operation where known, else of the process; ratios: reference / loomtide (op where known)")
    print(f"{'case':<16} {'runner':<28} {'wall':>7} {'op':>7} {'cpu':>7} {'peak MiB':>8} {'runs':>4} "
          f"{'time':>9}{'cpu':>9}{'memory':>9}")
    results = []
    with tempfile.TemporaryDirectory(prefix="loomtide-bench-") as scratch:
        PLACES["{tmp}"] = scratch
        for case in cases:
            result = run_case(case, max(1, repeat), commands, args.peers)
            print_result(result)
            results.append(result)
    if args.peers:
        print_peers_table(results)
    if args.json:
        os.makedirs(os.path.dirname(os.path.abspath(args.json)), exist_ok=True)
        with open(args.json, "w", encoding="utf-8") as f:
            json.dump({"time": time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime()),
                       "load": os.getloadavg(), "results": results}, f, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
