#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/table.h"
#include "file_io/xlsx_chart.h"

// Shared plumbing of loomtide-cli: argument parsing, the table JSON, exit codes.
namespace loomtide::cli {

/// Bad usage of the command line: exit status 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Standard output could not be written (a full disk, a closed pipe): exit status 1.
class OutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Writes all of `bytes` to `out`; a failed write raises OutputError.
void write_out(std::FILE* out, std::string_view bytes);

/// Flushes standard output once a command is done. A failed flush, or an earlier write that
/// failed unnoticed, turns a success into exit status 1 with a message on stderr.
int finish_output(int status);

struct CommandLine {
    std::vector<std::string> positional;
    std::map<std::string, std::string> options;                // "--sheet" -> "Sheet1"
    std::set<std::string> flags;                               // "--overwrite"
    std::map<std::string, std::vector<std::string>> repeated;  // "--map" -> {"Country=Land", ...}

    std::optional<std::string> option(const std::string& name) const;
    /// Every value of an option that may be given several times, in command-line order.
    std::vector<std::string> values(const std::string& name) const;
    bool flag(const std::string& name) const { return flags.count(name) != 0; }
};

/// Parses the words after the command name. Options in `value_options` take the next word;
/// those in `flag_options` take none; those in `repeated_options` take the next word each time
/// they are given; anything else starting with "--" is a UsageError.
CommandLine parse_command_line(const std::vector<std::string>& words, const std::set<std::string>& value_options,
                               const std::set<std::string>& flag_options,
                               const std::set<std::string>& repeated_options = {});

/// Writes {"columns": [{"name": ..., "kind": ...}], "rows": [[cell, ...], ...]} where a missing
/// cell is null and any other cell is [its own kind, its text form]. Streams; builds no DOM.
void write_table_json(std::FILE* out, const Table& table);

/// Appends a JSON string literal (quotes and escapes included).
void append_json_string(std::string& out, std::string_view text);

/// The options every command that produces a table accepts: "--output PATH" and "--overwrite".
inline const std::set<std::string> OUTPUT_VALUE_OPTIONS = {"--output"};
inline const std::set<std::string> OUTPUT_FLAG_OPTIONS = {"--overwrite"};

/// Prints the table as JSON on stdout, or, with "--output PATH", saves it there (never over
/// `source`; an existing target only with "--overwrite") and prints the protected-cell count
/// on stderr; a `chart` goes beside the table of a workbook. Returns the exit status.
int emit_table(const Table& table, const CommandLine& line, const std::optional<std::filesystem::path>& source,
               const std::optional<SheetChart>& chart = std::nullopt);

/// Prints statistics lines to stderr, one per line.
void print_statistics(const std::vector<std::string>& lines);

/// Runs a command body: a LoomtideError or OutputError prints its message alone on stderr and
/// gives 1, a UsageError prints usage and gives 2, anything else a generic message and 1.
int run_guarded(const std::function<int()>& body);

/// A command: its usage line and its body, given the words after its name.
struct Command {
    std::string usage;
    std::function<int(const std::vector<std::string>&)> run;
};

/// Commands register themselves at start-up from their own files.
bool register_command(const std::string& name, Command command);
const std::map<std::string, Command>& commands();

}  // namespace loomtide::cli
