#!/usr/bin/python3
"""Checks that a workbook loomtide wrote opens in LibreOffice and in openpyxl with the same values.

    /usr/bin/python3 bench/check_written_workbook.py OUT.xlsx [--sheet-csv LIBREOFFICE.csv]

Without --sheet-csv it runs `soffice --headless --convert-to csv` itself (LibreOffice Calc must be
installed). Every cell openpyxl reads is compared with LibreOffice's text of it: numbers by value,
date cells (which must come back as datetime objects) by their yyyy-mm-dd hh:mm:ss text (or
yyyy-mm-dd at midnight, as a column of dates alone shows them), the rest
as text. Prints the counts and the first differences; exits 1 on any difference.
"""

import argparse
import csv
import datetime
import os
import subprocess
import sys
import tempfile

import openpyxl


def libreoffice_csv(workbook, folder):
    subprocess.run(["soffice", "--headless", "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76",
                    "--outdir", folder, workbook], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return os.path.join(folder, os.path.splitext(os.path.basename(workbook))[0] + ".csv")


def same(value, text):
    if value is None:
        return text == ""
    if isinstance(value, bool):
        return text.upper() == str(value).upper()
    if isinstance(value, datetime.datetime):
        # A column whose dates all fall at midnight shows them as the date alone.
        shown = [value.strftime("%Y-%m-%d %H:%M:%S")]
        if value.time() == datetime.time(0):
            shown.append(value.strftime("%Y-%m-%d"))
        return text in shown
    if isinstance(value, (int, float)):
        try:
            return abs(float(text) - value) <= 1e-9 * max(1.0, abs(value))
        except ValueError:
            return False
    return str(value).replace("\r\n", "\n").replace("\r", "\n") == text.replace("\r\n", "\n")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("workbook")
    parser.add_argument("--sheet-csv")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as folder:
        csv_path = args.sheet_csv or libreoffice_csv(args.workbook, folder)
        with open(csv_path, newline="", encoding="utf-8") as handle:
            lo_rows = list(csv.reader(handle))
    book = openpyxl.load_workbook(args.workbook, read_only=True)
    cells = dates = differences = 0
    rows = 0
    for row_index, row in enumerate(book.worksheets[0].iter_rows(values_only=True)):
        rows += 1
        lo_row = lo_rows[row_index] if row_index < len(lo_rows) else []
        for column_index, value in enumerate(row):
            text = lo_row[column_index] if column_index < len(lo_row) else ""
            cells += 1
            dates += isinstance(value, datetime.datetime)
            if not same(value, text):
                differences += 1
                if differences <= 10:
                    print(f"row {row_index + 1} column {column_index + 1}: openpyxl {value!r}, LibreOffice {text!r}")
    print(f"rows {rows} (LibreOffice {len(lo_rows)}), cells {cells}, date cells {dates}, differences {differences}")
    sys.exit(1 if differences or rows != len(lo_rows) else 0)


if __name__ == "__main__":
    main()
