// What the peers' scripts share: the command line, the operation's own timing and the row counts.
"use strict";

const COMMANDS = { read: 1, run: 1, job: 2, counts: 1 };

const [command, input, output] = process.argv.slice(2);
if (!(command in COMMANDS) || process.argv.length !== 3 + COMMANDS[command]) {
  process.stderr.write("usage: read FILE.csv | run FILE.csv | job FILE.csv OUT.csv | counts FILE.csv\n");
  process.exit(2);
}

function cpuSeconds() {
  const usage = process.cpuUsage();
  return (usage.user + usage.system) / 1e6;
}

/** Runs work once and reports its wall and CPU seconds as the benchmark harness reads them. */
function timed(work) {
  const wall = process.hrtime.bigint();
  const cpu = cpuSeconds();
  const result = work();
  const finish = (value) => {
    const seconds = Number(process.hrtime.bigint() - wall) / 1e9;
    process.stderr.write(`bench-op-seconds: ${seconds.toFixed(6)} ${(cpuSeconds() - cpu).toFixed(6)}\n`);
    return value;
  };
  return result instanceof Promise ? result.then(finish) : finish(result);
}

/** Rows read, then after removing empty rows, duplicates and the filter, one line for the harness. */
function reportCounts(counts) {
  process.stdout.write(`rows: ${counts.join(" ")}\n`);
}

module.exports = { command, input, output, timed, reportCounts };
