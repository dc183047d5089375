#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/models.h"

// Matching an automation to a file whose columns were renamed: which columns of the file the
// steps read, which of those the file lacks, and the automation rewritten to read other columns.
namespace loomtide {

/// From the name of a column an automation reads to the file's column it should read instead.
using ColumnMapping = std::map<std::string, std::string>;

/// The columns of the file that the steps read, in step order, each once: every name that
/// `required_columns` lists, the single column of "clean_text" and the bare names of formulas
/// that could name a column, except names that an earlier step makes (a calculated column, a
/// rename's new name): those are read from the step's result, not from the file.
std::vector<std::string> file_columns_read(const Workflow& workflow);

/// The columns of `file_columns_read` that `file_columns` lacks, in the same order: one per
/// column the user has to match before the automation can run on that file.
std::vector<std::string> unmatched_columns(const Workflow& workflow, const std::vector<std::string>& file_columns);

/// Refuses a mapping before anything runs: a column the automation does not read from the file
/// (WorkflowError) or a target the file lacks (MissingColumnError listing the file's columns).
void check_column_mapping(const Workflow& workflow, const ColumnMapping& mapping,
                          const std::vector<std::string>& file_columns);

/// A copy of an automation of kind "steps" in which every reference to a mapped column of the
/// file is replaced: the settings `file_columns_read` reads, the bracketed names of formulas and
/// a bare formula name that is exactly a whole mapped name (written bare again when the new name
/// allows it, else in brackets). New names, values and find texts stay; a reference to a column
/// that an earlier step makes stays too. The copy passes the definition check (WorkflowError
/// otherwise, also for another kind and for a formula that could not name the new column).
Workflow rename_column_references(const Workflow& workflow, const ColumnMapping& mapping);

}  // namespace loomtide
