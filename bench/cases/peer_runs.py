"""The benchmark peers of the starter automation (pandas, Polars, DuckDB), shared by the case files.

Polars and DuckDB run as Node scripts from bench/peers (installed there by bench/setup); pandas as
python code. Each peer can report the rows after every row step, so the harness checks before
timing that all of them, and loomtide, run the same pipeline over the same rows.
"""

import os
import re
import subprocess

AUTOMATION = "{bench}/cases/starter_automation.json"

# What the steps do, in pandas: blank text becomes missing and rows with nothing left go, the first
# row of each OrderID stays, Country is compared trimmed and case-folded, Total is the numeric
# reading of Quantity times that of UnitPrice, and a stable sort by OrderDate puts missing dates
# last. `rows_after` takes the rows left by each row step, for the check.
PANDAS_PIPELINE = """\
rows_after = [len(df)]
for name in df.columns:
    column = df[name]
    if column.dtype == object:
        blank = column.str.strip().eq('') & column.map(lambda v: isinstance(v, str))
        if blank.any():
            df[name] = column.mask(blank)
df = df.dropna(how='all').reset_index(drop=True)
rows_after.append(len(df))
df = df.drop_duplicates(subset=['OrderID']).reset_index(drop=True)
rows_after.append(len(df))
country = df['Country'].map(lambda v: v.strip().casefold() if isinstance(v, str) else None)
df = df[country.eq('france')].reset_index(drop=True)
rows_after.append(len(df))
df['Total'] = pd.to_numeric(df['Quantity'], errors='coerce') * pd.to_numeric(df['UnitPrice'], errors='coerce')
df = df.sort_values('OrderDate', kind='stable', na_position='last').reset_index(drop=True)
"""

NODE_PEERS = {"Polars": "polars_orders.js", "DuckDB": "duckdb_orders.js"}


def node_peer(peer, mode, path, *more):
    """A reference that runs one Node peer: mode read, run or job (see bench/peers)."""
    return {"label": f"{peer} ({mode})", "peer": peer,
            "command": ["node", "{bench}/peers/" + NODE_PEERS[peer], mode, path, *more]}


def pandas_job(path, out):
    return {"label": "pandas (job)", "peer": "pandas", "setup": "import pandas as pd",
            "code": f"df = pd.read_csv('{path}')\n{PANDAS_PIPELINE}df.to_csv('{out}', index=False)"}


def pandas_run(path):
    return {"label": "pandas pipeline", "peer": "pandas",
            "setup": f"import pandas as pd\ndf = pd.read_csv('{path}')", "code": PANDAS_PIPELINE}


ROWS_LINE = re.compile(r"^rows: ([0-9 ]+)$", re.MULTILINE)
STEP_LINES = [re.compile(r"^([0-9,]+) empty rows removed$", re.MULTILINE),
              re.compile(r"^([0-9,]+) duplicate rows removed$", re.MULTILINE),
              re.compile(r"^([0-9,]+) rows excluded by filters$", re.MULTILINE)]
ROW_COUNT = re.compile(r'"row_count": ([0-9]+)')


def _run(argv):
    done = subprocess.run(argv, capture_output=True, text=True, stdin=subprocess.DEVNULL)
    if done.returncode != 0:
        raise RuntimeError(f"{os.path.basename(argv[0])} {argv[1]}: exit {done.returncode}: "
                           + (done.stderr.strip().splitlines() or [""])[-1][:200])
    return done


def loomtide_counts(fill, path, scratch):
    read = ROW_COUNT.search(_run(fill(["{cli}", "inspect", path, "--summary"])).stdout)
    ran = _run(fill(["{cli}", "run", AUTOMATION, path, "--output", scratch + "/counts.csv", "--overwrite"])).stderr
    counts = [int(read.group(1))]
    for line in STEP_LINES:
        found = line.search(ran)
        counts.append(counts[-1] - int(found.group(1).replace(",", "")))
    return counts


def peer_counts(fill, path, python):
    counts = {"Loomtide": None}
    for peer, script in NODE_PEERS.items():
        out = _run(fill(["node", "{bench}/peers/" + script, "counts", path])).stdout
        counts[peer] = [int(n) for n in ROWS_LINE.search(out).group(1).split()]
    code = f"import pandas as pd\ndf = pd.read_csv('{path}')\n{PANDAS_PIPELINE}print('rows:', *rows_after)"
    counts["pandas"] = [int(n) for n in ROWS_LINE.search(_run([python, "-c", fill(code)]).stdout).group(1).split()]
    return counts


def same_rows_check(path):
    """A case's check: every runner keeps the same rows after each row step of the pipeline.
    Returns (error, None) or (None, the counts as a note)."""
    def check(fill, python, scratch):
        try:
            counts = peer_counts(fill, path, python)
            counts["Loomtide"] = loomtide_counts(fill, path, scratch)
        except (RuntimeError, AttributeError) as failure:
            return f"the row check could not run: {failure}", None
        first = counts["Loomtide"]
        if any(got != first for got in counts.values()):
            shown = "; ".join(f"{peer} {' / '.join(f'{n:,}' for n in got)}" for peer, got in counts.items())
            return "the runners keep different rows: " + shown, None
        return None, ("same rows in all runners: read / after empty rows / after duplicates / after the "
                      "filter: " + " / ".join(f"{n:,}" for n in first))
    return check
