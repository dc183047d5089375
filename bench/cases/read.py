"""Reading: loomtide-cli inspect against pandas, openpyxl, Polars, DuckDB and ExcelJS on the generated orders files."""

from peer_runs import node_peer

SHEET_XML = "xl/worksheets/sheet1.xml"


# loomtide-cli reads FILE into a table and prints only its columns and row count, so the figure is
# the reading; the full JSON of every cell is timed beside it for what printing adds.
def inspect(path):
    return ["inspect", path, "--summary"]


def inspect_json(path):
    return {"label": "loomtide inspect, full JSON", "command": ["{cli}", "inspect", path]}


def csv_case(size):
    path = "{data}/orders_%s.csv" % size
    return {
        "name": f"read-csv-{size}",
        "about": "CSV into a typed table: loomtide inspect vs pandas.read_csv, Polars and DuckDB",
        "inputs": [f"orders_{size}.csv"],
        "table": "CSV read alone (process)",
        "whole_process": True,
        "loomtide": inspect(path),
        "references": [
            inspect_json(path),
            {"label": "pandas.read_csv", "peer": "pandas", "setup": "import pandas as pd",
             "code": f"pd.read_csv('{path}')"},
            node_peer("Polars", "read", path),
            node_peer("DuckDB", "read", path),
        ],
    }


def xlsx_case(size):
    path = "{data}/orders_%s.xlsx" % size
    return {
        "name": f"read-xlsx-{size}",
        "about": "workbook into a typed table: loomtide inspect vs pandas.read_excel, openpyxl read-only, "
                 "ExcelJS's streaming reader, "
                 "and the floor: inflating the sheet XML alone",
        "inputs": [f"orders_{size}.xlsx"],
        "table": "workbook read (process)",
        "whole_process": True,
        "loomtide": inspect(path),
        "references": [
            inspect_json(path),
            {"label": "pandas.read_excel", "peer": "pandas", "setup": "import pandas as pd",
             "code": f"pd.read_excel('{path}', engine='openpyxl')", "once": True},
            {"label": "openpyxl read-only rows", "setup": "import openpyxl",
             "code": f"wb = openpyxl.load_workbook('{path}', read_only=True)\n"
                     "for _ in wb.worksheets[0].iter_rows(values_only=True): pass", "once": True},
            {"label": "ExcelJS streaming reader", "peer": "ExcelJS",
             "command": ["node", "{bench}/peers/exceljs_orders.js", "read", path]},
            {"label": "unzip -p sheet (floor)", "command": ["unzip", "-p", path, SHEET_XML]},
            {"label": "python zlib sheet (floor)", "setup": "import zipfile",
             "code": f"z = zipfile.ZipFile('{path}')\nf = z.open('{SHEET_XML}')\nwhile f.read(1 << 20): pass"},
        ],
    }


CASES = [csv_case("100k"), csv_case("1m"), xlsx_case("100k"), xlsx_case("1m")]
