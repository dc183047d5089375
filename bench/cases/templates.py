"""Guided tasks: compare two 1M-row exports and split the 1M file by Country, against pandas.

The generated exports repeat about 0.5% of their OrderIDs and hold about 1% empty rows, which a
comparison refuses ("contains duplicates"), as it should. The compare cases therefore use copies
without empty or repeated OrderIDs (first row kept), written once next to the generated files.

Each operation has two cases: "-op" times the operation alone on both sides (loomtide-cli
--report-time; pandas reads in its untimed setup), "-e2e" times the whole work of reading, the
operation and (for the split) writing one workbook per group.
"""

import csv
import os

BENCH_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA_DIR = os.environ.get("BENCH_DATA") or os.path.join(BENCH_DIR, "data")

UNIQUE = {"orders_1m_ids.csv": "orders_1m.csv", "orders_1m_next_week_ids.csv": "orders_1m_next_week.csv"}


def write_unique_copies():
    """Copies of the exports without empty or repeated OrderIDs, made once when missing."""
    for name, base in UNIQUE.items():
        target, source = os.path.join(DATA_DIR, name), os.path.join(DATA_DIR, base)
        if os.path.exists(target) or not os.path.exists(source):
            continue
        seen = set()
        partial = target + ".partial"
        with open(source, newline="", encoding="utf-8") as src, \
                open(partial, "w", newline="", encoding="utf-8") as out:
            reader, writer = csv.reader(src), csv.writer(out)
            writer.writerow(next(reader))
            for row in reader:
                if row and row[0] and row[0] not in seen:
                    seen.add(row[0])
                    writer.writerow(row)
        os.replace(partial, target)


write_unique_copies()

OLDER = "{data}/orders_1m_ids.csv"
NEWER = "{data}/orders_1m_next_week_ids.csv"
READ_BOTH = f"import pandas as pd\nold = pd.read_csv('{OLDER}')\nnew = pd.read_csv('{NEWER}')"
# The same change table as loomtide builds: added, removed, changed rows; a changed row keeps only
# the cells that differ by text form, a missing cell reading "<empty>".
PANDAS_COMPARE = """\
key = 'OrderID'
shared = [c for c in old.columns if c != key and c in new.columns]
m = old.merge(new, on=key, how='outer', indicator=True, suffixes=(' old', ' new'))
added = m[m['_merge'] == 'right_only']
removed = m[m['_merge'] == 'left_only']
both = m[m['_merge'] == 'both']
diff = pd.DataFrame({c: both[c + ' old'].fillna('<empty>').astype(str) != both[c + ' new'].fillna('<empty>').astype(str)
                     for c in shared})
changed = both[diff.any(axis=1)].copy()
for c in shared:
    changed[c + ' old'] = changed[c + ' old'].where(diff.loc[changed.index, c])
    changed[c + ' new'] = changed[c + ' new'].where(diff.loc[changed.index, c])
out = pd.concat([added[[key] + [c + ' new' for c in shared]].assign(Change='Added'),
                 removed[[key] + [c + ' old' for c in shared]].assign(Change='Removed'),
                 changed[[key] + [c + s for c in shared for s in (' old', ' new')]].assign(Change='Changed')],
                ignore_index=True)
"""

ORDERS = "{data}/orders_1m.csv"
SPLIT_OUT = "{tmp}/split_out"
PANDAS_SPLIT = "parts = {k: g for k, g in df.groupby('Country', dropna=False, sort=True)}"

CASES = [
    {
        "name": "compare-1m-op",
        "about": "change table of two 1M-row exports, operation alone: loomtide compare vs pandas merge(indicator)",
        "inputs": list(UNIQUE),
        "loomtide": ["compare", OLDER, NEWER, "--key", "OrderID", "--report-time"],
        "references": [{"label": "pandas merge+compare", "setup": READ_BOTH, "code": PANDAS_COMPARE}],
    },
    {
        "name": "compare-1m-e2e",
        "about": "the same with reading both CSV files (and loomtide printing the change table)",
        "inputs": list(UNIQUE),
        "loomtide": ["compare", OLDER, NEWER, "--key", "OrderID"],
        "references": [{"label": "pandas read+merge+compare", "setup": "", "code": READ_BOTH + "\n" + PANDAS_COMPARE}],
    },
    {
        "name": "split-1m-op",
        "about": "1M rows into one table per Country, operation alone: loomtide split vs pandas groupby",
        "inputs": ["orders_1m.csv"],
        "loomtide": ["split", ORDERS, "--column", "Country", "--files", SPLIT_OUT, "--overwrite", "--report-time"],
        "references": [{"label": "pandas groupby", "setup": f"import pandas as pd\ndf = pd.read_csv('{ORDERS}')",
                        "code": PANDAS_SPLIT}],
    },
    {
        "name": "split-1m-e2e",
        "about": "the same from the CSV to one .xlsx per Country: loomtide vs pandas read+groupby+to_excel",
        "inputs": ["orders_1m.csv"],
        "loomtide": ["split", ORDERS, "--column", "Country", "--files", SPLIT_OUT, "--overwrite"],
        "references": [{"label": "pandas +to_excel(xlsxwriter)", "setup": "import os\nimport pandas as pd",
                        "code": f"df = pd.read_csv('{ORDERS}')\nos.makedirs('{SPLIT_OUT}_pandas', exist_ok=True)\n"
                                f"{PANDAS_SPLIT}\n"
                                "for k, g in parts.items():\n"
                                f"    g.to_excel(os.path.join('{SPLIT_OUT}_pandas', str(k) + '.xlsx'), "
                                "index=False, engine='xlsxwriter')",
                        "once": True}],
    },
]
