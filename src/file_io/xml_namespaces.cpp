/*
 * Tracks the URI bound to each prefix while elements open and close. It keeps a stack of bindings,
 * each tagged with the depth of the element that declared it.
 */
#include "file_io/xml_namespaces.h"

namespace loomtide {

bool is_spreadsheet_main_namespace(std::string_view uri) noexcept {
    return uri == "http://schemas.openxmlformats.org/spreadsheetml/2006/main" ||
           uri == "http://purl.oclc.org/ooxml/spreadsheetml/main";
}

std::string_view XmlNamespaces::enter(std::string_view qualified_name, const char** attributes) {
    // Depth rises first, so an element's own declarations apply to its own name as well as to its
    // children.
    ++depth_;
    constexpr std::string_view DECLARATION = "xmlns";
    for (const char** a = attributes; *a; a += 2) {
        const std::string_view name = a[0];
        if (name == DECLARATION) {
            bindings_.push_back({"", a[1], depth_});
        } else if (name.starts_with(DECLARATION) && name.size() > DECLARATION.size() &&
                   name[DECLARATION.size()] == ':') {
            bindings_.push_back({std::string(name.substr(DECLARATION.size() + 1)), a[1], depth_});
        }
    }
    const std::size_t colon = qualified_name.find(':');
    const std::string_view prefix =
        colon == std::string_view::npos ? std::string_view() : qualified_name.substr(0, colon);
    // Searching from the back finds the innermost binding. An unprefixed name matches the default
    // binding, whose prefix is empty.
    for (auto binding = bindings_.rbegin(); binding != bindings_.rend(); ++binding) {
        if (binding->prefix == prefix) {
            return binding->uri;
        }
    }
    return {};
}

void XmlNamespaces::leave() noexcept {
    while (!bindings_.empty() && bindings_.back().depth == depth_) {
        bindings_.pop_back();
    }
    if (depth_ > 0) {
        --depth_;
    }
}

}  // namespace loomtide
