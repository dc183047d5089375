#!/usr/bin/python3
"""Deterministic generator of a realistic orders export, as CSV or .xlsx.

The same seed and row count always give the same table, in both formats. The table has what real
exports have: order ids that sometimes repeat, ISO dates, customer names with stray blanks, countries
in mixed case, quantities with gaps, optional discounts, free-text notes with commas, quotes and line
breaks, and about 1% completely empty rows. The "next-week" variant is the same export a week later:
some rows removed, some changed, some added.

    generate_orders.py --rows 1000000 --format csv --out bench/data/orders_1m.csv [--variant next-week]
    generate_orders.py make-all        # the standard set into bench/data/, skipping files that exist
"""

import argparse
import csv
import datetime
import os
import random
import sys

BENCH_DIR = os.path.dirname(os.path.abspath(__file__))
# BENCH_DATA lets several checkouts share one generated set.
DATA_DIR = os.environ.get("BENCH_DATA") or os.path.join(BENCH_DIR, "data")

COLUMNS = ["OrderID", "OrderDate", "CustomerName", "Country", "Product", "Quantity", "UnitPrice",
           "Discount", "Notes", "Email"]

FIRST = ["Marie", "Jean", "Sophie", "Pierre", "Anna", "Lukas", "Lena", "Jonas", "Lucia", "Pablo",
         "Carmen", "Diego", "Giulia", "Marco", "Emma", "Noah", "Olivia", "Liam", "Chloe", "Hugo",
         "Ines", "Tomas", "Eva", "Karl", "Sara", "Matteo", "Julia", "Felix", "Alice", "Oscar"]
LAST = ["Dubois", "Martin", "Bernard", "Moreau", "Muller", "Schmidt", "Schneider", "Fischer", "Garcia",
        "Lopez", "Martinez", "Rossi", "Russo", "Bianchi", "Smith", "Jones", "Brown", "Taylor", "Leroy",
        "Weber", "Wagner", "Becker", "Sanchez", "Romero", "Ricci", "Costa", "Walker", "Wright", "Petit",
        "Roux"]
DOMAINS = ["example.com", "mail.example", "shop.test", "corp.example.org"]
# (name, weight): France leads so that filtering on it keeps a real share of the rows.
COUNTRIES = [("France", 30), ("Germany", 22), ("Spain", 14), ("Italy", 12), ("Belgium", 6),
             ("Netherlands", 6), ("Portugal", 4), ("Austria", 3), ("Ireland", 2), ("Luxembourg", 1)]
PRODUCTS = [("Wireless Mouse", 24.99), ("USB-C Cable", 9.5), ("Laptop Stand", 39.0),
            ("Desk Lamp", 29.9), ("Notebook A5", 3.2), ("Ballpoint Pens (10)", 4.75),
            ("Office Chair", 189.0), ("Monitor 27in", 249.0), ("Keyboard", 49.99), ("Headset", 59.0),
            ("Webcam HD", 44.5), ("Paper A4 (500)", 6.9), ("Stapler", 8.4), ("Whiteboard", 74.0),
            ("Coffee Beans 1kg", 18.6), ("Water Bottle", 12.0), ("Backpack", 54.95),
            ("Phone Charger", 19.99), ("HDMI Cable 2m", 11.25), ("Sticky Notes", 2.99)]
NOTES = ["Leave at the front desk", "Deliver to back door, ring twice", 'Customer says "urgent"',
         "Gift wrap please\nNo invoice in the box", "Call before delivery, ask for the warehouse",
         'Replace item from order "{ref}", damaged', "Invoice to head office\nAttn: accounts, 2nd floor",
         "Partial delivery OK", "PO {ref}, net 30", 'Size "L", colour: blue, no logo']

CUSTOMERS = 40_000
EMPTY_ROW_SHARE = 0.01
REPEAT_ID_SHARE = 0.005
START = datetime.date(2023, 1, 2)
EXCEL_EPOCH = datetime.date(1899, 12, 30)


def make_customers(rng):
    people = []
    for n in range(CUSTOMERS):
        first, last = rng.choice(FIRST), rng.choice(LAST)
        email = f"{first}.{last}{n % 997}@{rng.choice(DOMAINS)}".lower()
        people.append((f"{first} {last}", email))
    return people


def messy_name(rng, name):
    roll = rng.random()
    if roll < 0.02:
        return " " + name
    if roll < 0.04:
        return name + " "
    if roll < 0.05:
        return name.replace(" ", "  ")
    return name


def messy_country(rng, country):
    roll = rng.random()
    if roll < 0.10:
        return country.lower()
    if roll < 0.13:
        return country.upper()
    return country


