// The starter automation in Polars (nodejs-polars), a benchmark peer of loomtide-cli:
//
//   node polars_orders.js read FILE.csv          read the CSV alone
//   node polars_orders.js run FILE.csv           read, then the pipeline timed alone
//   node polars_orders.js job FILE.csv OUT.csv   read, pipeline, write the result as CSV
//   node polars_orders.js counts FILE.csv        the rows after each row step, to check the pipeline
//
// The pipeline does what the steps do: blank text becomes missing and rows with nothing left go,
// the first row of each OrderID stays, Country is compared trimmed and case-folded, Total is the
// numeric reading of Quantity times that of UnitPrice, and a stable sort by OrderDate puts missing
// dates last. "run" reports its own time as "bench-op-seconds: WALL CPU" on stderr.
"use strict";

const pl = require("nodejs-polars");
const { command, input, output, timed, reportCounts } = require("./peer_common");

function removeEmptyRows(df) {
  const texts = df.columns.filter((name) => df.getColumn(name).dtype.equals(pl.String));
  const blankless = df.withColumns(
    ...texts.map((name) =>
      pl.when(pl.col(name).str.stripChars().eq(pl.lit(""))).then(pl.lit(null)).otherwise(pl.col(name)).alias(name),
    ),
  );
  const anyPresent = df.columns.map((name) => pl.col(name).isNotNull()).reduce((a, b) => a.or(b));
  return blankless.filter(anyPresent);
}

function pipeline(df, counts) {
  df = removeEmptyRows(df);
  counts?.push(df.height);
  df = df.unique({ subset: ["OrderID"], keep: "first", maintainOrder: true });
  counts?.push(df.height);
  df = df.filter(pl.col("Country").str.stripChars().str.toLowerCase().eq(pl.lit("france")));
  counts?.push(df.height);
  const number = (name) => pl.col(name).cast(pl.Float64, false);
  df = df.withColumns(number("Quantity").mul(number("UnitPrice")).alias("Total"));
  return df.sort({ by: "OrderDate", nullsLast: true, maintainOrder: true });
}

const read = () => pl.readCSV(input);

switch (command) {
  case "read":
    process.stdout.write(`${read().height}\n`);
    break;
  case "run": {
    const df = read();
    process.stdout.write(`${timed(() => pipeline(df)).height}\n`);
    break;
  }
  case "job":
    pipeline(read()).writeCSV(output);
    break;
  case "counts": {
    const df = read();
    const counts = [df.height];
    pipeline(df, counts);
    reportCounts(counts);
    break;
  }
}
