/*
 * Tests the streaming sheet scanner, the entry prefetcher that feeds it, and read_table on whole
 * workbooks. SheetScanner pulls bytes from a ByteSource in chunks and reports dimension, row, cell
 * and value events to a SheetSink. PiecewiseSource caps each read, so chunk and piece sizes
 * together split every token, and Recorder turns the events into a text log so one comparison
 * checks a whole scan; hostile input is judged by its ReadFailure text. EntryPrefetcher inflates
 * one zip entry into buffers on a thread. The tests drain it, scan it with and without lending its
 * bytes, damage it and abandon it early.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <zlib.h>

#include "core/errors.h"
#include "file_io/entry_prefetcher.h"
#include "file_io/read_failure.h"
#include "file_io/reading.h"
#include "file_io/xlsx_sheet_scanner.h"
#include "read_archive_builder.h"
#include "support/failure.h"
#include "support/table_builder.h"
#include "support/temp_dir.h"

namespace loomtide {
namespace {

using testing::TempDir;

// Hands out a text in pieces of at most `piece` bytes, so every boundary is met.
class PiecewiseSource : public ByteSource {
public:
    PiecewiseSource(std::string text, std::size_t piece) : text_(std::move(text)), piece_(piece) {}
    std::size_t read(char* out, std::size_t capacity) override {
        // Gives the smallest of the caller's room, the piece size and what remains, so it returns
        // 0 once the text is used up.
        const std::size_t count = std::min({capacity, piece_, text_.size() - at_});
        std::memcpy(out, text_.data() + at_, count);
        at_ += count;
        return count;
    }
    // Bytes handed out so far, which shows how far the scanner read.
    std::size_t delivered() const noexcept { return at_; }

private:
    std::string text_;
    std::size_t piece_;
    std::size_t at_ = 0;
};

// Writes what the scanner reports as one line per event.
class Recorder : public SheetSink {
public:
    void dimension(std::string_view ref) override { log += "dim " + std::string(ref) + "\n"; }
    void row(std::optional<std::string_view> r) override { log += "row" + attribute("r", r) + "\n"; }
    void cell(std::optional<std::string_view> r, std::optional<std::string_view> t,
              std::optional<std::string_view> s) override {
        log += "c" + attribute("r", r) + attribute("t", t) + attribute("s", s) + "\n";
    }
    void value(std::string_view text) override { log += "= [" + std::string(text) + "]\n"; }
    std::string log;

private:
    // An attribute is printed only if it was reported, so an absent attribute and an empty value
    // stay distinguishable in the log.
    static std::string attribute(const char* name, std::optional<std::string_view> value) {
        return value ? " " + std::string(name) + "=" + std::string(*value) : "";
    }
};

// The sizes that cut tags, references, line ends and terminators at every place.
const std::vector<std::size_t> CHUNKS = {1, 2, 3, 5, 8, 13, 64, 1 << 20};

// `chunk` is the scanner's buffer size and `max_token` its limit for one tag or value. `piece`
// caps each source read separately, so the two kinds of cut combine.
std::string scan(const std::string& xml, std::size_t chunk, std::size_t piece,
                 std::size_t max_token = SheetScanLimits{}.max_token_bytes) {
    PiecewiseSource source(xml, piece);
    Recorder recorder;
    SheetScanner(source, recorder, SheetScanLimits{chunk, max_token}).run();
    return recorder.log;
}

// Wraps rows in the worksheet and sheetData elements, since the scanner reports nothing outside
// sheetData.
std::string sheet(const std::string& data) {
    return "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" + data +
           "</sheetData></worksheet>";
}

TEST(SheetScanner, ReportsRowsCellsAndValuesWhereverChunksEnd) {
    struct Case {
        const char* what;
        std::string xml;
        std::string log;
    };
    // Formulas are not reported, only the value after them. An inline string joins its t runs and
    // leaves out phonetic rPh text. Attribute values pass on as written, even s=" 2" or a name
    // like NOPQRSTU1. When t is given twice, the later value is reported. A raw CR becomes a line
    // feed while &#13; stays a CR.
    const std::vector<Case> cases = {
        {"numbers, shared and inline strings, formulas and phonetic runs",
         "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
         "<worksheet xmlns=\"main\"><dimension ref=\"A1:B2\"/><sheetViews><sheetView/></sheetViews><sheetData>"
         "<row r=\"1\" spans=\"1:2\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" s=\"3\"><f>1+1</f><v>2</v></c></row>"
         "<row><c t=\"inlineStr\"><is><r><rPr><b/></rPr><t>Rich </t></r><r><t xml:space=\"preserve\">text</t></r>"
         "<rPh sb=\"0\" eb=\"1\"><t>PHONETIC</t></rPh></is></c></row></sheetData>"
         "<mergeCells count=\"1\"><mergeCell ref=\"A1:B1\"/></mergeCells></worksheet>",
         "dim A1:B2\nrow r=1\nc r=A1 t=s\n= [0]\nc r=B1 s=3\n= [2]\nrow\nc t=inlineStr\n= [Rich text]\n"},
        {"self-closing rows, cells and values",
         sheet("<row r=\"2\"/><row r=\"3\"><c r=\"A3\"/><c r=\"B3\" s=\"1\"><v/></c><c><is/></c></row>"),
         "row r=2\nrow r=3\nc r=A3\nc r=B3 s=1\n= []\nc\n= []\n"},
        {"either quote style, blanks around the equals sign, line breaks in tags",
         sheet("<row\n r = '4' ><c\tr='A4'\r\nt = \"b\" ><v >1</v ></c ></row>"), "row r=4\nc r=A4 t=b\n= [1]\n"},
        {"namespace prefixes on elements and attributes",
         "<x:worksheet xmlns:x=\"main\"><x:sheetData><x:row x:r=\"1\"><x:c x:r=\"A1\" x:t=\"str\"><x:v>a</x:v>"
         "</x:c><x:c r=\"B1\" t=\"inlineStr\"><x:is><x:t>b</x:t></x:is></x:c></x:row></x:sheetData></x:worksheet>",
         "row r=1\nc r=A1 t=str\n= [a]\nc r=B1 t=inlineStr\n= [b]\n"},
        {"the predefined entities and character references",
         sheet("<row><c t=\"str\"><v>&lt;&gt;&amp;&quot;&apos; &#65;&#x42;&#x1F600;&#0000068;</v></c>"
               "<c r=\"B1\" t=\"&#115;tr\"><v>x</v></c></row>"),
         "row\nc t=str\n= [<>&\"' AB\xF0\x9F\x98\x80"
         "D]\nc r=B1 t=str\n= [x]\n"},
        {"CDATA, comments and processing instructions inside and between values",
         sheet("<!-- rows follow --><row><?keep this?><c t=\"str\"><v>1<!-- a <c> -->2<![CDATA[<&]]]]>"
               "<?pi ?>3</v></c><c t=\"inlineStr\"><is><t><![CDATA[]]></t></is></c></row>"),
         "row\nc t=str\n= [12<&]]3]\nc t=inlineStr\n= []\n"},
        {"line ends read as XML reads them, a character reference kept as written",
         sheet("<row><c t=\"str\"><v>a\r\nb\rc\n&#13;d\r</v></c><c r=\"B\r\n1\"/></row>"),
         "row\nc t=str\n= [a\nb\nc\n\rd\n]\nc r=B 1\n"},
        {"cells outside sheetData and whatever follows it are not read",
         "<worksheet><c r=\"A9\"><v>9</v></c><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>"
         "<c r=\"A2\"><v>2</v></c><unclosed &bad; ",
         "row r=1\nc r=A1\n= [1]\n"},
        {"a sheet without sheetData", "<worksheet><sheetViews/></worksheet>", ""},
        {"cells in the common forms and near them",
         sheet("<row r=\"1\"><c r=\"A1\" s=\"1\" t=\"inlineStr\"><is><t xml:space=\"preserve\"> a b</t></is></c>"
               "<c r=\"B1\"></c><c r=\"C1\" t=\"s\"/><c r=\"D1\"><v>caf\xC3\xA9 &gt; 1</v></c>"
               "<c r=\"E1\" t=\"str\"><v>it's</v></c><c r='F1'><v>6</v></c><c r=\"G1\" cm=\"1\"><v>7</v></c>"
               "<c r=\"H1\" t=\"inlineStr\"><is><t>x</t><t>y</t></is></c><c r=\"I1\"><v>\xC3\xA9</v></c>"
               "<c r=\"J1\" t=\"inlineStr\"><is><t xml:space=\"default\">z</t></is></c>"
               "<c r=\"K1\" s=\" 2\"><v>8</v></c><c r=\"L1\" s=\"1!\"><v>9</v></c><c r=\"M1\" s=\"\t3\"><v>10</v></c>"
               "<c r=\"NOPQRSTU1\"><v>11</v></c><c s=\"2\" r=\"N1\"><v>12</v></c>"
               "<c r=\"O1\" t=\"s\" t=\"str\"><v>13</v></c></row>"),
         "row r=1\nc r=A1 t=inlineStr s=1\n= [ a b]\nc r=B1\nc r=C1 t=s\nc r=D1\n= [caf\xC3\xA9 > 1]\n"
         "c r=E1 t=str\n= [it's]\nc r=F1\n= [6]\nc r=G1\n= [7]\nc r=H1 t=inlineStr\n= [xy]\nc r=I1\n= [\xC3\xA9]\n"
         "c r=J1 t=inlineStr\n= [z]\nc r=K1 s= 2\n= [8]\nc r=L1 s=1!\n= [9]\nc r=M1 s= 3\n= [10]\n"
         "c r=NOPQRSTU1\n= [11]\nc r=N1 s=2\n= [12]\nc r=O1 t=str\n= [13]\n"},
        {"rows one after another, empty, plain and not",
         sheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"2\"></row><row r=\"3\"><c r=\"A3\"><v>3</v></c>"
               "<c r=\"B3\"><f>A3</f><v>3</v></c></row><row r=\"4\"><c r=\"A4\"><v>4</v></c></row >"
               "<row r=\"5\"><c r=\"A5\"><v>5</v></c></row>"),
         "row r=1\nc r=A1\n= [1]\nrow r=2\nrow r=3\nc r=A3\n= [3]\nc r=B3\n= [3]\nrow r=4\nc r=A4\n= [4]\n"
         "row r=5\nc r=A5\n= [5]\n"},
        {"long plain values and what interrupts them past their first sixteen bytes",
         sheet("<row r=\"2\"><c r=\"A2\" t=\"e\" s=\"12\"><v>0123456789abcdefghijklmnopqrstuvwxyz!</v></c>"
               "<c r=\"B2\"><v>0123456789abcdefgh&amp;ij</v></c><c r=\"C2\"><v>0123456789abcdefghij\xC3\xA9</v></c>"
               "<c r=\"D2\" t=\"inlineStr\"><is><t>0123456789abcdef\r\nx</t></is></c></row>"),
         "row r=2\nc r=A2 t=e s=12\n= [0123456789abcdefghijklmnopqrstuvwxyz!]\nc r=B2\n= [0123456789abcdefgh&ij]\n"
         "c r=C2\n= [0123456789abcdefghij\xC3\xA9]\nc r=D2 t=inlineStr\n= [0123456789abcdef\nx]\n"},
    };
    // Each case runs under every chunk size, with pieces of 1, 7 and 1 MiB, and must give the same
    // log every time.
    for (const auto& c : cases) {
        for (const std::size_t chunk : CHUNKS) {
            for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{1} << 20}) {
                EXPECT_EQ(scan(c.xml, chunk, piece), c.log)
                    << c.what << " (chunk " << chunk << ", piece " << piece << ")";
            }
        }
    }
}

TEST(SheetScanner, RefusesMalformedAndHostileInput) {
    constexpr std::size_t LIMIT = 100;  // the longest tag or value in these cases
    const std::string long_value(LIMIT + 1, 'x');
    std::string deep_nesting;
    // 10,001 nested a elements, deeper than the scanner allows.
    for (int i = 0; i < 10'001; ++i) {
        deep_nesting += "<a>";
    }
    const std::string unclosed = "the sheet ends inside a tag or value";
    const std::string mismatched = "an end tag that closes no open element";
    struct Case {
        const char* what;
        std::string xml;
        std::string reason;  // the ReadFailure's text, which shows the case failed where it should
    };
    // Ending after a complete tag reports "the sheet ends inside an element". Ending inside a tag,
    // reference, comment, CDATA section or processing instruction reports `unclosed`. In the
    // pieces case each raw run is 51 bytes, yet the decoded value, 51 + 1 + 51 = 103, passes the
    // 100-byte limit.
    const std::vector<Case> cases = {
        {"an unclosed value", "<worksheet><sheetData><row><c><v>1", "the sheet ends inside an element"},
        {"an unclosed tag", "<worksheet><sheetData><row><c r=\"A1\"", unclosed},
        {"a sheet cut inside a reference", "<worksheet><sheetData><row><c t=\"str\"><v>a&am", unclosed},
        {"a sheet cut inside sheetData", "<worksheet><sheetData><row><c><v>1</v></c></row>",
         "the sheet ends inside an element"},
        {"a mismatched end tag", sheet("<row><c><v>1</c></v></row>"), mismatched},
        {"an end tag with a prefix it did not open with", sheet("<row><c><v>1</x:v></c></row>"), mismatched},
        {"an end tag that closes nothing", "</worksheet>", mismatched},
        {"an unknown entity", sheet("<row><c t=\"str\"><v>&nbsp;</v></c></row>"), "an unknown entity"},
        {"an ampersand without a reference", sheet("<row><c t=\"str\"><v>a & b</v></c></row>"),
         "an entity without its end"},
        {"a reference to NUL", sheet("<row><c t=\"str\"><v>&#0;</v></c></row>"),
         "a character reference to a character XML does not allow"},
        {"a reference to a control character", sheet("<row><c t=\"str\"><v>&#x1;</v></c></row>"),
         "a character reference to a character XML does not allow"},
        {"a reference to a surrogate", sheet("<row><c t=\"str\"><v>&#xD800;</v></c></row>"),
         "a character reference to a character XML does not allow"},
        {"a reference beyond Unicode", sheet("<row><c t=\"str\"><v>&#x110000;</v></c></row>"),
         "a character reference beyond Unicode"},
        {"a reference with too many digits", sheet("<row><c t=\"str\"><v>&#99999999999999999999;</v></c></row>"),
         "a character reference beyond Unicode"},
        {"an empty reference", sheet("<row><c t=\"str\"><v>&#;</v></c></row>"), "an unknown entity"},
        {"a hex reference with a capital X", sheet("<row><c t=\"str\"><v>&#X43;</v></c></row>"),
         "a character reference that is not a number"},
        {"a reference that is not hex", sheet("<row><c t=\"str\"><v>&#xZ1;</v></c></row>"),
         "a character reference that is not a number"},
        {"an unknown entity in an attribute", sheet("<row><c r=\"&x;\"><v>1</v></c></row>"), "an unknown entity"},
        {"invalid UTF-8 in a value", sheet("<row><c t=\"str\"><v>caf\xC3(</v></c></row>"),
         "a value that is not valid UTF-8 XML text"},
        {"an overlong encoding in a value", sheet("<row><c t=\"str\"><v>\xC0\xAF</v></c></row>"),
         "a value that is not valid UTF-8 XML text"},
        {"a raw control character in a value", sheet("<row><c t=\"str\"><v>a\x01</v></c></row>"),
         "a value that is not valid UTF-8 XML text"},
        {"a document type declaration", "<!DOCTYPE w [<!ENTITY a \"b\">]>" + sheet(""), "a document type declaration"},
        {"a value beyond the limit", sheet("<row><c t=\"str\"><v>" + long_value + "</v></c></row>"),
         "a value longer than the limit"},
        {"a value beyond the limit in pieces",
         sheet("<row><c t=\"str\"><v>" + long_value.substr(50) + "&amp;" + long_value.substr(50) + "</v></c></row>"),
         "a value longer than the limit"},
        {"a tag beyond the limit", sheet("<row><c r=\"" + long_value + "\"><v>1</v></c></row>"),
         "a tag longer than the limit"},
        {"an attribute without quotes", sheet("<row r=1></row>"), "an attribute value without quotes"},
        {"an attribute without a value", sheet("<row r></row>"), "an attribute without a value"},
        {"attributes not set apart", sheet("<row r=\"1\"s=\"2\"></row>"), "an attribute not set apart by a blank"},
        {"a '<' in an attribute value", sheet("<row r=\"<\"></row>"), "a '<' in an attribute value"},
        {"a stray slash", sheet("<row / ></row>"), "a stray slash in a tag"},
        {"a tag without a name", sheet("<></>"), "a tag without a name"},
        {"a blank after '<'", sheet("< row></row>"), "a tag without a name"},
        {"an end tag without a name", sheet("<row></ >"), "a malformed end tag"},
        {"an unclosed comment", "<worksheet><!-- </worksheet>", unclosed},
        {"an unclosed CDATA section", "<worksheet><sheetData><row><c t=\"str\"><v><![CDATA[abc</v>", unclosed},
        {"an unclosed processing instruction", "<?xml version=\"1.0\"", unclosed},
        {"unknown markup", sheet("<!ELEMENT row ANY>"), "unknown markup"},
        {"an empty document", "", "the sheet holds no element"},
        {"only a declaration", "<?xml version=\"1.0\"?>", "the sheet holds no element"},
        {"two root elements", "<a/><worksheet/>", "a second root element"},
        {"a part in UTF-16", std::string("\xFF\xFE<\0w\0/\0>\0", 10), "a tag without a name"},
        {"nesting beyond the limit", deep_nesting, "elements nested too deeply"},
        {"a control character in a plain cell's value", sheet("<row><c r=\"A1\"><v>a\x01</v></c></row>"),
         "a value that is not valid UTF-8 XML text"},
        {"broken UTF-8 in a plain cell's value", sheet("<row><c r=\"A1\"><v>a\xC3</v></c></row>"),
         "a value that is not valid UTF-8 XML text"},
        {"a control character far into a plain cell's value",
         sheet("<row><c r=\"A1\"><v>0123456789abcdefghij\x01</v></c></row>"),
         "a value that is not valid UTF-8 XML text"},
    };
    // Chunks of 1 and 3 bytes cut every construct and 64 holds most; the reason must be the same
    // for each.
    for (const auto& c : cases) {
        for (const std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{64}}) {
            EXPECT_EQ(testing::failure_message<ReadFailure>([&] { scan(c.xml, chunk, 5, LIMIT); }), c.reason)
                << c.what << " (chunk " << chunk << ")";
        }
    }
}

TEST(SheetScanner, RefusesEveryCutOfASheetAndStopsReadingAtItsEnd) {
    const std::string xml =
        "<?xml version=\"1.0\"?>" + sheet(
                                        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a&amp;b</t></is></c>"
                                        "<c r=\"B1\"><v>2</v></c></row><!-- x --><row r=\"2\"/>");
    const std::size_t data_end = xml.find("</worksheet>");
    // Every prefix ending before </worksheet> must throw, whether it cuts a tag, a reference, the
    // comment or the gap between rows.
    for (std::size_t cut = 0; cut < data_end; ++cut) {
        EXPECT_THROW(scan(xml.substr(0, cut), 4, 3), ReadFailure) << "cut at " << cut;
    }
    // 10,000 blanks and an unclosed tag follow the document. With 100-byte pieces and chunks,
    // stopping at the root's end leaves fewer than 1,000 bytes taken.
    PiecewiseSource source(xml + std::string(10'000, ' ') + "<never-read", 100);
    Recorder recorder;
    SheetScanner(source, recorder, SheetScanLimits{100, 1000}).run();
    EXPECT_LT(source.delivered(), 1000u) << "bytes after sheetData were read";
}

class EntryPrefetching : public ::testing::Test {
protected:
    void SetUp() override {
        // At least 300,000 bytes of rows, with values from i * 7919 % 1000, so the entry spans
        // many buffers.
        for (int i = 0; content_.size() < 300'000; ++i) {
            content_ +=
                "<row r=\"" + std::to_string(i) + "\"><c><v>" + std::to_string(i * 7919 % 1000) + "</v></c></row>";
        }
    }
    std::filesystem::path write(const std::string& compressed) {
        const auto path = dir_.path() / "entries.zip";
        // The CRC of the uncompressed text goes into the entry, so its declared checksum matches
        // its content.
        const auto crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(content_.data()), static_cast<uInt>(content_.size())));
        testing::write_archive(path, {{"sheet.xml", compressed, 0, content_.size(), true, crc}});
        return path;
    }
    // Everything the prefetcher delivers, in reads of `piece` bytes.
    static std::string drain(EntryPrefetcher& entry, std::size_t piece, std::string& got) {
        std::vector<char> buffer(piece);
        while (const std::size_t count = entry.read(buffer.data(), piece)) {
            got.append(buffer.data(), count);
        }
        return got;
    }
    std::string content_;
    TempDir dir_;
};

TEST_F(EntryPrefetching, DeliversTheEntryInOrderThroughFewSmallBuffers) {
    const ZipArchive archive(write(testing::deflate_raw(content_)));
    // Buffers from 64 bytes up to more than the whole entry, each drained in reads of 1,000 bytes.
    for (const std::size_t buffer : {std::size_t{64}, std::size_t{4096}, std::size_t{1} << 20}) {
        EntryPrefetcher entry(archive, 0, buffer, 2);
        std::string got;
        EXPECT_EQ(drain(entry, 1000, got), content_) << "buffers of " << buffer;
        // A read after the end returns 0 again instead of failing.
        EXPECT_EQ(entry.read(got.data(), 10), 0u) << "the end is reported again";
    }
}

// Passes on what another source reads, without lending its bytes.
class ReadingOnly : public ByteSource {
public:
    explicit ReadingOnly(ByteSource& inner) : inner_(inner) {}
    std::size_t read(char* out, std::size_t capacity) override { return inner_.read(out, capacity); }

private:
    ByteSource& inner_;
};

// What the scanner reports, each value with the bytes read when it was reported.
class CountingRecorder : public Recorder {
public:
    // Holds a reference, so the counted source must outlive the recorder.
    explicit CountingRecorder(const CountedSource& counted) : counted_(counted) {}
    void value(std::string_view text) override {
        Recorder::value(text);
        // Adds the byte count after each value, so two logs match only if every value is reported
        // after the same number of bytes.
        log += "@" + std::to_string(counted_.delivered()) + "\n";
    }

private:
    const CountedSource& counted_;
};

TEST_F(EntryPrefetching, LendsTheScannerTheBytesItWouldReadCountedAlike) {
    // Long values are cut by the buffers' ends with more kept than fits before the next buffer.
    const std::string long_value = "<row><c t=\"inlineStr\"><is><t>" + std::string(5000, 'x') + "</t></is></c></row>";
    // Splits content_ at a row start near its middle, so the second long value sits between whole
    // rows.
    const std::size_t middle = content_.find("<row", content_.size() / 2);
    content_ = sheet(long_value + content_.substr(0, middle) + long_value + content_.substr(middle) + long_value);
    const ZipArchive archive(write(testing::deflate_raw(content_)));
    const auto scan_entry = [&](std::size_t buffer, std::size_t chunk, bool lent) {
        EntryPrefetcher entry(archive, 0, buffer, 2);
        ReadingOnly reading(entry);
        // With `lent` the counter wraps the prefetcher itself; otherwise it wraps ReadingOnly,
        // which hides it. The two logs, counts included, must be identical.
        CountedSource counted(lent ? static_cast<ByteSource&>(entry) : reading);
        CountingRecorder recorder(counted);
        SheetScanner(counted, recorder, SheetScanLimits{chunk}).run();
        return recorder.log;
    };
    for (const std::size_t buffer : {std::size_t{64}, std::size_t{4096}, std::size_t{1} << 20}) {
        for (const std::size_t chunk : {std::size_t{16}, std::size_t{1000}, std::size_t{1} << 20}) {
            const std::string lent = scan_entry(buffer, chunk, true);
            EXPECT_EQ(lent, scan_entry(buffer, chunk, false)) << "buffers of " << buffer << ", chunks of " << chunk;
            // Every scan must report the whole 5,000-byte value at least once.
            EXPECT_NE(lent.find("= [" + std::string(5000, 'x') + "]\n@"), std::string::npos);
        }
    }
}

TEST_F(EntryPrefetching, PassesADamagedEntryToTheReaderAfterTheBytesBeforeIt) {
    std::string compressed = testing::deflate_raw(content_);
    // Keeps three quarters of the compressed stream, so inflating fails part-way.
    compressed.resize(compressed.size() * 3 / 4);
    const ZipArchive archive(write(compressed));
    EntryPrefetcher entry(archive, 0, 4096, 3);
    std::string got;
    EXPECT_THROW(drain(entry, 1000, got), ReadFailure);
    // More than 100,000 bytes must arrive before the failure, and they must match content_ from
    // its start.
    EXPECT_GT(got.size(), 100'000u) << "the bytes before the damage were not delivered";
    EXPECT_EQ(content_.compare(0, got.size(), got), 0) << "bytes out of order";
    EXPECT_THROW(entry.read(got.data(), 10), ReadFailure) << "the failure stands";
}

TEST_F(EntryPrefetching, StopsItsThreadWhenTheReaderLeavesEarly) {
    const ZipArchive archive(write(testing::deflate_raw(content_)));
    // Reads 0, 10 or 100,000 bytes and then destroys the prefetcher. The 512-byte buffers fill
    // quickly, so its thread still has work.
    for (const std::size_t taken : {std::size_t{0}, std::size_t{10}, std::size_t{100'000}}) {
        EntryPrefetcher entry(archive, 0, 512, 2);
        std::vector<char> buffer(taken + 1);
        std::size_t got = 0;
        while (got < taken) {
            // A read may return fewer bytes than asked, so the loop repeats until `taken` bytes
            // are in.
            got += entry.read(buffer.data() + got, taken - got);
        }
    }  // each destructor joins a thread that is blocked on a full queue or still inflating
    // Reaching this line means every destructor returned.
    SUCCEED();
}

TEST(SheetReading, GivesTheSameTableWhateverTheSheetsXmlSpelling) {
    TempDir dir;
    testing::WorkbookParts plain;
    plain.sheets = {{"S", sheet("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>name</t></is></c>"
                                "<c r=\"B1\" t=\"inlineStr\"><is><t>n</t></is></c></row>"
                                "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>a&lt;b</t></is></c>"
                                "<c r=\"B2\"><v>1.5</v></c></row>")}};
    // Same parts as plain; only the sheet's XML is spelled another way.
    testing::WorkbookParts spelled = plain;
    // Byte-order mark, single quotes, a comment, prefixes, CDATA splits, a character reference and
    // a formula cell of type str must all give the same cells as plain. The declared dimension
    // A1:B1000000 must not size the table.
    spelled.sheets = {{"S",
                       "\xEF\xBB\xBF<?xml version='1.0'?><!-- made by hand --><x:worksheet xmlns:x='main'>"
                       "<x:dimension ref='A1:B1000000'/><x:sheetData><x:row r='1'><x:c r='A1' t='inlineStr'>"
                       "<x:is><x:t>na<![CDATA[me]]></x:t></x:is></x:c><x:c r = 'B1' t = 'str'><x:f>\"n\"</x:f>"
                       "<x:v>&#110;</x:v></x:c></x:row><x:row r='2'><x:c r='A2' t='inlineStr'><x:is><x:t>"
                       "a<![CDATA[<]]>b</x:t></x:is></x:c><x:c r='B2'><x:v>1.5</x:v></x:c></x:row>"
                       "</x:sheetData></x:worksheet>"}};
    write_workbook(dir.path() / "plain.xlsx", plain);
    write_workbook(dir.path() / "spelled.xlsx", spelled);
    const Table expected = read_table(dir.path() / "plain.xlsx");
    const Table table = read_table(dir.path() / "spelled.xlsx");
    EXPECT_EQ(table.names(), expected.names());
    EXPECT_EQ(table.row_count(), 1u) << "the dimension's row count is a hint, not the table's size";
    // Each column is compared as kind-and-text strings.
    for (std::size_t column = 0; column < expected.column_count(); ++column) {
        EXPECT_EQ(testing::kinded_cells(table, column), testing::kinded_cells(expected, column));
    }

    testing::WorkbookParts hostile;
    // A byte that is not valid UTF-8 in a sheet value makes read_table fail with the generic
    // message for the file.
    hostile.sheets = {{"S", sheet("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>caf\xE9</t></is></c></row>")}};
    write_workbook(dir.path() / "hostile.xlsx", hostile);
    EXPECT_EQ(testing::failure_message<FileReadError>([&] { read_table(dir.path() / "hostile.xlsx"); }),
              "Loomtide could not read \"hostile.xlsx\". The file may be damaged or locked.");
}

TEST(SheetReading, StoresARepeatedInlineTextOnce) {
    constexpr int ROWS = 5'000;
    const std::vector<std::string> countries = {"France", "Italy", "Spain"};
    std::string rows =
        "<row><c t=\"inlineStr\"><is><t>country</t></is></c><c t=\"inlineStr\"><is><t>email</t></is></c></row>";
    // Three countries alternate while each address is distinct.
    for (int i = 0; i < ROWS; ++i) {
        rows += "<row><c t=\"inlineStr\"><is><t>" + countries[i % 3] + "</t></is></c><c t=\"inlineStr\"><is><t>u" +
                std::to_string(i) + "@example.org</t></is></c></row>";
    }
    TempDir dir;
    testing::WorkbookParts parts;
    parts.sheets = {{"S", sheet(rows)}};
    write_workbook(dir.path() / "book.xlsx", parts);
    const Table table = read_table(dir.path() / "book.xlsx");
    ASSERT_EQ(table.row_count(), static_cast<std::size_t>(ROWS));
    // Row 4,999 takes countries[4,999 % 3], which is Italy.
    EXPECT_EQ(table.column(0)->text_at(ROWS - 1), countries[(ROWS - 1) % 3]);
    EXPECT_EQ(table.column(1)->text_at(ROWS - 1), "u4999@example.org");
    EXPECT_LE(table.column(0)->pool()->size(), static_cast<std::size_t>(ROWS + 3))
        << "each country should be stored once, beside the distinct addresses";
}

}  // namespace
}  // namespace loomtide
