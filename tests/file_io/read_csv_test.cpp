/*
 * Checks how read_table turns CSV bytes into a Table. It covers how each column's kind is chosen
 * from all of its fields, how header names are trimmed and made unique, how quoted fields, line
 * ends, delimiters and the two encodings are handled, and the FileReadError text each refusal
 * gives, naming the file and the line. The CsvReading fixture writes a case's bytes into its own
 * TempDir and reads them back, either as a Table or as the failure message, so every case takes
 * the path a real file takes. Columns are compared as vectors of "kind:text" strings, with "-" for
 * a missing cell. Standalone tests check parse_csv_real and the missing-marker list directly.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/cell_ops.h"
#include "core/errors.h"
#include "core/logging_setup.h"
#include "file_io/csv_typing.h"
#include "file_io/missing_markers.h"
#include "file_io/reading.h"
#include "support/failure.h"
#include "support/table_builder.h"
#include "support/temp_dir.h"

namespace loomtide {
namespace {

using testing::TempDir;
using testing::write_file;
namespace fs = std::filesystem;

// Expected both for UTF-16 bytes and for a single NUL in an otherwise plain file, as
// RefusesBinaryData shows.
const std::string BINARY = "This CSV file contains binary data and cannot be opened safely.";

// The message of the FileReadError that a body raises, or "(no error)".
constexpr auto failure_of = &loomtide::testing::failure_message<FileReadError>;

// The generic refusal, quoting the file name as given; a quote that never closes and bytes that
// are neither UTF-8 nor Windows-1252 both end here.
std::string could_not_read(const std::string& name) {
    return "Loomtide could not read \"" + name + "\". The file may be damaged or locked.";
}

// Renders one column as "kind:text" strings with "-" for a missing cell, so a whole column is
// checked with one EXPECT_EQ.
constexpr auto cells = &loomtide::testing::kinded_cells;

// Each test gets a fresh TempDir. read and failure default to the same file name, so successive
// cases in one test overwrite that file before reading it.
class CsvReading : public ::testing::Test {
protected:
    // The name matters because failure messages quote it back.
    Table read(const std::string& bytes, const std::string& name = "data.csv") {
        write_file(dir_ / name, bytes);
        return read_table(dir_ / name);
    }
    // Like read, but returns the FileReadError message, or "(no error)" when the read succeeds.
    std::string failure(const std::string& bytes, const std::string& name = "data.csv") {
        write_file(dir_ / name, bytes);
        return failure_of([&] { read_table(dir_ / name); });
    }
    TempDir dir_;
};

// A column's kind depends on every field. One word turns a number column into text, and the
// numbers then come back exactly as written, with trailing zeros, exponents and signs kept.
TEST_F(CsvReading, TypesEachColumnFromAllItsFields) {
    struct Case {
        const char* label;
        std::string fields;  // one field per line under the header "x"
        ColumnKind kind;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"whole numbers", "1\n-20\n0\n", ColumnKind::integer, {"integer:1", "integer:-20", "integer:0"}},
        {"whole numbers stay whole across a gap", "1\n\"\"\n3\n", ColumnKind::integer, {"integer:1", "-", "integer:3"}},
        {"and across markers and an empty last field",
         "NA\n10259\n-4\n\"\"\n",
         ColumnKind::integer,
         {"-", "integer:10259", "integer:-4", "-"}},
        {"a real among gapped integers", "1\n\"\"\n2.5\n", ColumnKind::real, {"real:1.0", "-", "real:2.5"}},
        {"numbers", "1\n2.5\n1e3\n.5\n", ColumnKind::real, {"real:1.0", "real:2.5", "real:1000.0", "real:0.5"}},
        {"numbers and a word keep their text", "7\n12\nABC\n", ColumnKind::text, {"text:7", "text:12", "text:ABC"}},
        {"reals keep their text too", "7.50\nx\n", ColumnKind::text, {"text:7.50", "text:x"}},
        {"boolean words",
         "True\nfalse\nTRUE\n",
         ColumnKind::boolean,
         {"boolean:True", "boolean:False", "boolean:True"}},
        {"booleans with a gap", "True\n\"\"\n", ColumnKind::text, {"boolean:True", "-"}},
        {"booleans and numbers", "True\n1\n", ColumnKind::text, {"text:True", "text:1"}},
        {"yes is no boolean", "yes\nno\n", ColumnKind::text, {"text:yes", "text:no"}},
        {"missing markers",
         "NA\n5\nN/A\nNULL\nNaN\n\"\"\n",
         ColumnKind::integer,
         {"-", "integer:5", "-", "-", "-", "-"}},
        {"only missing", "NA\n\"\"\n", ColumnKind::real, {"-", "-"}},
        {"dates stay text", "2024-03-31\n2024-04-01\n", ColumnKind::text, {"text:2024-03-31", "text:2024-04-01"}},
        {"leading zeros keep the column as written", "00123\n45\n", ColumnKind::text, {"text:00123", "text:45"}},
        {"007", "007\n", ColumnKind::text, {"text:007"}},
        {"beyond 64 bits", "1\n99999999999999999999\n", ColumnKind::text, {"text:1", "text:99999999999999999999"}},
        {"64-bit edges",
         "9223372036854775807\n-9223372036854775808\n",
         ColumnKind::integer,
         {"integer:9223372036854775807", "integer:-9223372036854775808"}},
        {"a plus sign is kept", "+441234567\n", ColumnKind::text, {"text:+441234567"}},
        {"blanks around numbers are kept", " 12\n", ColumnKind::text, {"text: 12"}},
        {"zero point five", "0.5\n-0.25\n", ColumnKind::real, {"real:0.5", "real:-0.25"}},
        {"inf is a word", "inf\n", ColumnKind::text, {"text:inf"}},
        {"numbers come back as written when a word follows",
         "2.5\n5.10\n1e3\n0.00001\n-0.0\n12345678901234567.5\n7\nx\n",
         ColumnKind::text,
         {"text:2.5", "text:5.10", "text:1e3", "text:0.00001", "text:-0.0", "text:12345678901234567.5", "text:7",
          "text:x"}},
        {"boolean words come back as written",
         "TRUE\nfalse\nTrue\n1\n",
         ColumnKind::text,
         {"text:TRUE", "text:false", "text:True", "text:1"}},
    };
    // Each case sits under the one-column header "x", so column 0 holds exactly the case's fields.
    for (const auto& c : cases) {
        const Table table = read("x\n" + c.fields);
        // Kind and cells are checked separately. A column can report one kind while its cells keep
        // their own, as the boolean column with a gap shows, and a column of only markers reports
        // real.
        EXPECT_EQ(table.column(0)->kind(), c.kind) << c.label;
        EXPECT_EQ(cells(table, 0), c.expected) << c.label;
    }
}

TEST_F(CsvReading, KeepsEveryTextWhetherItRepeatsOrNot) {
    // Repeated values are stored once; a column that turns out to hardly repeat stops looking
    // for repeats part-way. Either way every cell reads back as written.
    std::string csv = "few,many\n";
    // Expected texts in row order, compared with each column as read.
    std::vector<std::string> few;
    std::vector<std::string> many;
    for (int i = 0; i < 12'000; ++i) {
        few.push_back("country " + std::to_string(i % 9));
        // For rows below 3,000, i % 3 gives three repeated texts; from row 3,000 on every id is
        // distinct, so 9,000 of the 12,000 cells never repeat.
        many.push_back(i < 3'000 ? "repeat " + std::to_string(i % 3) : "id " + std::to_string(i));
        csv += few.back() + "," + many.back() + "\n";
    }
    const Table table = read(csv);
    EXPECT_EQ(loomtide::testing::column_texts(table, "few"), few);
    EXPECT_EQ(loomtide::testing::column_texts(table, "many"), many);
    // The pool of column 0 holds its distinct texts: 12,000 cells over i % 9 give exactly 9.
    EXPECT_EQ(table.column(0)->pool()->size(), 9u);
}

// The text-form claim holds only when formatting the parsed value gives the field back byte for
// byte. Trailing zeros, a bare point, a leading point, exponents and very small values lose it
// while still parsing. 15 significant digits keep it and 16 do not.
TEST(CsvRealReading, ClaimsTheTextFormOnlyWhenItGivesTheFieldBack) {
    const struct {
        const char* field;
        bool text_form;
    } cases[] = {
        {"28.4", true},
        {"5.0", true},
        {"-0.25", true},
        {"0.0001", true},
        {"-0.0", true},
        {"5.10", false},
        {"5.", false},
        {".5", false},
        {"1e3", false},
        {"0.00001", false},
        {"00.5", false},
        {"123456789012345.6", false},
        {"12345678901234.5", true},
    };
    for (const auto& c : cases) {
        const auto real = parse_csv_real(c.field);
        // 00.5 is the one listed field that does not parse at all, so it is checked for no value
        // and skipped.
        if (std::string_view(c.field) == "00.5") {
            EXPECT_FALSE(real.has_value());
            continue;
        }
        ASSERT_TRUE(real.has_value()) << c.field;
        EXPECT_EQ(real->written_as_text_form, c.text_form) << c.field;
    }
    // Whatever the digits, a claim is never wrong.
    std::mt19937_64 random(20261215);
    for (int i = 0; i < 200'000; ++i) {
        std::string field = random() % 4 == 0 ? "-" : "";
        const auto int_digits = static_cast<int>(random() % 18);
        for (int d = 0; d < int_digits; ++d) {
            // The first integer digit is drawn from 1 to 9 when more follow, so no field has the
            // leading zero that made 00.5 fail to parse.
            field += static_cast<char>('0' + (d == 0 && int_digits > 1 ? 1 + random() % 9 : random() % 10));
        }
        // With no integer digits the field starts "0." or "-0.", never with a bare point.
        field += int_digits == 0 ? "0." : ".";
        const auto zeros = static_cast<int>(random() % 6);
        field += std::string(static_cast<std::size_t>(zeros), '0');
        const auto frac_digits = static_cast<int>(1 + random() % 17);
        for (int d = 0; d < frac_digits; ++d) {
            field += static_cast<char>('0' + random() % 10);
        }
        const auto real = parse_csv_real(field);
        // Every generated field must parse.
        ASSERT_TRUE(real.has_value()) << field;
        if (real->written_as_text_form) {
            ASSERT_EQ(format_real(real->value), field);
        }
    }
}

TEST_F(CsvReading, ReadsRecordsAcrossBlockBoundaries) {
    // Several MiB, so records, quoted line breaks and doubled quotes fall across the points
    // where the reader takes in its next block, while the previous block's records are still
    // being typed.
    std::string csv = "id,note,amount\n";
    const int rows = 60'000;
    const int long_row = 30'000;
    // Each note holds a line break and a quoted word, so every record spans two lines. The tail of
    // i % 50 x's varies record lengths so block ends fall in different places; row 30,000 gets
    // 30,000 x's.
    const auto note = [&](int i) {
        return "line one\nline \"two\" of row " + std::to_string(i) +
               std::string(i == long_row ? std::size_t{30'000} : static_cast<std::size_t>(i % 50), 'x');
    };
    for (int i = 0; i < rows; ++i) {
        std::string quoted = note(i);
        // Doubles each quote. After inserting at `at` both quotes sit at at and at + 1, so the
        // search resumes at at + 2.
        for (std::size_t at = quoted.find('"'); at != std::string::npos; at = quoted.find('"', at + 2)) {
            quoted.insert(at, 1, '"');
        }
        // Every seventh row leaves the amount empty, which must read back as missing; the others
        // get i % 100 followed by ".5".
        csv += std::to_string(i) + ",\"" + quoted + "\"," + (i % 7 == 0 ? "" : std::to_string(i % 100) + ".5") + "\n";
    }
    const Table table = read(csv);
    ASSERT_EQ(table.row_count(), static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i) {
        const auto row = static_cast<std::size_t>(i);
        ASSERT_EQ(table.cell(row, 0).as_integer(), i);
        ASSERT_EQ(table.cell(row, 1).as_text(), note(i));
        ASSERT_EQ(table.cell(row, 2).is_missing(), i % 7 == 0) << i;
    }
    // A record longer than a block takes several reads alone, and is read whole.
    const std::size_t at = csv.find("\n" + std::to_string(long_row) + ",");
    EXPECT_EQ(failure(csv.substr(0, at + 1) + "1,\"" + std::string(std::size_t{3} << 20, 'y') + "\",2\n" +
                      csv.substr(at + 1)),
              "This file contains text longer than 32,767 characters in one cell.");
    // A long row is named by its line, each record above it taking two.
    EXPECT_EQ(failure(csv + "1,2,3,4\n"), "Line 120002 of \"data.csv\" has 4 values, but its header has 3.");
}

TEST_F(CsvReading, NamesColumnsFromTheHeaderLine) {
    // Leading blank lines come before the header. Names are trimmed, and a repeat gains ".1": the
    // second Amount becomes Amount.1, so the later Amount.1 becomes Amount.1.1. An empty field is
    // named "Unnamed: " plus its index, while a field of only blanks becomes an empty name.
    const Table table = read("\n\n Name ,Amount,Amount,,   ,Amount.1\n1,2,3,4,5,6\n");
    EXPECT_EQ(table.names(), (std::vector<std::string>{"Name", "Amount", "Amount.1", "Unnamed: 3", "", "Amount.1.1"}));
    // A header field is a name even when it spells a missing marker, all of them included.
    EXPECT_EQ(read("NA,x\n1,2\n").names(), (std::vector<std::string>{"NA", "x"}));
    EXPECT_EQ(read("\nNA,NULL,N/A\n1,2,3\n").names(), (std::vector<std::string>{"NA", "NULL", "N/A"}));
}

TEST_F(CsvReading, SplitsQuotedFieldsWithBreaksAndDoubledQuotes) {
    // The quoted field keeps its CRLF and turns doubled quotes into one. The blank CRLF line is
    // skipped. A row of "" and an empty field gives two missing cells, the row of just 3 is padded
    // with a missing cell, and the last line needs no line end.
    const Table table = read("a,b\r\n\"x, \"\"y\"\"\r\nz\",2\r\n\r\n\"\",\n3\n4,5");
    EXPECT_EQ(cells(table, 0), (std::vector<std::string>{"text:x, \"y\"\r\nz", "-", "text:3", "text:4"}));
    EXPECT_EQ(cells(table, 1), (std::vector<std::string>{"integer:2", "-", "-", "integer:5"}));
    // A lone CR ends a line as well.
    EXPECT_EQ(cells(read("a\r1\r2\r"), 0), (std::vector<std::string>{"integer:1", "integer:2"}));
}

TEST_F(CsvReading, RefusesBrokenQuotesAndFilesOfBlankLines) {
    // A quote that opens and never closes fails with the generic message, not with a line number.
    EXPECT_EQ(failure("a,b\n\"open,2\n3,4\n"), could_not_read("data.csv"));
    // Only blank lines: no header row, in either encoding.
    EXPECT_EQ(failure("\n\r\n\n"), "This file does not contain a readable header row.");
    // A UTF-8 byte-order mark followed by a blank line still counts as having no header.
    EXPECT_EQ(failure("\xEF\xBB\xBF\r\n"), "This file does not contain a readable header row.");
}

TEST_F(CsvReading, NamesALongRowByTheLineWhereItStarts) {
    struct Case {
        const char* label;
        std::string bytes;
        std::string expected;  // after Line
    };
    const std::vector<Case> cases = {
        {"the first data row", "a,b\n1,2,3\n", "2 of \"data.csv\" has 3 values, but its header has 2."},
        {"after blank lines", "\n\na,b\n1,2\n\n3,4,5\n", "6 of \"data.csv\" has 3 values, but its header has 2."},
        {"CRLF line ends", "a,b\r\n1,2\r\n3,4,5,6\r\n", "3 of \"data.csv\" has 4 values, but its header has 2."},
        {"lone CR line ends", "a,b\r1,2,3\r", "2 of \"data.csv\" has 3 values, but its header has 2."},
        {"after quoted line breaks", "a,b\n\"x\r\ny\nz\",2\n1,2,3\n",
         "5 of \"data.csv\" has 3 values, but its header has 2."},
        {"itself holding a line break", "a,b\n1,2\n\"x\ny\",2,3\n",
         "3 of \"data.csv\" has 3 values, but its header has 2."},
        {"after a byte-order mark",
         "\xEF\xBB\xBF"
         "a,b\n1,2,3\n",
         "2 of \"data.csv\" has 3 values, but its header has 2."},
        {"semicolons", "a;b\n1;2\n1;2;3\n", "3 of \"data.csv\" has 3 values, but its header has 2."},
        {"in Windows-1252", "Nom,b\nRen\xE9,1\n1,2,3\n", "3 of \"data.csv\" has 3 values, but its header has 2."},
        // UTF-8 meets the long row; Windows-1252 fails on its undefined byte 0x81 instead.
        {"in UTF-8 only", "a,b\n1,2,3\n\xC3\x81\n", "2 of \"data.csv\" has 3 values, but its header has 2."},
    };
    // Each line number is that of the record's first line. It counts blank lines before the header
    // and line breaks inside earlier quoted fields, with CRLF and a lone CR each counting once.
    for (const auto& c : cases) {
        EXPECT_EQ(failure(c.bytes), "Line " + c.expected) << c.label;
    }
    // The name is quoted as given, its case and spaces kept.
    EXPECT_EQ(failure("a\n1,2\n", "Orders 2024.CSV"),
              "Line 2 of \"Orders 2024.CSV\" has 2 values, but its header has 1.");
}

TEST_F(CsvReading, DetectsTheDelimiter) {
    // With semicolons chosen, the commas in prices stay inside fields, so that column is text.
    const Table semicolons = read("Name;Price\nPen;1,50\nInk;12,25\n");
    EXPECT_EQ(semicolons.names(), (std::vector<std::string>{"Name", "Price"}));
    EXPECT_EQ(cells(semicolons, 1), (std::vector<std::string>{"text:1,50", "text:12,25"}));
    const Table tabs = read("a\tb\n1\t\"x,y\"\n");
    EXPECT_EQ(tabs.names(), (std::vector<std::string>{"a", "b"}));
    // A header with no delimiter gives one column, and a later semicolon is then just text.
    const Table single = read("Only\nx;y and z\nw\n");
    EXPECT_EQ(single.names(), (std::vector<std::string>{"Only"}));
    EXPECT_EQ(cells(single, 0), (std::vector<std::string>{"text:x;y and z", "text:w"}));
    // Commas inside quotes do not count.
    EXPECT_EQ(read("a;b\n\"1,2,3\";4\n\"5,6\";7\n").column_count(), 2u);
}

TEST_F(CsvReading, DecodesUtf8ThenWindows1252) {
    // The byte-order mark selects UTF-8 and does not become part of the first name.
    const Table bom = read("\xEF\xBB\xBFNom,Ville\nRen\xC3\xA9,Z\xC3\xBCrich\n");
    EXPECT_EQ(bom.names(), (std::vector<std::string>{"Nom", "Ville"}));
    EXPECT_EQ(cells(bom, 0), (std::vector<std::string>{"text:Ren\xC3\xA9"}));

    // Bytes invalid as UTF-8 make the whole file Windows-1252, and each byte from 0x80 up is
    // converted to its multi-byte UTF-8 form.
    const Table cp1252 = read("Nom\nRen\xE9 \x80\x96\n");
    EXPECT_EQ(cells(cp1252, 0), (std::vector<std::string>{"text:Ren\xC3\xA9 \xE2\x82\xAC\xE2\x80\x93"}));
    // Windows-1252 leaves five bytes undefined: such a file is neither encoding.
    EXPECT_EQ(failure("Nom\nRen\xE9\x81\n"), could_not_read("data.csv"));
}

TEST_F(CsvReading, JudgesTheWholeFileNotOnlyTheSample) {
    // The sample decodes as UTF-8, a byte far beyond it does not: the file is Windows-1252.
    const std::string filler(10'000, 'a');
    const Table table = read("x\n" + filler + "\nd\xE9j\xE0\n");
    EXPECT_EQ(cells(table, 0).back(), "text:d\xC3\xA9j\xC3\xA0");
}

TEST_F(CsvReading, KeepsUtf8WhenTheSampleCutsACharacter) {
    // The 8,192nd byte is the first half of a two-byte character.
    std::string bytes = "x\n";
    // Pads the header and filler to exactly 8,191 bytes, so the character's lead byte lands at
    // index 8,191.
    bytes += std::string(8'191 - bytes.size(), 'a');
    bytes += "\xC3\xA9z\n";
    ASSERT_EQ(static_cast<unsigned char>(bytes[8'191]), 0xC3);
    const Table table = read(bytes);
    // 8,189 a's: the 8,191 bytes less the two of the header line "x\n".
    EXPECT_EQ(cells(table, 0), (std::vector<std::string>{"text:" + std::string(8'189, 'a') + "\xC3\xA9z"}));
}

TEST_F(CsvReading, RefusesBinaryData) {
    // UTF-16 with its byte-order mark: not UTF-8, and Windows-1252 finds zero bytes.
    std::string utf16 = "\xFF\xFE";
    // Puts a zero byte after each ASCII byte, the little-endian UTF-16 form of the text.
    for (char ch : std::string("a,b\n1,2\n")) {
        utf16 += ch;
        utf16 += '\0';
    }
    EXPECT_EQ(failure(utf16), BINARY);
    // The explicit length of 8 keeps the embedded NUL in the string.
    EXPECT_EQ(failure(std::string("a,b\n1,\0\n", 8)), BINARY);
}

TEST_F(CsvReading, ReadsAtMostOneRowBeyondTheLimit) {
    std::string rows = "n\n";
    // Two bytes for each of the million rows plus the header.
    rows.reserve(2'000'010);
    for (int i = 0; i < 1'000'000; ++i) {
        rows += "1\n";
    }
    // Exactly 1,000,000 data rows are accepted and keep their integer kind.
    const Table table = read(rows);
    EXPECT_EQ(table.row_count(), 1'000'000u);
    EXPECT_EQ(table.column(0)->kind(), ColumnKind::integer);
    EXPECT_EQ(failure(rows + "1\n"), "This file has more than 1,000,000 rows, which exceeds the safe limit.");
    // Rows beyond the one extra row are not read at all: a broken quote there changes nothing.
    EXPECT_EQ(failure(rows + "1\n1\n\"open\n"),
              "This file has more than 1,000,000 rows, which exceeds the safe limit.");
}

TEST_F(CsvReading, LogsTheOpenedFileWithoutNames) {
    TempDir data;
    // The log goes to a logs folder under this TempDir and is read back after detach_log_file.
    configure_logging_in(data.path());
    read("secret_name,b\n1,2\n3,4\n", "Private.CSV");
    detach_log_file();
    const std::string log = testing::read_file(data / "logs" / "loomtide.log");
    // The entry keeps the lowercased extension and the counts, but no column name and no part of
    // the file's name.
    EXPECT_NE(log.find("INFO Opened file_type=.csv rows=2 columns=2\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("secret"), std::string::npos);
    EXPECT_EQ(log.find("Private"), std::string::npos);
}

TEST(MissingMarkers, EveryMarkerAndNothingThatOnlyStartsLikeOne) {
    // Every listed marker must be recognised.
    for (const std::string_view marker : MISSING_MARKERS) {
        EXPECT_TRUE(is_missing_marker(marker)) << marker;
    }
    // Numbers and words that share a marker's first characters.
    for (const std::string_view field : {"1", "1000001", "1.5", "1.#", "1.#INDX", "-1", "-5", "-1.5", "-1.#IN", "-Na",
                                         "-nan ", "NAN", "N/a", "nil", "#N/", "<NA", "None.", " NA"}) {
        // Each field shares a prefix with a marker, differs from one in case, or adds a blank, so
        // only an exact match counts.
        EXPECT_FALSE(is_missing_marker(field)) << field;
    }
}

}  // namespace
}  // namespace loomtide
