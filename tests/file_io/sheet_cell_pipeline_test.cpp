#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "file_io/read_failure.h"
#include "file_io/xlsx_cell_pipeline.h"
#include "file_io/xlsx_placed_cells.h"
#include "support/failure.h"

namespace loomtide {
namespace {

// Hands out a text in pieces of at most `piece` bytes; past its end, throws when told to, as a
// damaged stream does.
class TextSource : public ByteSource {
public:
    TextSource(std::string text, std::size_t piece, bool damaged_at_end = false)
        : text_(std::move(text)), piece_(piece), damaged_at_end_(damaged_at_end) {}
    std::size_t read(char* out, std::size_t capacity) override {
        const std::size_t count = std::min({capacity, piece_, text_.size() - at_});
        if (count == 0 && damaged_at_end_) {
            throw ReadFailure("damaged after the cells");
        }
        std::memcpy(out, text_.data() + at_, count);
        at_ += count;
        return count;
    }

private:
    std::string text_;
    std::size_t piece_;
    bool damaged_at_end_;
    std::size_t at_ = 0;
};

// One line per placed cell, with the bytes read when it was reported; may stop the reading.
class CellLog : public PlacedCellSink {
public:
    void expected_rows(std::uint64_t rows) override { log += "rows " + std::to_string(rows) + "\n"; }
    void cell(const PlacedCell& cell) override {
        if (cells_before_stop == 0) {
            throw std::runtime_error("the reader stops");
        }
        --cells_before_stop;
        log += std::to_string(cell.row) + ":" + std::to_string(cell.column) + " t" +
               std::to_string(static_cast<int>(cell.type)) + " s" + std::to_string(cell.style) + " [" +
               std::string(cell.text) + "] @" + std::to_string(cell.bytes_read) + "\n";
    }
    std::string log;
    std::size_t cells_before_stop = SIZE_MAX;
};

// The same cells placed on this thread, bytes read counted as the pipeline counts them.
class CountingLog : public CellLog {
public:
    explicit CountingLog(const CountedSource& counted) : counted_(counted) {}
    void cell(const PlacedCell& cell) override {
        PlacedCell counted_cell = cell;
        counted_cell.bytes_read = counted_.delivered();
        CellLog::cell(counted_cell);
    }

private:
    const CountedSource& counted_;
};

std::string direct_log(const std::string& xml, std::size_t piece) {
    TextSource source(xml, piece);
    CountedSource counted(source);
    CountingLog log(counted);
    CellPlacer placer(log);
    SheetScanner(counted, placer).run();
    return log.log;
}

std::string sheet(const std::string& rows) {
    return "<worksheet><dimension ref=\"A1:C40\"/><sheetData>" + rows + "</sheetData></worksheet>";
}

// Rows of values of every length up to some forty bytes, one long value among them, cells
// without references after the first; a far column, a large format, skipped rows and a row out
// of order, which take longer records.
std::string many_rows() {
    std::string rows;
    for (int i = 1; i <= 40; ++i) {
        const std::string n = std::to_string(i > 30 ? i + 3 : i);
        rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\" s=\"2\"><v>" + n + "</v></c><c t=\"inlineStr\"><is><t>" +
                (i == 20 ? std::string(70'000, 'x') : "t" + n + std::string(i, '.')) +
                "</t></is></c><c t=\"b\"><v>1</v></c>" + (i == 25 ? "<c r=\"DAAA25\" s=\"70000\"><v>far</v></c>" : "") +
                "</row>";
    }
    return sheet(rows + "<row r=\"7\"><c><v>back</v></c></row>");
}

TEST(SheetCellPipeline, DeliversThePlacedCellsInOrderWhateverTheBatches) {
    const std::string xml = many_rows();
    for (const std::size_t piece : {std::size_t{7}, std::size_t{1} << 20}) {
        const std::string expected = direct_log(xml, piece);
        ASSERT_NE(expected.find("20:1 t2 s0 [xxxxx"), std::string::npos) << expected;
        ASSERT_NE(expected.find("25:71006 t0 s70000 [far]"), std::string::npos) << expected;
        ASSERT_NE(expected.find("7:0 t0 s0 [back]"), std::string::npos) << expected;
        // Batches smaller than one cell, than the long value, and roomy ones.
        for (const std::size_t batch : {std::size_t{1}, std::size_t{200}, std::size_t{1} << 20}) {
            TextSource source(xml, piece);
            SheetCellPipeline pipeline(source, false, batch, 2);
            CellLog log;
            pipeline.replay(log);
            pipeline.finish();
            EXPECT_EQ(log.log, expected) << "pieces of " << piece << ", batches of " << batch;
        }
    }
}

// References as producers write them, and the rarer spellings: lower-case letters, leading
// zeros, four letters, eight digits or more, no digits at all (the row's own number), each read
// with the whole cell in view and cut into pieces.
TEST(SheetCellPipeline, PlacesCellsByTheirReferencesHoweverSpelt) {
    struct Case {
        const char* reference;
        const char* placed;  // row:column
    };
    const std::vector<Case> cases = {
        {"A1", "1:0"},
        {"B12", "12:1"},
        {"C1", "1:2"},
        {"Z9", "9:25"},
        {"AA10", "10:26"},
        {"XFD1048576", "1048576:16383"},
        {"ZZZ9999999", "9999999:18277"},
        {"B0000012", "12:1"},
        {"B00000012", "12:1"},
        {"c7", "7:2"},
        {"AAAA12", "12:18278"},
        {"A12345678", "12345678:0"},
        {"A123456789012", "123456789012:0"},
        {"D", "5:3"},
    };
    const auto cell = [](const char* reference) {
        return "<c r=\"" + std::string(reference) + "\" s=\"3\"><v>1</v></c>";
    };
    for (const Case& c : cases) {
        const std::string xml = sheet("<row r=\"5\">" + cell(c.reference) + "</row>");
        for (const std::size_t piece : {std::size_t{5}, std::size_t{1} << 20}) {
            const std::string log = direct_log(xml, piece);
            EXPECT_NE(log.find("\n" + std::string(c.placed) + " t0 s3 [1]"), std::string::npos)
                << c.reference << " in pieces of " << piece << ":\n"
                << log;
        }
    }
    // All in one row, each twice, each read just after another reference's row was; but the
    // last, which stays in the row of the cell before.
    std::string cells;
    std::string placed = "rows 40\n";
    for (const Case& c : std::span(cases).first(cases.size() - 1)) {
        cells += cell(c.reference) + cell(c.reference);
        placed += std::string(c.placed) + "\n" + c.placed + "\n";
    }
    std::istringstream log(direct_log(sheet("<row r=\"5\">" + cells + "</row>"), std::size_t{1} << 20));
    std::string places;
    for (std::string line; std::getline(log, line);) {
        places += line.substr(0, line.find(' ', line.starts_with("rows") ? 5 : 0)) + "\n";
    }
    EXPECT_EQ(places, placed);
}

TEST(SheetCellPipeline, PassesAFailureToTheReaderAfterTheCellsBeforeIt) {
    const std::string good = "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><v>2</v></c></row>";
    struct Case {
        const char* what;
        std::string xml;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"malformed XML", sheet(good + "<row r=\"2\"><c r=\"A2\"><v>3</w></c></row>"),
         "an end tag that closes no open element"},
        {"a reference without a column", sheet(good + "<row r=\"2\"><c r=\"2\"><v>3</v></c></row>"),
         "a cell reference without a column"},
        {"a cut sheet", sheet(good).substr(0, sheet(good).size() - 20), "the sheet ends inside a tag or value"},
    };
    for (const Case& c : cases) {
        TextSource source(c.xml, 5);
        SheetCellPipeline pipeline(source, true, 64, 2);
        CellLog log;
        EXPECT_EQ(testing::failure_message<ReadFailure>([&] { pipeline.replay(log); }), c.reason) << c.what;
        EXPECT_EQ(log.log, direct_log(sheet(good), 5)) << c.what << ": the cells before the failure differ";
    }
}

TEST(SheetCellPipeline, ReadsTheBytesAfterTheCellsOnlyWhenAsked) {
    const std::string xml = sheet("<row><c><v>1</v></c></row>") + "<!-- after -->";
    {
        TextSource source(xml, 3, true);
        SheetCellPipeline pipeline(source, true, 64, 2);
        CellLog log;
        pipeline.replay(log);
        EXPECT_EQ(log.log.substr(0, 10), "rows 40\n1:");
        EXPECT_EQ(testing::failure_message<ReadFailure>([&] { pipeline.finish(); }), "damaged after the cells");
    }
    TextSource source(xml, 3, true);
    SheetCellPipeline pipeline(source, false, 64, 2);
    CellLog log;
    pipeline.replay(log);
    EXPECT_NO_THROW(pipeline.finish()) << "the bytes after the cells were read";
}

TEST(SheetCellPipeline, StopsItsThreadWhenTheReaderLeavesEarly) {
    const std::string xml = many_rows();
    for (const std::size_t taken : {std::size_t{0}, std::size_t{1}, std::size_t{50}}) {
        TextSource source(xml, 100, true);
        SheetCellPipeline pipeline(source, true, 64, 2);
        CellLog log;
        log.cells_before_stop = taken;
        EXPECT_THROW(pipeline.replay(log), std::runtime_error);
    }  // each destructor joins a thread blocked on a full queue or still scanning
    TextSource source(xml, 100);
    SheetCellPipeline never_read(source, true, 64, 2);
}

}  // namespace
}  // namespace loomtide
