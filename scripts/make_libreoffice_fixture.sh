#!/usr/bin/env bash
# Remakes tests/fixtures/libreoffice/orders_saved_by_libreoffice.xlsx: the openpyxl workbook of
# scripts/openpyxl_inspect_reference.py (shared strings, dates, booleans, formulas without cached
# values) opened and saved again by LibreOffice Calc, which computes and stores the formula results.
# Needs Debian's libreoffice-calc; the tests only read the committed result.
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 scripts/openpyxl_inspect_reference.py "$work/orders_saved_by_libreoffice.xlsx" > /dev/null
soffice --headless --convert-to xlsx --outdir "$work/out" "$work/orders_saved_by_libreoffice.xlsx"
cp "$work/out/orders_saved_by_libreoffice.xlsx" tests/fixtures/libreoffice/
