#pragma once

#include <string>
#include <vector>

#include "core/models.h"
#include "core/table.h"

// Whether an automation can run on a table at all, asked before a run.
namespace loomtide {

/// The column names the steps name, in step order, duplicates kept, absent and empty ones left
/// out. Not included: new names ("new_name", a calculated column's "name"), the single "column"
/// of "clean_text", and names a formula uses without brackets.
std::vector<std::string> required_columns(const Workflow& workflow);

/// Stops at the first problem: no steps, an invalid definition, a step without handler, then
/// the first required column, in step order, that neither the table has nor an earlier step
/// makes (MissingColumnError listing the table's columns). Each step is checked against the
/// columns as the earlier steps leave them: calculated columns and new names of renames added,
/// renamed, deleted and not-kept columns gone. Reads column names only.
void validate_workflow(const Table& table, const Workflow& workflow);

}  // namespace loomtide
