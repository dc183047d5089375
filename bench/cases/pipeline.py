"""The starter automation over the orders export: loomtide-cli against pandas, Polars and DuckDB.

starter-automation-*: the run alone after reading. loomtide-cli reports the run on its own
("run --time-run" prints "bench-op-seconds"); the pandas reference reads the CSV in its setup, the
Node peers read first and time the pipeline alone.
job-csv-*: the whole weekly job as whole processes: read the CSV, run the automation, write the
result as CSV. Before timing, the harness checks that every runner keeps the same rows after each
row step. job-xlsx-to-xlsx-*, job-csv-to-xlsx-*: the same job writing the result as a workbook,
loomtide alone.
"""

from peer_runs import AUTOMATION, node_peer, pandas_job, pandas_run, same_rows_check


def pipeline_case(size):
    path = "{data}/orders_%s.csv" % size
    return {
        "name": f"starter-automation-{size}",
        "about": "the starter automation (remove empty rows, remove duplicates on OrderID, filter Country "
                 "equals France, Total = Quantity * UnitPrice, sort by OrderDate) after reading: "
                 "loomtide run vs the same pipeline in pandas, Polars and DuckDB",
        "inputs": [f"orders_{size}.csv"],
        "table": "the run alone, after reading",
        "loomtide": ["run", AUTOMATION, path, "--time-run"],
        "references": [pandas_run(path), node_peer("Polars", "run", path), node_peer("DuckDB", "run", path)],
    }


def job_case(size):
    path = "{data}/orders_%s.csv" % size
    return {
        "name": f"job-csv-{size}",
        "about": "read + starter automation + write CSV, whole processes: loomtide run --output vs pandas, "
                 "Polars and DuckDB doing the same",
        "inputs": [f"orders_{size}.csv"],
        "table": "read + run + write CSV",
        "whole_process": True,
        "check": same_rows_check(path),
        "loomtide": ["run", AUTOMATION, path, "--output", "{tmp}/loomtide.csv", "--overwrite"],
        "references": [pandas_job(path, "{tmp}/pandas.csv"),
                       node_peer("Polars", "job", path, "{tmp}/polars.csv"),
                       node_peer("DuckDB", "job", path, "{tmp}/duckdb.csv")],
    }


def workbook_job_case(size, source):
    path = "{data}/orders_%s.%s" % (size, source)
    return {
        "name": f"job-{source}-to-xlsx-{size}",
        "about": f"read the {source.upper()} + starter automation + write .xlsx, whole processes: loomtide run "
                 "--output result.xlsx (against job-csv for writing CSV)",
        "inputs": [f"orders_{size}.{source}"],
        "whole_process": True,
        "loomtide": ["run", AUTOMATION, path, "--output", "{tmp}/loomtide.xlsx", "--overwrite"],
        "references": [],
    }


CASES = [pipeline_case("100k"), pipeline_case("1m"), job_case("100k"), job_case("1m"),
         workbook_job_case("1m", "xlsx"), workbook_job_case("1m", "csv")]
