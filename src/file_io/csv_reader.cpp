#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/limits.h"
#include "file_io/cell_budget.h"
#include "file_io/column_team.h"
#include "file_io/csv_decoding.h"
#include "file_io/csv_parser.h"
#include "file_io/csv_typing.h"
#include "file_io/header_names.h"
#include "file_io/read_failure.h"
#include "file_io/reading.h"

namespace loomtide {

namespace {

constexpr std::size_t ROWS_BEFORE_ESTIMATE = 4'096;

// A data row with more fields than the header. Like any parse error it fails the encoding
// tried; unlike the others it can be named to the user, by the line where the row starts.
class LongRow : public ReadFailure {
public:
    LongRow(std::uint64_t line, std::size_t values, std::size_t header)
        : ReadFailure("a row has more fields than the header"), line(line), values(values), header(header) {}
    std::uint64_t line;
    std::size_t values;
    std::size_t header;
};

// The 1-based line of the decoded text on which `offset` lies: line ends (LF, CRLF or a lone
// CR) before it are counted, those inside quoted fields included, as an editor shows them.
// Only a refused file is read again for this.
std::uint64_t line_at(const std::filesystem::path& path, CsvEncoding encoding, std::uint64_t offset) {
    DecodedFile source(path, encoding);
    std::string block(1 << 16, '\0');
    std::uint64_t line = 1;
    std::uint64_t at = 0;
    char previous = '\0';
    while (at < offset) {
        const std::size_t got = source.read(block.data(), block.size());
        if (got == 0) {
            break;
        }
        const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(got, offset - at));
        for (std::size_t i = 0; i < count; ++i) {
            const char ch = block[i];
            line += ch == '\r' || (ch == '\n' && previous != '\r') ? 1 : 0;
            previous = ch;
        }
        at += got;
    }
    return line;
}

std::string read_sample(const std::filesystem::path& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        throw ReadFailure("the file cannot be opened");
    }
    std::string sample(CSV_SAMPLE_BYTES + 1, '\0');
    const std::size_t got = std::fread(sample.data(), 1, sample.size(), file);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        throw ReadFailure("the file cannot be read");
    }
    sample.resize(got);
    return sample;
}

// The whole file in one encoding with one delimiter: the header and at most MAX_ROWS + 1
// data rows, so that an overlong file is refused by the limits test instead of being cut.
Table read_csv_as(const std::filesystem::path& path, CsvEncoding encoding, char delimiter) {
    DecodedFile source(path, encoding);
    CsvRecordReader records(source, delimiter);
    std::vector<std::string_view> fields;
    if (!records.next(fields)) {
        return Table();  // only blank lines: no header row, whatever the encoding
    }
    std::vector<Cell> header;
    header.reserve(fields.size());
    for (std::string_view field : fields) {
        header.push_back(field.empty() ? Cell() : Cell::text(std::string(field)));
    }
    const std::size_t columns = header.size();
    std::vector<CsvColumnTyper> typers(columns);
    std::size_t rows = 0;
    const std::uint64_t header_bytes = records.consumed();
    std::error_code size_error;
    const std::uint64_t file_bytes = std::filesystem::file_size(path, size_error);
    bool reserved = false;
    // Two batches in turn: while the team types one batch's columns, this thread reads the next
    // (the reader keeps the typed batch's fields in place until then), and joins the typing after.
    CsvRecordReader::Batch batches[2];
    std::size_t current = 0;
    bool more = records.next_batch(batches[current]);
    ColumnTeam team;
    while (more && rows <= MAX_ROWS) {
        const CsvRecordReader::Batch& batch = batches[current];
        const std::size_t taken = std::min(batch.size(), MAX_ROWS + 1 - rows);
        // Short rows are completed with missing cells: weigh them against the bytes behind them.
        check_cells_for_bytes(static_cast<std::uint64_t>(rows + taken) * columns, records.consumed());
        for (std::size_t record = 0; record < taken; ++record) {
            const std::size_t values = batch.starts[record + 1] - batch.starts[record];
            if (values > columns) {
                const std::uint64_t start = records.offset_of(batch.fields[batch.starts[record]]);
                throw LongRow(line_at(path, encoding, start), values, columns);
            }
        }
        if (!reserved && rows + taken >= ROWS_BEFORE_ESTIMATE && !size_error) {
            // From the first rows, the rows to come: columns then grow once instead of doubling.
            reserved = true;
            const double bytes_per_row =
                static_cast<double>(records.consumed() - header_bytes) / static_cast<double>(rows + batch.size());
            const double expected = static_cast<double>(file_bytes) / std::max(bytes_per_row, 1.0) * 1.1 + 64;
            // No more than the whole file could hold, however short its first rows.
            const double most =
                std::min(static_cast<double>(MAX_ROWS + 1),
                         static_cast<double>(cells_for_bytes(file_bytes) / std::max<std::size_t>(columns, 1)));
            const auto rows_expected = static_cast<std::size_t>(std::min(expected, most));
            for (auto& typer : typers) {
                typer.reserve(rows_expected);
            }
        }
        // Columns are typed independently, so two threads share them.
        const std::function<void(std::size_t)> type_column = [&](std::size_t column) {
            CsvColumnTyper& typer = typers[column];
            for (std::size_t record = 0; record < taken; ++record) {
                const std::size_t field = batch.starts[record] + column;
                if (field < batch.starts[record + 1]) {
                    typer.add(batch.fields[field]);
                } else {
                    typer.add_missing();
                }
            }
        };
        team.begin(columns, type_column);
        rows += taken;
        try {
            more = rows <= MAX_ROWS && records.next_batch(batches[current ^ 1]);
        } catch (...) {
            team.finish();  // the typing uses this batch: let it end before the batch goes
            throw;
        }
        team.finish();
        current ^= 1;
    }
    std::vector<ColumnPtr> built;
    built.reserve(columns);
    for (auto& typer : typers) {
        built.push_back(typer.finish());
    }
    return Table(header_names(header), std::move(built));
}

}  // namespace

Table _read_csv(const std::filesystem::path& path) {
    const std::string raw_sample = read_sample(path);
    const bool cut = raw_sample.size() > CSV_SAMPLE_BYTES;
    const std::string_view sample_bytes = std::string_view(raw_sample).substr(0, CSV_SAMPLE_BYTES);
    std::exception_ptr last_failure;
    std::optional<LongRow> long_row;  // the first met: it names the row whichever encoding fails last
    for (CsvEncoding encoding : {CsvEncoding::utf8, CsvEncoding::windows1252}) {
        const auto sample = decode_sample(sample_bytes, encoding);
        if (!sample) {
            last_failure = std::make_exception_ptr(ReadFailure("the sample does not decode"));
            continue;
        }
        if (sample->find('\0') != std::string::npos) {
            throw FileReadError("This CSV file contains binary data and cannot be opened safely.");
        }
        const char delimiter = detect_delimiter(*sample, cut);
        try {
            return read_csv_as(path, encoding, delimiter);
        } catch (const LongRow& failure) {
            if (!long_row) {
                long_row = failure;
            }
            last_failure = std::current_exception();
        } catch (const ReadFailure&) {
            last_failure = std::current_exception();
        }
    }
    if (long_row) {
        throw FileReadError("Line " + std::to_string(long_row->line) + " of \"" + path.filename().string() + "\" has " +
                            std::to_string(long_row->values) + " values, but its header has " +
                            std::to_string(long_row->header) + ".");
    }
    std::rethrow_exception(last_failure);
}

}  // namespace loomtide
