/*
 * Builds the user-facing messages and raising-point labels of the program's errors. A located
 * error keeps "function:line" from its source location, and an Unlocated one keeps none.
 */
#include "core/errors.h"

#include <string_view>

namespace loomtide {

namespace {

// Compilers spell a function as its full signature ("void loomtide::ns::f(int) [with ...]");
// the log wants only "f".
std::string bare_function_name(std::string_view signature) {
    // For "void loomtide::ns::f(int)" the head before the parenthesis is "void loomtide::ns::f",
    // and the last scope leaves "f". A return type or a leading * or & is then cut away.
    const auto paren = signature.find('(');
    std::string_view head = signature.substr(0, paren);
    const auto scope = head.rfind("::");
    if (scope != std::string_view::npos) {
        head = head.substr(scope + 2);
    }
    const auto space = head.rfind(' ');
    if (space != std::string_view::npos) {
        head = head.substr(space + 1);
    }
    while (!head.empty() && (head.front() == '*' || head.front() == '&')) {
        head.remove_prefix(1);
    }
    return head.empty() ? std::string("unknown") : std::string(head);
}

}  // namespace

std::string describe_source_point(const std::source_location& where) {
    return bare_function_name(where.function_name()) + ":" + std::to_string(where.line());
}

LoomtideError::LoomtideError(const std::string& message, std::source_location where)
    : std::runtime_error(message), raised_at_(describe_source_point(where)) {}

LoomtideError::LoomtideError(const std::string& message, Unlocated) : std::runtime_error(message) {}

std::string missing_column_message(const std::string& column, const std::vector<std::string>& available) {
    std::string names;
    for (std::size_t i = 0; i < available.size(); ++i) {
        if (i > 0) {
            names += '\n';
        }
        names += available[i];
    }
    // An empty list shows "(none)".
    if (names.empty()) {
        names = "(none)";
    }
    return "This workflow requires the column \"" + column +
           "\", but it was not found in this file.\n\n"
           "Available columns:\n" +
           names;
}

// The base is built before the members, so the message is composed from column and available
// before they are moved into the fields.
MissingColumnError::MissingColumnError(std::string column, std::vector<std::string> available,
                                       std::source_location where)
    : WorkflowError(missing_column_message(column, available), where),
      column_(std::move(column)),
      available_(std::move(available)) {}

}  // namespace loomtide
