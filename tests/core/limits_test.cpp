/*
 * Checks the size limits applied to tables: at most 1,000,000 rows, 500 columns and 32,767 code
 * points of text in a cell. message_of runs either the output check or the input check with a
 * context word. It returns the caught message, or an empty string when nothing is thrown, so each
 * case reads as one comparison.
 */
#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/limits.h"
#include "support/table_builder.h"

namespace loomtide {
namespace {

using namespace loomtide::testing;

// Values run from 0 to rows - 1; only the row count matters to these tests.
ColumnPtr integer_column(std::size_t rows) {
    ColumnBuilder builder(rows);
    for (std::size_t i = 0; i < rows; ++i) {
        builder.append_integer(static_cast<std::int64_t>(i));
    }
    return builder.finish();
}

std::string repeat(const std::string& piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) {
        out += piece;
    }
    return out;
}

template <typename Error>
std::string message_of(const Table& table, const std::string& context = "file") {
    try {
        // WorkflowError selects the output-size check, which words its message for a result; any
        // other type runs validate_dataframe_limits with the given context.
        if constexpr (std::is_same_v<Error, WorkflowError>) {
            ensure_output_size(table);
        } else {
            validate_dataframe_limits(table, context);
        }
    } catch (const Error& error) {
        return error.what();
    }
    return "";
}

TEST(Limits, RowBoundary) {
    EXPECT_EQ(message_of<FileReadError>(Table({"A"}, {integer_column(1'000'000)})), "");
    Table over({"A"}, {integer_column(1'000'001)});
    // One row over the limit fails, while exactly the limit passes.
    EXPECT_EQ(message_of<FileReadError>(over), "This file has more than 1,000,000 rows, which exceeds the safe limit.");
    EXPECT_EQ(message_of<WorkflowError>(over),
              "This result has more than 1,000,000 rows, which exceeds the safe limit.");
}

TEST(Limits, ColumnBoundaryComesAfterRows) {
    auto column = integer_column(1);
    // One column object is reused under 500 identical names; only the count is measured.
    Table wide(std::vector<std::string>(500, "c"), std::vector<ColumnPtr>(500, column));
    EXPECT_EQ(message_of<FileReadError>(wide), "");
    Table wider(std::vector<std::string>(501, "c"), std::vector<ColumnPtr>(501, column));
    // The context word takes the place of "file" in the message.
    EXPECT_EQ(message_of<FileReadError>(wider, "result"),
              "This result has more than 500 columns, which exceeds the safe limit.");
}

TEST(Limits, CellTextCountsCodePoints) {
    const std::string emoji = "\xF0\x9F\x98\x80";  // one character, four bytes
    struct Case {
        std::string text;
        bool passes;
    };
    // Lengths count code points, so 32767 repeats of a multi-byte piece pass although they take
    // several times as many bytes, and 32768 repeats fail.
    const std::vector<Case> cases = {
        {std::string(32767, 'x'), true}, {std::string(32768, 'x'), false},  {repeat(emoji, 32767), true},
        {repeat(emoji, 32768), false},   {repeat("\xC3\xA9", 32767), true},
    };
    for (const auto& c : cases) {
        Table table = make_table({{"Notes", {T(c.text), I(1)}}});
        const std::string message = message_of<FileReadError>(table);
        EXPECT_EQ(message.empty(), c.passes) << c.text.size() << " bytes";
        if (!c.passes) {
            EXPECT_EQ(message, "This file contains text longer than 32,767 characters in one cell.");
        }
    }
}

TEST(Limits, OnlyTheColumnsOwnCellsAreMeasuredNotItsSharedTexts) {
    // Rows kept from a column share its stored texts, the overlong one that was dropped too.
    Table table = make_table({{"Notes", {T(std::string(32768, 'x')), T("short")}}});
    // The kept row shares storage with the dropped overlong text, yet only its own cell is
    // measured, so it passes.
    const Table kept = table.gather_rows(RowIndices{1});
    EXPECT_EQ(message_of<FileReadError>(kept), "");
    EXPECT_EQ(message_of<FileReadError>(table), "This file contains text longer than 32,767 characters in one cell.");
}

TEST(Limits, OnlyTextColumnsAreMeasured) {
    // A real column is never measured, whatever its values.
    Table reals = make_table({{"A", {R(1.2345678901234567e-300), M()}}});
    EXPECT_EQ(message_of<FileReadError>(reals), "");
}

}  // namespace
}  // namespace loomtide
