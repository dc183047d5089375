#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace loomtide {

/// The namespace of SpreadsheetML's own elements, in its transitional and strict forms.
bool is_spreadsheet_main_namespace(std::string_view uri) noexcept;

/// The namespace bindings in scope while a part is streamed by its qualified names, so that an
/// element is told by its namespace, not its prefix (Excel's extensions reuse the main names:
/// x15:workbookPr). A prefix that nothing binds reads as no namespace.
class XmlNamespaces {
public:
    /// An element starts: its declarations (xmlns, xmlns:p) come into scope. Returns the
    /// element's namespace, empty for none; valid until the element ends.
    std::string_view enter(std::string_view qualified_name, const char** attributes);
    /// The element that started last ends: its declarations go out of scope.
    void leave() noexcept;

private:
    struct Binding {
        std::string prefix;  // empty for the default namespace
        std::string uri;
        std::size_t depth;
    };
    std::vector<Binding> bindings_;
    std::size_t depth_ = 0;
};

}  // namespace loomtide
