/*
 * Shared plumbing for the command-line commands: it splits words into positional values, single
 * options, repeated options and flags, writes a table as JSON to stdout or saves it to a file,
 * turns exceptions into exit statuses, and keeps a registry of named commands. Every byte goes out
 * through write_out, which throws OutputError on a short write. run_guarded maps that error and
 * the others to status 1 or 2. finish_output then flushes stdout, so a write failure that only
 * shows at the flush still ends with status 1.
 */
#include "cli/cli_common.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/cell_ops.h"
#include "core/errors.h"
#include "file_io/export.h"

namespace loomtide::cli {

namespace {

// The C library's text for the error number is added after a colon only when one was set, so an
// unknown cause gives the bare sentence.
std::string could_not_write(int error) {
    std::string message = "Loomtide could not write its output";
    if (error != 0) {
        message += ": ";
        message += std::strerror(error);
    }
    return message + ".";
}

}  // namespace

void write_out(std::FILE* out, std::string_view bytes) {
    // errno is cleared first so that a short write which sets no error number gives the plain
    // message.
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) {
        throw OutputError(could_not_write(errno));
    }
}

int finish_output(int status) {
    errno = 0;
    // errno is captured right after fflush, before any other call can change it.
    const bool flushed = std::fflush(stdout) == 0;
    const int error = errno;
    // A command that failed has told why already, a failed write of its own included.
    if (status != 0 || (flushed && !std::ferror(stdout))) {
        return status;
    }
    std::fprintf(stderr, "%s\n", could_not_write(error).c_str());
    return 1;
}

std::optional<std::string> CommandLine::option(const std::string& name) const {
    const auto found = options.find(name);
    if (found == options.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::vector<std::string> CommandLine::values(const std::string& name) const {
    const auto found = repeated.find(name);
    return found == repeated.end() ? std::vector<std::string>() : found->second;
}

CommandLine parse_command_line(const std::vector<std::string>& words, const std::set<std::string>& value_options,
                               const std::set<std::string>& flag_options,
                               const std::set<std::string>& repeated_options) {
    CommandLine line;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // A word not starting with "--" is positional. The word after a value option is taken as
        // its value even if it starts with "--". A name in both value_options and repeated_options
        // counts as repeated, a later single option overwrites an earlier one, and a repeated flag
        // is stored once.
        if (word.rfind("--", 0) != 0) {
            line.positional.push_back(word);
        } else if (value_options.count(word) || repeated_options.count(word)) {
            if (i + 1 >= words.size()) {
                throw UsageError(word + " needs a value");
            }
            if (repeated_options.count(word)) {
                line.repeated[word].push_back(words[++i]);
            } else {
                line.options[word] = words[++i];
            }
        } else if (flag_options.count(word)) {
            line.flags.insert(word);
        } else {
            throw UsageError("unknown option " + word);
        }
    }
    return line;
}

void append_json_string(std::string& out, std::string_view text) {
    static const char* hex = "0123456789abcdef";
    out += '"';
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += hex[c >> 4];
                    out += hex[c & 0xF];
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
}

// The shape is {"columns": [{"name", "kind"}...], "rows": [[null or ["kind", "text"], ...]]}. The
// buffer is written whenever it passes 1 MiB after a row, so memory stays near 1 MiB plus one row.
void write_table_json(std::FILE* out, const Table& table) {
    std::string buffer;
    buffer.reserve(1 << 20);
    const auto flush = [&] {
        write_out(out, buffer);
        buffer.clear();
    };
    buffer += "{\"columns\": [";
    for (std::size_t c = 0; c < table.column_count(); ++c) {
        buffer += c ? ", {\"name\": " : "{\"name\": ";
        append_json_string(buffer, table.name(c));
        buffer += ", \"kind\": \"";
        buffer += column_kind_name(table.column(c)->kind());
        buffer += "\"}";
    }
    buffer += "], \"rows\": [";
    std::string text;
    for (std::size_t row = 0; row < table.row_count(); ++row) {
        buffer += row ? ", [" : "[";
        for (std::size_t c = 0; c < table.column_count(); ++c) {
            if (c) {
                buffer += ", ";
            }
            const CellRef cell = table.cell(row, c);
            if (cell.is_missing()) {
                buffer += "null";
                continue;
            }
            buffer += "[\"";
            buffer += cell_kind_name(cell.kind());
            buffer += "\", ";
            text.clear();
            append_text_form(text, cell);
            append_json_string(buffer, text);
            buffer += ']';
        }
        buffer += ']';
        if (buffer.size() > (1 << 20)) {
            flush();
        }
    }
    buffer += "]}\n";
    flush();
}

int emit_table(const Table& table, const CommandLine& line, const std::optional<std::filesystem::path>& source,
               const std::optional<SheetChart>& chart) {
    // With --output the table is saved, replacing an existing file only under --overwrite, and
    // just the protected-cell count goes to stderr.
    if (const auto output = line.option("--output")) {
        const std::int64_t protected_cells = save_table(table, *output, source, line.flag("--overwrite"), chart);
        std::fprintf(stderr, "Protected cells: %lld\n", static_cast<long long>(protected_cells));
        return 0;
    }
    write_table_json(stdout, table);
    return 0;
}

void print_statistics(const std::vector<std::string>& lines) {
    for (const auto& line : lines) {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

// Usage errors give 2 and known errors print their message and give 1. Any other std::exception
// gets a generic sentence that hides its details.
int run_guarded(const std::function<int()>& body) {
    try {
        return body();
    } catch (const UsageError& error) {
        std::fprintf(stderr, "usage error: %s\n", error.what());
        return 2;
    } catch (const LoomtideError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    } catch (const OutputError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    } catch (const std::exception&) {
        std::fprintf(stderr, "Loomtide could not complete this command.\n");
        return 1;
    }
}

namespace {
// A function-local static exists before its first use, whatever order the static initialisers run
// in.
std::map<std::string, Command>& registry() {
    static std::map<std::string, Command> all;
    return all;
}
}  // namespace

// Registering a name again replaces the earlier command.
bool register_command(const std::string& name, Command command) {
    registry()[name] = std::move(command);
    return true;
}

const std::map<std::string, Command>& commands() {
    return registry();
}

}  // namespace loomtide::cli
