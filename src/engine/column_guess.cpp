/*
 * Guesses which file column a column that an automation reads, but the file lacks, became. Names
 * are compared in a normalised form. An exact normalised match wins outright, and only when there
 * is none does a bounded edit-distance search run. A tie at either stage gives no guess.
 * propose_column_matches offers only the file columns the automation does not already read.
 */
#include "engine/column_guess.h"

#include <algorithm>
#include <cstddef>
#include <set>

#include "core/text.h"
#include "engine/column_mapping.h"

namespace loomtide {

namespace {

// Longer names get no guess by edit distance: column names are short, and the distance costs
// the product of the two lengths.
constexpr std::size_t kLongestCompared = 100;

// The name as the guesses compare it: case-folded, without white space, "_" and "-".
std::u32string comparable(std::string_view name) {
    const std::string folded = case_fold(name);
    std::u32string out;
    std::size_t pos = 0;
    // Folding happens before the code-point walk, so the removal works on folded characters;
    // guess_column checks that both names are valid UTF-8 before calling this.
    while (pos < folded.size()) {
        const char32_t c = next_codepoint(folded, pos);
        if (!is_unicode_whitespace(c) && c != U'_' && c != U'-') {
            out.push_back(c);
        }
    }
    return out;
}

// Levenshtein distance kept in two rows of b.size()+1 entries. After each row the swap leaves the
// newest row in previous, which is why the result is read from there; an empty a returns b's
// length.
std::size_t edit_distance(const std::u32string& a, const std::u32string& b) {
    std::vector<std::size_t> previous(b.size() + 1);
    std::vector<std::size_t> current(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        previous[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t replace = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, replace});
        }
        std::swap(previous, current);
    }
    return previous[b.size()];
}

// The one name of `names`, or nothing when there is none or several.
std::optional<std::string> only(const std::set<std::string>& names) {
    if (names.size() != 1) {
        return std::nullopt;
    }
    return *names.begin();
}

}  // namespace

std::optional<std::string> guess_column(std::string_view missing, const std::vector<std::string>& candidates) {
    if (!is_valid_utf8(missing)) {
        return std::nullopt;
    }
    const std::u32string wanted = comparable(missing);
    // A name made only of blanks, "_" and "-" normalises to nothing and would equal every
    // candidate that also normalises to nothing, so it gets no guess.
    if (wanted.empty()) {
        return std::nullopt;
    }
    std::vector<std::pair<std::string, std::u32string>> compared;
    std::set<std::string> equal;
    for (const std::string& candidate : candidates) {
        if (!is_valid_utf8(candidate)) {
            continue;
        }
        std::u32string form = comparable(candidate);
        if (form == wanted) {
            // A set, so a candidate listed twice counts once and cannot tie with itself.
            equal.insert(candidate);
        }
        compared.emplace_back(candidate, std::move(form));
    }
    // Several equal forms, such as "Unit Price" and "unit_price" for "unitprice", give nothing
    // here, with no fallback to edit distance.
    if (!equal.empty()) {
        return only(equal);
    }
    if (wanted.size() > kLongestCompared) {
        return std::nullopt;
    }
    // A third of the normalised length, at least 1: "unitprice" (9) allows 3 and "qty" (3) allows
    // 1. best starts one above the limit, so a farther candidate is never taken.
    const std::size_t limit = std::max<std::size_t>(1, wanted.size() / 3);
    std::size_t best = limit + 1;
    std::set<std::string> closest;
    for (const auto& [candidate, form] : compared) {
        const std::size_t apart =
            form.size() > wanted.size() ? form.size() - wanted.size() : wanted.size() - form.size();
        // The length difference is a lower bound on the edit distance, so these candidates are
        // skipped without computing it.
        if (apart > limit || form.size() > kLongestCompared) {
            continue;
        }
        const std::size_t distance = edit_distance(wanted, form);
        // A strictly smaller distance replaces the set, while an equal one joins it; only() then
        // turns a tie into no guess.
        if (distance < best) {
            best = distance;
            closest = {candidate};
        } else if (distance == best) {
            closest.insert(candidate);
        }
    }
    return only(closest);
}

std::vector<ColumnMatch> propose_column_matches(const Workflow& workflow,
                                                const std::vector<std::string>& file_columns) {
    // Columns the steps already read are not offered, so a missing column is not guessed onto one
    // the automation still uses under its own name.
    const std::vector<std::string> read = file_columns_read(workflow);
    const std::set<std::string> in_use(read.begin(), read.end());
    std::vector<std::string> free_columns;
    for (const std::string& column : file_columns) {
        if (!in_use.contains(column)) {
            free_columns.push_back(column);
        }
    }
    std::vector<ColumnMatch> matches;
    for (std::string& missing : unmatched_columns(workflow, file_columns)) {
        std::optional<std::string> guess = guess_column(missing, free_columns);
        matches.push_back({std::move(missing), std::move(guess)});
    }
    return matches;
}

}  // namespace loomtide
