/*
 * Checks the guards that run before any table is built. _validate_input_path accepts only
 * existing, non-empty files of at most 104,857,600 bytes whose last extension is .csv or .xlsx in
 * any case. _validate_xlsx_container reads a zip's entry list for the two required parts,
 * duplicate and unsafe names, encryption, per-entry and whole-archive compression ratios, total
 * declared size and entry count. write_archive can give entries declared sizes unrelated to their
 * stored bytes, because these checks read only the declarations. Each case compares the
 * FileReadError message, so which guard fires first is part of what is tested.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "core/errors.h"
#include "file_io/reading.h"
#include "read_archive_builder.h"
#include "support/failure.h"
#include "support/temp_dir.h"

namespace loomtide {
namespace {

using testing::ArchiveEntry;
using testing::TempDir;
using testing::write_archive;
using testing::write_file;
namespace fs = std::filesystem;

const std::string STRUCTURE = "This .xlsx file does not have a valid Excel file structure.";
const std::string UNSAFE = "This Excel file contains an unsafe internal path.";
const std::string PASSWORD = "Password-protected Excel files are not supported.";
// Raised both by one entry's ratio and by the whole archive's ratio.
const std::string RATIO = "This Excel file is compressed beyond the safe limit.";
const std::string EXPANDS = "This Excel file expands beyond the safe memory limit.";
const std::string TOO_MANY = "This Excel file contains too many internal parts to open safely.";
const std::string CHOOSE = "Choose an existing .xlsx or .csv file.";

// The message of the FileReadError that a body raises, or "(no error)".
constexpr auto failure_of = &loomtide::testing::failure_message<FileReadError>;

// A sparse file of exactly `size` bytes: no disk space is spent on the zeros.
void make_sparse(const fs::path& path, off_t size) {
    // O_TRUNC and ftruncate give a file of exactly `size` bytes without writing any data.
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
}

// The two parts every workbook must have, followed by the entries of a case.
std::vector<ArchiveEntry> with_required(std::vector<ArchiveEntry> extra) {
    // The required parts come first, so a case's extra entries are judged with the structure check
    // satisfied.
    std::vector<ArchiveEntry> entries = {{"[Content_Types].xml", "<Types/>"}, {"xl/workbook.xml", "<workbook/>"}};
    entries.insert(entries.end(), extra.begin(), extra.end());
    return entries;
}

// An entry that declares `uncompressed` bytes stored as `compressed` bytes: the container test
// reads only these declarations.
ArchiveEntry declared(const std::string& name, std::uint64_t uncompressed, std::size_t compressed) {
    // The stored bytes are `compressed` x's, while the fourth field carries the size the entry
    // declares.
    return {name, std::string(compressed, 'x'), 0, uncompressed, true};
}

TEST(InputPathGuard, RefusesWhatIsNotAnExistingSpreadsheetFile) {
    TempDir dir;
    write_file(dir / "Data.xls", "a\n");
    write_file(dir / "Data.txt", "a\n");
    write_file(dir / "data.csv.txt", "a\n");
    fs::create_directory(dir / "x.csv");
    // A directory named like a CSV and a missing file get the same message as a wrong extension.
    // Only the last suffix counts, so data.csv.txt fails.
    for (const char* name : {"Data.xls", "Data.txt", "data.csv.txt", "x.csv", "absent.csv"}) {
        EXPECT_EQ(failure_of([&] { _validate_input_path(dir / name); }), CHOOSE) << name;
    }
    write_file(dir / "Data.CSV", "a\n");
    write_file(dir / "Report.XLSX", "a\n");
    EXPECT_EQ(failure_of([&] { _validate_input_path(dir / "Data.CSV"); }), "(no error)");
    EXPECT_EQ(failure_of([&] { _validate_input_path(dir / "Report.XLSX"); }), "(no error)");
}

TEST(InputPathGuard, RefusesEmptyAndOversizedFilesAtTheLimit) {
    TempDir dir;
    write_file(dir / "empty.csv", "");
    EXPECT_EQ(failure_of([&] { _validate_input_path(dir / "empty.csv"); }), "This file is empty.");
    // 104,857,600 bytes passes. One byte more fails with the size message, not the structure one,
    // so size is judged before the file is opened as an archive.
    make_sparse(dir / "limit.csv", 104'857'600);
    EXPECT_EQ(failure_of([&] { _validate_input_path(dir / "limit.csv"); }), "(no error)");
    make_sparse(dir / "over.xlsx", 104'857'601);
    EXPECT_EQ(failure_of([&] { read_table(dir / "over.xlsx"); }), "This file is larger than the safe limit of 100 MB.");
}

TEST(ContainerGuard, RefusesWhatIsNotAWorkbookArchive) {
    TempDir dir;
    // CSV text under an .xlsx name is not a zip archive and fails as structure.
    write_file(dir / "csv.xlsx", "name,amount\nAnn,3\n");
    EXPECT_EQ(failure_of([&] { read_table(dir / "csv.xlsx"); }), STRUCTURE);
    write_archive(dir / "no_workbook.xlsx", {{"[Content_Types].xml", "<Types/>"}, {"xl/other.xml", "<x/>"}});
    EXPECT_EQ(failure_of([&] { read_table(dir / "no_workbook.xlsx"); }), STRUCTURE);
    write_archive(dir / "no_types.xlsx", {{"xl/workbook.xml", "<workbook/>"}});
    // list_sheets runs the same container check as read_table.
    EXPECT_EQ(failure_of([&] { list_sheets(dir / "no_types.xlsx"); }), STRUCTURE);
    // Names are compared exactly after backslashes became slashes.
    write_archive(dir / "upper.xlsx", {{"[Content_Types].xml", "<Types/>"}, {"XL/Workbook.xml", "<workbook/>"}});
    EXPECT_EQ(failure_of([&] { _validate_xlsx_container(dir / "upper.xlsx"); }), STRUCTURE);
    write_archive(dir / "backslash.xlsx", {{"[Content_Types].xml", "<Types/>"}, {"xl\\workbook.xml", "<workbook/>"}});
    EXPECT_EQ(failure_of([&] { _validate_xlsx_container(dir / "backslash.xlsx"); }), "(no error)");
    // Two entries of one name, which two readers could take for two different parts.
    write_archive(dir / "twice.xlsx", with_required({{"xl/styles.xml", "<a/>"}, {"xl/styles.xml", "<b/>"}}));
    EXPECT_EQ(failure_of([&] { read_table(dir / "twice.xlsx"); }), STRUCTURE);
    // A backslash name and its slash form count as one name, so they collide.
    write_archive(dir / "twice_slashed.xlsx", with_required({{"xl/styles.xml", "<a/>"}, {"xl\\styles.xml", "<b/>"}}));
    EXPECT_EQ(failure_of([&] { _validate_xlsx_container(dir / "twice_slashed.xlsx"); }), STRUCTURE);
}

TEST(ContainerGuard, TestsEachEntryInStoredOrder) {
    struct Case {
        const char* label;
        std::vector<ArchiveEntry> entries;
        std::string expected;
    };
    // Any entry built like this makes the check report password protection.
    ArchiveEntry encrypted{"xl/secret.xml", "xxxx", 1};
    // Incompressible bytes that keep the whole archive's ratio low, so only the entry is judged.
    const ArchiveEntry ballast{"xl/media/image1.png", std::string(80'000, 'y')};
    // Worked ratios: 10,485,760 over 10,486 is about 1,000 and passes at exactly 10 MiB;
    // 10,485,761 over 69,442 is about 151 and fails; 10,500,000 over 70,000 is exactly 150 and
    // passes. Entries are judged in stored order, so whichever of encryption, an unsafe name or a
    // high ratio comes first decides the message.
    const std::vector<Case> cases = {
        {"dot-dot component", with_required({{"xl/../evil.xml", "<x/>"}}), UNSAFE},
        {"absolute name", with_required({{"/xl/extra.xml", "<x/>"}}), UNSAFE},
        {"backslash dot-dot", with_required({{"xl\\..\\evil.xml", "<x/>"}}), UNSAFE},
        {"dots inside a name are fine", with_required({{"xl/..a/b..xml", "<x/>"}}), "(no error)"},
        {"encrypted entry", with_required({encrypted}), PASSWORD},
        {"encrypted before unsafe", with_required({encrypted, {"xl/../evil.xml", "<x/>"}}), PASSWORD},
        {"unsafe before encrypted", with_required({{"/evil.xml", "<x/>"}, encrypted}), UNSAFE},
        {"10 MiB at ratio 1000 passes", with_required({declared("xl/big.xml", 10'485'760, 10'486), ballast}),
         "(no error)"},
        {"one byte more at ratio 151 fails", with_required({declared("xl/big.xml", 10'485'761, 69'442), ballast}),
         RATIO},
        {"ratio 150 passes", with_required({declared("xl/big.xml", 10'500'000, 70'000)}), "(no error)"},
        {"encrypted after a bomb", with_required({declared("xl/big.xml", 10'485'761, 69'442), encrypted}), RATIO},
    };
    TempDir dir;
    for (const auto& c : cases) {
        const fs::path path = dir / "case.xlsx";
        write_archive(path, c.entries);
        EXPECT_EQ(failure_of([&] { _validate_xlsx_container(path); }), c.expected) << c.label;
    }
}

TEST(ContainerGuard, TestsTheWholeArchiveAfterEveryEntry) {
    TempDir dir;
    // Small entries may have any ratio, but not the archive as a whole.
    std::vector<ArchiveEntry> small;
    // Twenty entries each declare 1,000,000 over 1,000 stored bytes. Each is far under 10 MiB, but
    // together they declare 20,000,000 over about 20,000 stored bytes, which fails the archive's
    // ratio.
    for (int i = 0; i < 20; ++i) {
        small.push_back(declared("xl/part" + std::to_string(i) + ".xml", 1'000'000, 1'000));
    }
    write_archive(dir / "small.xlsx", with_required(small));
    EXPECT_EQ(failure_of([&] { _validate_xlsx_container(dir / "small.xlsx"); }), RATIO);
    // A later unsafe entry is found before the totals are judged.
    small.push_back({"../evil.xml", "<x/>"});
    write_archive(dir / "small_unsafe.xlsx", with_required(small));
    EXPECT_EQ(failure_of([&] { _validate_xlsx_container(dir / "small_unsafe.xlsx"); }), UNSAFE);

    std::vector<ArchiveEntry> large;
    // 51 entries of 10,485,760 declared bytes. Each ratio is about 149.8, under the entry limit,
    // but the total exceeds the expansion limit.
    for (int i = 0; i < 51; ++i) {
        large.push_back(declared("xl/part" + std::to_string(i) + ".xml", 10'485'760, 70'000));
    }
    write_archive(dir / "large.xlsx", with_required(large));
    EXPECT_EQ(failure_of([&] { _validate_xlsx_container(dir / "large.xlsx"); }), EXPANDS);
    // Fifty entries declare exactly 524,288,000 bytes. Taking 100 from the last leaves room for
    // the 19 bytes of the two required parts.
    large.pop_back();
    large.back().declared_size -= 100;  // the two required parts bring the total to just under the limit
    write_archive(dir / "large_enough.xlsx", with_required(large));
    EXPECT_EQ(failure_of([&] { _validate_xlsx_container(dir / "large_enough.xlsx"); }), "(no error)");
}

TEST(ContainerGuard, CountsEntriesBeforeLookingAtThem) {
    TempDir dir;
    std::vector<ArchiveEntry> entries;
    // 20,000 entries plus an unsafe name give TOO_MANY, not UNSAFE, so the count is judged before
    // any name.
    for (int i = 0; i < 20'000; ++i) {
        entries.push_back({"p" + std::to_string(i), ""});
    }
    entries.push_back({"../evil.xml", ""});
    write_archive(dir / "many.xlsx", entries);
    EXPECT_EQ(failure_of([&] { read_table(dir / "many.xlsx"); }), TOO_MANY);
    entries.pop_back();
    // Dropping the unsafe entry and renaming two to the required parts leaves exactly 20,000
    // entries, which pass.
    entries[0].name = "[Content_Types].xml";
    entries[1].name = "xl/workbook.xml";
    write_archive(dir / "enough.xlsx", entries);
    EXPECT_EQ(failure_of([&] { _validate_xlsx_container(dir / "enough.xlsx"); }), "(no error)");
}

TEST(ContainerGuard, ListSheetsOfACsvPathTouchesNothing) {
    // For a CSV path, list_sheets returns an empty list without the path existing, while a missing
    // .xlsx path fails.
    EXPECT_TRUE(list_sheets("/nonexistent/folder/data.csv").empty());
    EXPECT_TRUE(list_sheets("/nonexistent/folder/data.CSV").empty());
    EXPECT_EQ(failure_of([] { list_sheets("/nonexistent/folder/book.xlsx"); }), CHOOSE);
}

}  // namespace
}  // namespace loomtide