def order_rows(rows, seed):
    """Yields `rows` rows: a tuple of cells (None for an empty cell) per row."""
    rng = random.Random(seed)
    customers = make_customers(rng)
    country_names = [c for c, _ in COUNTRIES]
    country_weights = [w for _, w in COUNTRIES]
    next_id = 1_000_001
    previous = None
    for i in range(rows):
        if rng.random() < EMPTY_ROW_SHARE:
            yield (None,) * len(COLUMNS)
            continue
        if previous is not None and rng.random() < REPEAT_ID_SHARE:
            order_id = previous[0]  # a second line of the same order, or the same line sent twice
        else:
            order_id = next_id
            next_id += 1
        # Roughly in date order over three years, with a few days of jitter so a sort has work to do.
        date = START + datetime.timedelta(days=(i * 1095) // rows + rng.randrange(-3, 4))
        name, email = rng.choice(customers)
        country = messy_country(rng, rng.choices(country_names, country_weights)[0])
        product, base_price = rng.choice(PRODUCTS)
        quantity = None if rng.random() < 0.03 else rng.randint(1, 20)
        price = round(base_price * rng.choice((1.0, 1.0, 1.0, 0.95, 1.05)), 2)
        discount = rng.choice((0.05, 0.1, 0.15, 0.2, 0.25)) if rng.random() < 0.3 else None
        notes = rng.choice(NOTES).replace("{ref}", str(rng.randrange(10_000, 99_999))) \
            if rng.random() < 0.33 else None
        previous = (order_id, date, messy_name(rng, name), country, product, quantity, price,
                    discount, notes, email)
        yield previous


def next_week_rows(rows, seed):
    """The same export a week later: about 2% of rows removed, 2% changed, 1% added."""
    rng = random.Random(seed + 7)
    last_id = 0
    extra = rows // 100
    kept = 0
    for row in order_rows(rows, seed):
        roll = rng.random()
        if roll < 0.02:
            continue
        if roll < 0.04 and row[0] is not None:
            row = list(row)
            field = rng.choice((5, 6, 8))
            if field == 5:
                row[5] = rng.randint(1, 30)
            elif field == 6:
                row[6] = round((row[6] or 1.0) * 1.1, 2)
            else:
                row[8] = "Changed after call, see ticket " + str(rng.randrange(1000, 9999))
            row = tuple(row)
        if row[0] is not None:
            last_id = max(last_id, row[0])
        kept += 1
        yield row
    extra = min(extra, max(0, rows - kept))  # never more rows than the original export
    last_date = START + datetime.timedelta(days=1095 + 7)
    fresh = order_rows(extra, seed + 13)
    for n, row in enumerate(fresh):
        if row[0] is None:
            yield row
            continue
        yield (last_id + 1 + n, last_date - datetime.timedelta(days=rng.randrange(7))) + row[2:]


def csv_cell(value):
    if value is None:
        return ""
    if isinstance(value, datetime.date):
        return value.isoformat()
    return value


def write_csv(rows, path):
    with open(path, "w", encoding="utf-8", newline="") as out:
        writer = csv.writer(out)  # CRLF line ends and minimal quoting, as spreadsheet programs write
        writer.writerow(COLUMNS)
        for row in rows:
            writer.writerow([csv_cell(v) for v in row])


def write_xlsx(rows, path):
    import xlsxwriter  # only the .xlsx output needs it

    book = xlsxwriter.Workbook(path, {"constant_memory": True})
    sheet = book.add_worksheet("Orders")
    date_format = book.add_format({"num_format": "yyyy-mm-dd"})
    sheet.write_row(0, 0, COLUMNS)
    for r, row in enumerate(rows, start=1):
        # Typed calls: one per cell, no type sniffing, empty cells not written at all.
        for c, value in enumerate(row):
            if value is None:
                continue
            if isinstance(value, str):
                sheet.write_string(r, c, value)
            elif isinstance(value, datetime.date):
                sheet.write_number(r, c, (value - EXCEL_EPOCH).days, date_format)
            else:
                sheet.write_number(r, c, value)
    book.close()


def generate(rows, fmt, out, variant, seed):
    table = next_week_rows(rows, seed) if variant == "next-week" else order_rows(rows, seed)
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    partial = out + ".partial"  # a stopped run never leaves a file that looks finished
    (write_csv if fmt == "csv" else write_xlsx)(table, partial)
    os.replace(partial, out)


STANDARD_SET = [  # (file name, rows, format, variant)
    ("orders_100k.csv", 100_000, "csv", "base"),
    ("orders_100k.xlsx", 100_000, "xlsx", "base"),
    ("orders_1m.csv", 1_000_000, "csv", "base"),
    ("orders_1m.xlsx", 1_000_000, "xlsx", "base"),
    ("orders_100k_next_week.csv", 100_000, "csv", "next-week"),
    ("orders_1m_next_week.csv", 1_000_000, "csv", "next-week"),
    ("orders_1m_next_week.xlsx", 1_000_000, "xlsx", "next-week"),
]


def make_all(seed):
    for name, rows, fmt, variant in STANDARD_SET:
        path = os.path.join(DATA_DIR, name)
        if os.path.exists(path):
            print(f"{name}: exists, skipped")
            continue
        print(f"{name}: writing {rows:,} rows ...", flush=True)
        generate(rows, fmt, path, variant, seed)
        print(f"{name}: {os.path.getsize(path):,} bytes", flush=True)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("mode", nargs="?", choices=["make-all"], help="write the standard set")
    parser.add_argument("--rows", type=int, default=100_000)
    parser.add_argument("--format", choices=["csv", "xlsx"])
    parser.add_argument("--out")
    parser.add_argument("--variant", choices=["base", "next-week"], default="base")
    parser.add_argument("--seed", type=int, default=20240101)
    args = parser.parse_args(argv)
    if args.mode == "make-all":
        make_all(args.seed)
        return 0
    if not args.out:
        parser.error("--out is required (or use make-all)")
    fmt = args.format or ("xlsx" if args.out.endswith(".xlsx") else "csv")
    generate(args.rows, fmt, args.out, args.variant, args.seed)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
