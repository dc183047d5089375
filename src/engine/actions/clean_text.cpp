/*
 * Applies one operation (trim, uppercase or lowercase) to each listed column in turn. Each column
 * is rebuilt and replaces the old one at its position in a copied table. Cells that are not text
 * are first turned into their text form, missing cells stay missing, and every rebuilt column is a
 * text column.
 */
#include "engine/actions/clean_text.h"

#include <cstdint>
#include <string>
#include <vector>

#include "core/cell_ops.h"
#include "core/errors.h"
#include "core/format.h"
#include "core/text.h"
#include "engine/common.h"

namespace loomtide::actions::clean_text {

namespace {

enum class Operation { trim, uppercase, lowercase };

ColumnPtr cleaned(const Column& column, Operation operation) {
    ColumnBuilder builder(column.size());
    std::string scratch;
    for (std::size_t row = 0; row < column.size(); ++row) {
        if (column.is_missing(row)) {
            builder.append_missing();
            continue;
        }
        // Text cells are read in place. Other kinds are rendered into scratch, which is reused
        // across rows, and the view into it is appended before the next row overwrites it.
        std::string_view text;
        if (column.cell_kind(row) == CellKind::text) {
            text = column.text_at(row);
        } else {
            scratch = text_form(column.cell(row));
            text = scratch;
        }
        switch (operation) {
            case Operation::trim:
                builder.append_text(trim_whitespace(text));
                break;
            case Operation::uppercase:
                builder.append_text(to_upper(text));
                break;
            case Operation::lowercase:
                builder.append_text(to_lower(text));
                break;
        }
    }
    return builder.finish(ColumnKind::text);
}

}  // namespace

StepOutcome apply(const Table& table, const SettingValue& params) {
    std::vector<SettingValue> columns;
    const SettingValue& listed = setting(params, "columns");
    // An empty or non-array columns list falls back to the single column parameter.
    if (listed.is_array() && !listed.empty()) {
        columns.assign(listed.begin(), listed.end());
    } else {
        columns.push_back(setting(params, "column"));
    }
    const std::string operation_name = setting_text(params, "operation", "trim");
    // Each column is replaced in result, so later names are looked up in the updated table, and a
    // column listed twice is cleaned twice.
    Table result = table;
    for (const auto& entry : columns) {
        const std::string name = require_column(result, entry);
        Operation operation;
        if (operation_name == "trim") {
            operation = Operation::trim;
        } else if (operation_name == "uppercase") {
            operation = Operation::uppercase;
        } else if (operation_name == "lowercase") {
            operation = Operation::lowercase;
        } else {
            throw WorkflowError("Clean text has an invalid option.");
        }
        const std::size_t position = *result.find(name);
        result = result.with_column_replaced(position, cleaned(*result.column(position), operation));
    }
    // Counts list entries, duplicates included.
    return {std::move(result),
            "Text cleaned in " + group_thousands(static_cast<std::int64_t>(columns.size())) + " column(s)"};
}

}  // namespace loomtide::actions::clean_text
