#!/usr/bin/python3
"""Writes a workbook with openpyxl, or reads one, and prints what openpyxl reads back from it, in
the form of `loomtide-cli inspect` rows: null for a missing cell, else [kind, text form].

usage: openpyxl_inspect_reference.py OUT.xlsx          write a workbook, then print its reading
       openpyxl_inspect_reference.py --read IN.xlsx    print the reading of an existing workbook
"""
import datetime
import json
import sys

import openpyxl

MISSING_MARKERS = {"", "#N/A", "#N/A N/A", "#NA", "-1.#IND", "-1.#QNAN", "-NaN", "-nan", "1.#IND",
                   "1.#QNAN", "<NA>", "N/A", "NA", "NULL", "NaN", "None", "n/a", "nan", "null"}


def write(path):
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "Orders"
    sheet.append(["Order", "Customer", "Date", "Paid", "Amount", "Note", "Double"])
    customers = ["Ann", "Bob", "Ann", "Chloé", "Bob"]
    for i in range(5):
        sheet.append([1000 + i, customers[i], datetime.datetime(2024, 3, 31, 17, 5, i) + datetime.timedelta(days=i),
                      i % 2 == 0, 12.5 * i + 0.25, "NA" if i == 3 else f"note, {i}\nline two",
                      f"=E{i + 2}*2"])
    sheet.cell(row=3, column=3).number_format = "yyyy-mm-dd"
    book.create_sheet("Second").append(["x"])
    book.save(path)


def cell(value):
    if value is None:
        return None
    if isinstance(value, bool):
        return ["boolean", "True" if value else "False"]
    if isinstance(value, int):
        return ["integer", str(value)]
    if isinstance(value, float):
        if value.is_integer() and abs(value) < 2 ** 63:
            return ["integer", str(int(value))]
        return ["real", repr(value)]
    if isinstance(value, datetime.datetime):
        return ["datetime", value.strftime("%Y-%m-%d %H:%M:%S")]
    return None if value in MISSING_MARKERS else ["text", value]


def main():
    if sys.argv[1] == "--read":
        path = sys.argv[2]
    else:
        path = sys.argv[1]
        write(path)
    book = openpyxl.load_workbook(path, read_only=True, data_only=True)
    rows = list(book["Orders"].iter_rows(values_only=True))
    print(json.dumps({"names": [str(v) for v in rows[0]], "rows": [[cell(v) for v in row] for row in rows[1:]]}))


main()
