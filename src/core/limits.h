#pragma once

#include <cstdint>
#include <string>

#include "core/table.h"

// The fixed safety limits of the program. There is no setting that changes them.
namespace loomtide {

inline constexpr std::uint64_t MAX_INPUT_BYTES = 104'857'600;              // one input file (100 MiB)
inline constexpr std::uint64_t MAX_COMBINE_BYTES = 262'144'000;            // files combined at once (250 MiB)
inline constexpr std::uint64_t MAX_XLSX_UNCOMPRESSED_BYTES = 524'288'000;  // declared ZIP entry sizes (500 MiB)
inline constexpr std::uint64_t MAX_XLSX_ENTRIES = 20'000;
inline constexpr std::uint64_t MAX_XLSX_COMPRESSION_RATIO = 150;
inline constexpr std::size_t MAX_ROWS = 1'000'000;
inline constexpr std::size_t MAX_COLUMNS = 500;
inline constexpr std::size_t MAX_CELL_TEXT = 32'767;  // code points in one cell
inline constexpr std::size_t MAX_COMBINE_FILES = 50;
inline constexpr std::size_t MAX_SPLIT_GROUPS = 500;
inline constexpr std::uint64_t MAX_WORKFLOW_BYTES = 2'097'152;  // the automation file (2 MiB)
inline constexpr std::size_t MAX_WORKFLOWS = 500;
inline constexpr std::size_t MAX_ACTIONS = 100;
inline constexpr std::size_t MAX_FORMULA_LENGTH = 2'000;
inline constexpr std::size_t MAX_FORMULA_NODES = 200;
inline constexpr std::size_t MAX_TEXT_SETTING = 32'767;

/// Tests a table against the row, column and cell-text limits, in that order; `context` is
/// "file" or "result" and appears in the message. Raises FileReadError; a table beyond a limit
/// is refused as a whole, never truncated.
void validate_dataframe_limits(const Table& table, const std::string& context = "file");

/// The same test with context "result", raising WorkflowError: a too-large result is a failure
/// of the automation or task, not of a file.
void ensure_output_size(const Table& table);

}  // namespace loomtide
