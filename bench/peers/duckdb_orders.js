// The starter automation in DuckDB (@duckdb/node-api), a benchmark peer of loomtide-cli:
//
//   node duckdb_orders.js read FILE.csv          read the CSV alone into a table
//   node duckdb_orders.js run FILE.csv           read, then the pipeline timed alone
//   node duckdb_orders.js job FILE.csv OUT.csv   read, pipeline, write the result as CSV
//   node duckdb_orders.js counts FILE.csv        the rows after each row step, to check the pipeline
//
// The same pipeline as the other peers, in SQL: blank text becomes missing and rows with nothing
// left go, the first row of each OrderID stays (row order kept by a row number taken while
// reading), Country is compared trimmed and lower-cased, Total is the numeric reading of
// Quantity times that of UnitPrice, and a stable sort by OrderDate puts missing dates last.
"use strict";

const { DuckDBInstance } = require("@duckdb/node-api");
const { command, input, output, timed, reportCounts } = require("./peer_common");

const quoted = (name) => `"${name.replaceAll('"', '""')}"`;
const literal = (text) => `'${text.replaceAll("'", "''")}'`;

async function columnsOf(connection, table) {
  const reader = await connection.runAndReadAll(`DESCRIBE ${table}`);
  return reader.getRowObjects().map((row) => ({ name: row.column_name, text: row.column_type === "VARCHAR" }));
}

// One view per row step over the table "source" (which carries the row number "_row").
async function definePipeline(connection) {
  const columns = (await columnsOf(connection, "source")).filter((c) => c.name !== "_row");
  const blankless = columns.map((c) =>
    c.text ? `CASE WHEN regexp_full_match(${quoted(c.name)}, '\\s*') THEN NULL ELSE ${quoted(c.name)} END AS ${quoted(c.name)}` : quoted(c.name),
  );
  const anyPresent = columns.map((c) => `${quoted(c.name)} IS NOT NULL`).join(" OR ");
  const names = columns.map((c) => quoted(c.name)).join(", ");
  await connection.run(`CREATE VIEW cleaned AS
    SELECT * FROM (SELECT _row, ${blankless.join(", ")} FROM source) WHERE ${anyPresent}`);
  await connection.run(`CREATE VIEW deduplicated AS
    SELECT * FROM cleaned QUALIFY row_number() OVER (PARTITION BY "OrderID" ORDER BY _row) = 1`);
  await connection.run(`CREATE VIEW filtered AS
    SELECT * FROM deduplicated WHERE lower(trim("Country")) = 'france'`);
  await connection.run(`CREATE VIEW result AS
    SELECT ${names}, TRY_CAST("Quantity" AS DOUBLE) * TRY_CAST("UnitPrice" AS DOUBLE) AS "Total"
    FROM filtered ORDER BY "OrderDate" NULLS LAST, _row`);
}

async function main() {
  const instance = await DuckDBInstance.create(":memory:");
  const connection = await instance.connect();
  await connection.run(
    `CREATE TABLE source AS SELECT row_number() OVER () AS _row, * FROM read_csv(${literal(input)})`,
  );
  if (command === "read") {
    return;
  }
  await definePipeline(connection);
  switch (command) {
    case "run":
      await timed(() => connection.run("CREATE TABLE done AS SELECT * FROM result"));
      break;
    case "job":
      await connection.run(`COPY (SELECT * FROM result) TO ${literal(output)} (HEADER, DELIMITER ',')`);
      break;
    case "counts": {
      const counts = [];
      for (const view of ["source", "cleaned", "deduplicated", "filtered"]) {
        const reader = await connection.runAndReadAll(`SELECT count(*) FROM ${view}`);
        counts.push(Number(reader.getRows()[0][0]));
      }
      reportCounts(counts);
      break;
    }
  }
}

main().catch((error) => {
  process.stderr.write(`${error.message}\n`);
  process.exit(1);
});
