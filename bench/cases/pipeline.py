"""Running the starter automation over the orders export: loomtide-cli run against pandas.

Both sides read the file first and time only the run: loomtide-cli reports the run on its own
("run --time-run" prints "bench-op-seconds"), the pandas reference reads the CSV in its setup.
The pandas pipeline does what the steps do: blank text becomes missing and rows with nothing left
go, the first row of each OrderID stays, Country is compared trimmed and case-folded, Total is the
numeric reading of Quantity times that of UnitPrice, and a stable sort by OrderDate puts missing
dates last.
"""

AUTOMATION = "{bench}/cases/starter_automation.json"

PANDAS_PIPELINE = """\
for name in df.columns:
    column = df[name]
    if column.dtype == object:
        blank = column.str.strip().eq('') & column.map(lambda v: isinstance(v, str))
        if blank.any():
            df[name] = column.mask(blank)
df = df.dropna(how='all').reset_index(drop=True)
df = df.drop_duplicates(subset=['OrderID']).reset_index(drop=True)
country = df['Country'].map(lambda v: v.strip().casefold() if isinstance(v, str) else None)
df = df[country.eq('france')].reset_index(drop=True)
df['Total'] = pd.to_numeric(df['Quantity'], errors='coerce') * pd.to_numeric(df['UnitPrice'], errors='coerce')
df = df.sort_values('OrderDate', kind='stable', na_position='last').reset_index(drop=True)
"""


def pipeline_case(size):
    path = "{data}/orders_%s.csv" % size
    return {
        "name": f"starter-automation-{size}",
        "about": "the starter automation (remove empty rows, remove duplicates on OrderID, filter Country "
                 "equals France, Total = Quantity * UnitPrice, sort by OrderDate) after reading: "
                 "loomtide run vs the same pipeline in pandas",
        "inputs": [f"orders_{size}.csv"],
        "loomtide": ["run", AUTOMATION, path, "--time-run"],
        "references": [
            {"label": "pandas pipeline", "setup": f"import pandas as pd\ndf = pd.read_csv('{path}')",
             "code": PANDAS_PIPELINE},
        ],
    }


CASES = [pipeline_case("100k"), pipeline_case("1m")]
