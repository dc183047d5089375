// The workbook reader's peer: ExcelJS's streaming reader, as a Node program would read an export.
//
//   node exceljs_orders.js read FILE.xlsx        the first sheet into columns, timed
//
// Rows arrive one at a time from the streaming reader (shared strings and styles cached, so dates
// come out as dates); every cell value is kept in its column, as a table would hold it. The
// reading reports its own time as "bench-op-seconds: WALL CPU" on stderr and prints the row and
// column counts.
"use strict";

const ExcelJS = require("exceljs");
const { command, input, timed } = require("./peer_common");

async function read(path) {
  const reader = new ExcelJS.stream.xlsx.WorkbookReader(path, {
    sharedStrings: "cache",
    styles: "cache",
    hyperlinks: "ignore",
    worksheets: "emit",
    entries: "emit",
  });
  const columns = [];
  let rows = 0;
  for await (const sheet of reader) {
    for await (const row of sheet) {
      row.eachCell({ includeEmpty: false }, (cell, number) => {
        while (columns.length < number) columns.push([]);
        columns[number - 1][rows] = cell.value;
      });
      rows += 1;
    }
    break; // the first sheet only
  }
  return { rows, columns: columns.length };
}

if (command !== "read") {
  process.stderr.write("usage: read FILE.xlsx\n");
  process.exit(2);
}
timed(() => read(input)).then((shape) => process.stdout.write(`rows: ${shape.rows} columns: ${shape.columns}\n`));
