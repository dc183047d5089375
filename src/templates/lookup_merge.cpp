/*
 * Joins columns of an information table onto a main table by a shared key, and turns a
 * comma-separated request into column names. lookup_merge checks both tables for the key and the
 * information table for every requested column, and refuses repeated keys. It then matches each
 * main key to an information row and gathers the added columns through those matches.
 * requested_information_columns produces the name list that lookup_merge takes.
 */
#include "templates/lookup_merge.h"

#include <algorithm>

#include "core/errors.h"
#include "core/limits.h"
#include "core/row_hashing.h"
#include "core/text.h"

namespace loomtide {

Table lookup_merge(const Table& main, const Table& information, const std::string& key,
                   const std::vector<std::string>& columns) {
    const auto main_key = main.find(key);
    const auto information_key = information.find(key);
    // When either table lacks the key, the error offers the names both tables share as possible
    // keys.
    if (!main_key || !information_key) {
        std::vector<std::string> common;
        for (const auto& name : main.names()) {
            if (information.has_column(name)) {
                common.push_back(name);
            }
        }
        throw MissingColumnError(key, common);
    }
    for (const auto& name : columns) {
        if (!information.has_column(name)) {
            throw MissingColumnError(name, information.names());
        }
    }
    const Column& keys = *information.column(*information_key);
    // Each distinct key forms one group, so fewer groups than rows means a key repeats; e.g. keys
    // 1, 2, 2 give two groups for three rows.
    if (group_cells(keys).group_count() != keys.size()) {
        throw WorkflowError("The information file contains more than one row for the same \"" + key + "\".");
    }

    // A column named twice in the request is added once: one table never holds a name twice.
    std::vector<std::string> added;
    for (const auto& name : columns) {
        // Names main already has are skipped so the result never holds a column name twice.
        if (name != key && !main.has_column(name) && std::find(added.begin(), added.end(), name) == added.end()) {
            added.push_back(name);
        }
    }

    Table result = main;
    if (!added.empty()) {
        // Keys that match nothing, in particular a number against a text, give -1: missing cells.
        const std::vector<std::int64_t> matches = match_rows(keys, *main.column(*main_key));
        for (const auto& name : added) {
            const Column& source = *information.column(*information.find(name));
            result = result.with_column_appended(name, source.gather_or_missing(matches));
        }
    }
    ensure_output_size(result);
    return result;
}

std::vector<std::string> requested_information_columns(const Table& main, const Table& information,
                                                       std::string_view listed) {
    std::vector<std::string> columns;
    while (true) {
        const std::size_t comma = listed.find(',');
        // A list with no comma yields one piece, the whole trimmed string; e.g. " a, ,b" gives a
        // and b.
        const std::string_view piece = trim_whitespace(listed.substr(0, comma));
        if (!piece.empty()) {
            columns.emplace_back(piece);
        }
        if (comma == std::string_view::npos) {
            break;
        }
        listed.remove_prefix(comma + 1);
    }
    if (columns.empty()) {
        for (const auto& name : information.names()) {
            if (!main.has_column(name)) {
                columns.push_back(name);
            }
        }
    }
    return columns;
}

}  // namespace loomtide
