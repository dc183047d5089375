#include "file_io/header_names.h"

#include <unordered_map>

#include "core/cell_ops.h"
#include "core/text.h"

namespace loomtide {

std::vector<std::string> header_names(const std::vector<Cell>& header) {
    std::vector<std::string> names;
    names.reserve(header.size());
    for (std::size_t i = 0; i < header.size(); ++i) {
        const CellRef& cell = header[i];
        const bool empty = cell.is_missing() || (cell.kind() == CellKind::text && cell.as_text().empty());
        names.push_back(empty ? "Unnamed: " + std::to_string(i) : text_form(cell));
    }
    // A repeated name takes the next free suffix; a suffixed name that is itself taken
    // (Amount, Amount.1, Amount) moves on to the next number.
    std::unordered_map<std::string, std::size_t> counts;
    for (auto& name : names) {
        std::size_t count = counts[name];
        while (count > 0) {
            counts[name] = count + 1;
            name += '.';  // two appends: GCC 12 at -O3 warns falsely about `"." + std::to_string(...)`
            name += std::to_string(count);
            count = counts[name];
        }
        counts[name] = count + 1;
    }
    return names;
}

std::vector<std::string> trimmed_names(const std::vector<std::string>& names) {
    std::vector<std::string> out;
    out.reserve(names.size());
    for (const auto& name : names) {
        out.emplace_back(trim_whitespace(name));
    }
    return out;
}

}  // namespace loomtide
