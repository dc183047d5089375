/*
 * Finds which records were added, removed or changed between two tables that are matched by an
 * identifier column. recommend_identifier scores the shared column names by a name hint and then
 * by uniqueness, and choose_identifier takes a typed name first. compare_exports refuses an
 * identifier that is missing or repeated, matches the rows one to one, and flags each shared
 * column cell that differs by text form. It then builds a table of Change, the identifier and
 * Old/New value columns for the kinds asked for. The shape is checked before any value column is
 * built and checked again once the table is complete.
 */
#include "templates/compare_exports.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <string_view>
#include <utility>

#include "core/cell_ops.h"
#include "core/errors.h"
#include "core/limits.h"
#include "core/row_hashing.h"
#include "core/text.h"

namespace loomtide {

namespace {

// The text a missing cell takes when it is compared against a cell of another kind.
constexpr std::string_view EMPTY_MARK = "<empty>";

// Distinct non-missing values over the row count, an empty table counting as one row.
double uniqueness(const Column& column) {
    const std::size_t rows = column.size();
    // A column of no rows scores 0. Example otherwise: four rows whose cells form three groups,
    // one of them missing, score (3 − 1) / 4 = 0.5.
    if (rows == 0) {
        return 0.0;
    }
    const RowGroups groups = group_cells(column);
    std::size_t distinct = groups.group_count();
    for (std::uint32_t first : groups.first_row_of_group) {
        // Only one group is subtracted, the first one whose first row is missing.
        if (column.is_missing(first)) {
            --distinct;  // missing cells lower the ratio but are no value
            break;
        }
    }
    return static_cast<double>(distinct) / static_cast<double>(rows);
}

bool has_name_bonus(const std::string& name) {
    static constexpr std::array<std::string_view, 5> hints = {"id", "email", "number", "code", "key"};
    // The match is on a substring of the case-folded name, so "CustomerID" folds to "customerid"
    // and gets the bonus through "id".
    const std::string folded = case_fold(name);
    return std::any_of(hints.begin(), hints.end(),
                       [&](std::string_view hint) { return folded.find(hint) != std::string::npos; });
}

// The cell as the change test sees it: its text form, "<empty>" for a missing cell.
std::string change_text(const CellRef& cell) {
    return cell.is_missing() ? std::string(EMPTY_MARK) : text_form(cell);
}

// Whether two cells differ by text form. Cells of one kind are compared by value where equal
// values and equal text forms coincide (a real's shortest form is unique to its bits).
bool cells_differ_as_text(const Column& a, std::size_t row_a, const Column& b, std::size_t row_b) {
    const CellKind kind = a.cell_kind(row_a);
    if (kind == b.cell_kind(row_b)) {
        if (kind == CellKind::text) {
            return a.text_at(row_a) != b.text_at(row_b);
        }
        // Cells of one non-text kind are compared by their raw payload, without building any text.
        return a.payload()[row_a] != b.payload()[row_b];
    }
    return change_text(a.cell(row_a)) != change_text(b.cell(row_b));
}

void refuse_repeated_identifiers(const Column& column, const std::string& key) {
    // The group count falls below the row count as soon as any value repeats; without this the
    // one-to-one row maps below could not hold.
    if (group_cells(column).group_count() != column.size()) {
        throw WorkflowError("\"" + key + "\" contains duplicates. Choose a column that identifies each record once.");
    }
}

// Refuses a change table of too many rows or columns before any of it is built: a stand-in of
// that shape, whose columns all share one column of missing cells, fails the same test.
void refuse_oversized_shape(std::size_t rows, std::size_t columns) {
    // Within the limits nothing is built.
    if (rows <= MAX_ROWS && columns <= MAX_COLUMNS) {
        return;
    }
    ColumnBuilder blank(rows);
    for (std::size_t i = 0; i < rows; ++i) {
        blank.append_missing();
    }
    // One column of `rows` missing cells is shared by every column, so the check costs one
    // column's memory whatever the column count.
    const ColumnPtr shared_blank = blank.finish(ColumnKind::real);
    ensure_output_size(Table(std::vector<std::string>(columns), std::vector<ColumnPtr>(columns, shared_blank)));
}

}  // namespace

// Candidates come in the left table's column order and are found in the right by exact name. The
// score is the lower uniqueness of the two sides.
std::optional<std::string> recommend_identifier(const Table& left, const Table& right) {
    std::optional<std::string> best;
    bool best_bonus = false;
    double best_uniqueness = 0.0;
    for (std::size_t c = 0; c < left.column_count(); ++c) {
        const std::string& name = left.name(c);
        const auto other = right.find(name);
        if (!other) {
            continue;
        }
        const bool bonus = has_name_bonus(name);
        const double score = std::min(uniqueness(*left.column(c)), uniqueness(*right.column(*other)));
        // Ordered by bonus, then score, then name, a greater name winning a full tie. Example:
        // "Email" with the bonus beats a more unique "Name" without it.
        const bool better =
            !best || bonus > best_bonus ||
            (bonus == best_bonus && (score > best_uniqueness || (score == best_uniqueness && name > *best)));
        if (better) {
            best = name;
            best_bonus = bonus;
            best_uniqueness = score;
        }
    }
    return best;
}

std::string choose_identifier(const Table& left, const Table& right, std::string_view typed) {
    const std::string_view trimmed = trim_whitespace(typed);
    // A typed name is returned without checking that either table has it; compare_exports raises
    // MissingColumnError for an absent one.
    if (!trimmed.empty()) {
        return std::string(trimmed);
    }
    if (std::optional<std::string> recommended = recommend_identifier(left, right)) {
        return std::move(*recommended);
    }
    throw WorkflowError("These files have no common column to identify records.");
}

CompareResult compare_exports(const Table& older, const Table& newer, const std::string& key,
                              const std::optional<std::vector<std::string>>& include) {
    const auto older_key = older.find(key);
    const auto newer_key = newer.find(key);
    if (!older_key || !newer_key) {
        // The error lists the shared names in the older table's column order.
        std::vector<std::string> common;
        for (const auto& name : older.names()) {
            if (newer.has_column(name)) {
                common.push_back(name);
            }
        }
        throw MissingColumnError(key, common);
    }
    const Column& old_ids = *older.column(*older_key);
    const Column& new_ids = *newer.column(*newer_key);
    refuse_repeated_identifiers(old_ids, key);
    refuse_repeated_identifiers(new_ids, key);

    // For each newer row, the older row with the same identifier, if any.
    const std::vector<std::int64_t> older_of_newer = match_rows(old_ids, new_ids);
    std::vector<std::int64_t> newer_of_older(older.row_count(), -1);
    RowIndices added_rows;  // newer rows, newer order
    for (std::size_t row = 0; row < older_of_newer.size(); ++row) {
        if (older_of_newer[row] < 0) {
            added_rows.push_back(static_cast<std::uint32_t>(row));
        } else {
            newer_of_older[static_cast<std::size_t>(older_of_newer[row])] = static_cast<std::int64_t>(row);
        }
    }
    RowIndices removed_rows;  // older rows, older order
    RowIndices common_rows;   // older rows, older order
    // Each older row is either removed or common, in older order.
    for (std::size_t row = 0; row < newer_of_older.size(); ++row) {
        (newer_of_older[row] < 0 ? removed_rows : common_rows).push_back(static_cast<std::uint32_t>(row));
    }

    struct Shared {
        std::size_t older_index;
        std::size_t newer_index;
    };
    std::vector<Shared> shared;
    // Shared value columns follow the older table's order, leave out the key and are found in the
    // newer table by name; columns in only one table are never compared.
    for (std::size_t c = 0; c < older.column_count(); ++c) {
        if (older.name(c) == key) {
            continue;
        }
        if (const auto n = newer.find(older.name(c))) {
            shared.push_back({c, *n});
        }
    }

    // Column by column, which common identifiers differ in that column.
    std::vector<std::vector<std::uint8_t>> differs(shared.size());
    // A common row counts as changed when any shared column differs for it.
    std::vector<std::uint8_t> is_changed(common_rows.size(), 0);
    for (std::size_t s = 0; s < shared.size(); ++s) {
        const Column& a = *older.column(shared[s].older_index);
        const Column& b = *newer.column(shared[s].newer_index);
        auto& flags = differs[s];
        flags.assign(common_rows.size(), 0);
        for (std::size_t i = 0; i < common_rows.size(); ++i) {
            const std::size_t old_row = common_rows[i];
            const auto new_row = static_cast<std::size_t>(newer_of_older[old_row]);
            if (cells_differ_as_text(a, old_row, b, new_row)) {
                flags[i] = 1;
                is_changed[i] = 1;
            }
        }
    }
    RowIndices changed_common;  // positions in common_rows, older order
    for (std::size_t i = 0; i < common_rows.size(); ++i) {
        if (is_changed[i]) {
            changed_common.push_back(static_cast<std::uint32_t>(i));
        }
    }

    // The counts are taken over all records, before `include` narrows what the table shows.
    CompareResult result;
    result.added = static_cast<std::int64_t>(added_rows.size());
    result.removed = static_cast<std::int64_t>(removed_rows.size());
    result.changed = static_cast<std::int64_t>(changed_common.size());

    const auto wanted = [&](const char* kind) {
        // Kinds are matched as exact strings; unknown entries in `include` select nothing.
        return !include || std::find(include->begin(), include->end(), kind) != include->end();
    };
    const std::size_t added_count = wanted("added") ? added_rows.size() : 0;
    const std::size_t removed_count = wanted("removed") ? removed_rows.size() : 0;
    const std::size_t changed_count = wanted("changed") ? changed_common.size() : 0;
    const std::size_t total = added_count + removed_count + changed_count;
    if (total == 0) {
        // Nothing to show: the returned table is the default one, still passed through the size
        // check.
        ensure_output_size(result.dataframe);
        return result;
    }

    // Value columns in order of first use: New columns from added rows, Old columns from removed
    // rows, then the Old/New pairs of changed rows as their differing columns first turn up.
    std::vector<std::size_t> first_change(shared.size(), changed_count);
    std::size_t column_total = 2 + (added_count > 0 ? shared.size() : 0) + (removed_count > 0 ? shared.size() : 0);
    for (std::size_t s = 0; s < shared.size(); ++s) {
        for (std::size_t i = 0; i < changed_count; ++i) {
            if (differs[s][changed_common[i]]) {
                first_change[s] = i;
                column_total += (added_count > 0 ? 0 : 1) + (removed_count > 0 ? 0 : 1);
                break;
            }
        }
    }
    // Refused on the computed shape before any change column is built.
    refuse_oversized_shape(total, column_total);

    // "Change" and the identifier: every row fills both.
    auto change_pool = std::make_shared<StringPool>();
    const std::uint32_t added_text = change_pool->add("Added");
    const std::uint32_t removed_text = change_pool->add("Removed");
    const std::uint32_t changed_text = change_pool->add("Changed");
    ColumnBuilder change(change_pool, total);
    // Identifiers are taken from the newer table for added rows and from the older table for the
    // rest; matched rows hold equal values there.
    ColumnBuilder identifier(total);
    for (std::size_t i = 0; i < added_count; ++i) {
        change.append_pooled_text(added_text);
        identifier.append_from(new_ids, added_rows[i]);
    }
    for (std::size_t i = 0; i < removed_count; ++i) {
        change.append_pooled_text(removed_text);
        identifier.append_from(old_ids, removed_rows[i]);
    }
    for (std::size_t i = 0; i < changed_count; ++i) {
        change.append_pooled_text(changed_text);
        identifier.append_from(old_ids, common_rows[changed_common[i]]);
    }
    std::vector<std::string> names = {"Change", key};
    std::vector<ColumnPtr> columns = {change.finish(), identifier.finish()};

    // Stable, so columns that first differ at the same changed row keep the older table's order,
    // and never-differing columns sort last.
    std::vector<std::size_t> by_first_change(shared.size());
    std::iota(by_first_change.begin(), by_first_change.end(), 0);
    std::stable_sort(by_first_change.begin(), by_first_change.end(),
                     [&](std::size_t x, std::size_t y) { return first_change[x] < first_change[y]; });

    const auto value_column = [&](std::size_t s, bool newer_side) {
        // Rows left at -1 become missing cells: a New column has no value on removed rows, an Old
        // column none on added rows, and on changed rows a column shows values only where it
        // differs.
        std::vector<std::int64_t> rows(total, -1);
        std::size_t out = 0;
        for (std::size_t i = 0; i < added_count; ++i, ++out) {
            if (newer_side) {
                rows[out] = added_rows[i];
            }
        }
        for (std::size_t i = 0; i < removed_count; ++i, ++out) {
            if (!newer_side) {
                rows[out] = removed_rows[i];
            }
        }
        for (std::size_t i = 0; i < changed_count; ++i, ++out) {
            const std::size_t position = changed_common[i];
            if (differs[s][position]) {
                const std::size_t old_row = common_rows[position];
                rows[out] = newer_side ? newer_of_older[old_row] : static_cast<std::int64_t>(old_row);
            }
        }
        const Table& side = newer_side ? newer : older;
        const std::size_t index = newer_side ? shared[s].newer_index : shared[s].older_index;
        // Both halves are named after the older table's column, which is the newer one's name as
        // well since they were matched by name.
        names.push_back((newer_side ? "New " : "Old ") + older.name(shared[s].older_index));
        columns.push_back(side.column(index)->gather_or_missing(rows));
    };
    std::vector<std::uint8_t> new_used(shared.size(), 0);
    std::vector<std::uint8_t> old_used(shared.size(), 0);
    // When added rows are shown every shared column already has its New column, so changed rows
    // reuse it instead of getting a second one.
    if (added_count > 0) {
        for (std::size_t s = 0; s < shared.size(); ++s) {
            value_column(s, true);
            new_used[s] = 1;
        }
    }
    if (removed_count > 0) {
        for (std::size_t s = 0; s < shared.size(); ++s) {
            value_column(s, false);
            old_used[s] = 1;
        }
    }
    for (std::size_t s : by_first_change) {
        if (first_change[s] == changed_count) {
            // Relies on the sort putting every never-differing column at the end.
            break;  // this column and all after it never differ
        }
        // A pair is added Old before New, and only the half not already present.
        if (!old_used[s]) {
            value_column(s, false);
        }
        if (!new_used[s]) {
            value_column(s, true);
        }
    }

    result.dataframe = Table(std::move(names), std::move(columns));
    // The finished table is checked again.
    ensure_output_size(result.dataframe);
    return result;
}

}  // namespace loomtide
