#!/usr/bin/python3
"""Checks that the starter automation's CSV output keeps each kept OrderID and Quantity exactly as
the input wrote them.

    loomtide-cli run bench/cases/starter_automation.json IN.csv --output OUT.csv
    /usr/bin/python3 bench/check_kept_identifiers.py IN.csv OUT.csv

Removing duplicates on OrderID keeps the first row of each, so an output row's source is the first
input row of its OrderID, found by value (an OrderID written back as 1003669.0 still finds 1003669).
Prints the counts and the first differences; exits 1 on any difference.
"""

import csv
import sys

COLUMNS = ("OrderID", "Quantity")


def main(source, output):
    first = {}
    with open(source, newline="", encoding="utf-8-sig") as f:
        for row in csv.DictReader(f):
            if row["OrderID"]:
                first.setdefault(float(row["OrderID"]), row)
    rows = 0
    differences = []
    with open(output, newline="", encoding="utf-8-sig") as f:
        for row in csv.DictReader(f):
            rows += 1
            written = first.get(float(row["OrderID"])) if row["OrderID"] else None
            if written is None:
                differences.append(("OrderID without a source row", row["OrderID"], ""))
                continue
            differences.extend((name, row[name], written[name]) for name in COLUMNS if row[name] != written[name])
    print(f"kept rows {rows:,}, cells compared {len(COLUMNS) * rows:,}, differing cells {len(differences):,}")
    for name, written_out, written_in in differences[:5]:
        print(f"  {name}: output {written_out!r}, input {written_in!r}")
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
