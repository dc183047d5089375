"""Writing: loomtide-cli convert against pandas.to_excel (xlsxwriter engine) and pandas.to_csv.

loomtide-cli convert reads the input and saves it through the safe export (formula protection,
temporary file, fsync, rename); with --timing it reports the save alone as its operation time. The
pandas references read the same data in their set-up and time only the write, so "op" compares
writing with writing. The workbook case reads orders_1m.xlsx on our side (date cells) and the CSV
with parsed dates on the pandas side: both then write date cells. Peak memory is the whole process.
"""


def xlsx_case(size):
    return {
        "name": f"write-xlsx-{size}",
        "about": "table to .xlsx: loomtide convert (save timed alone) vs pandas.to_excel(engine='xlsxwriter')",
        "inputs": [f"orders_{size}.xlsx", f"orders_{size}.csv"],
        "loomtide": ["convert", "{data}/orders_%s.xlsx" % size, "--output", "{tmp}/loomtide.xlsx",
                     "--overwrite", "--timing"],
        "references": [
            {"label": "pandas.to_excel xlsxwriter",
             "setup": "import pandas as pd\n"
                      f"df = pd.read_csv('{{data}}/orders_{size}.csv', parse_dates=['OrderDate'])",
             "code": "df.to_excel('{tmp}/pandas.xlsx', engine='xlsxwriter', index=False)",
             "once": size == "1m"},
        ],
    }


def csv_case(size):
    return {
        "name": f"write-csv-{size}",
        "about": "table to CSV: loomtide convert (save timed alone) vs pandas.to_csv",
        "inputs": [f"orders_{size}.csv"],
        "loomtide": ["convert", "{data}/orders_%s.csv" % size, "--output", "{tmp}/loomtide.csv",
                     "--overwrite", "--timing"],
        "references": [
            {"label": "pandas.to_csv",
             "setup": f"import pandas as pd\ndf = pd.read_csv('{{data}}/orders_{size}.csv')",
             "code": "df.to_csv('{tmp}/pandas.csv', index=False)"},
        ],
    }


CASES = [xlsx_case("100k"), csv_case("100k"), xlsx_case("1m"), csv_case("1m")]
