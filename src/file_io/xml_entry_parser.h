#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "file_io/zip_entry_stream.h"

namespace loomtide {

/// The name without its namespace prefix ("x:row" -> "row").
std::string_view local_name(std::string_view name) noexcept;

/// Receives the events of one streamed XML part. Names arrive without their namespace prefix,
/// unless a handler takes them as written through start_element and end_element.
class XmlHandler {
public:
    virtual ~XmlHandler() = default;
    virtual void start(std::string_view name, const char** attributes) = 0;
    virtual void end(std::string_view name) = 0;
    virtual void start_element(std::string_view qualified_name, const char** attributes) {
        start(local_name(qualified_name), attributes);
    }
    virtual void end_element(std::string_view qualified_name) { end(local_name(qualified_name)); }
    virtual void text(std::string_view chunk) { (void)chunk; }

    /// Ends the parse early; what was read so far stands.
    void stop() noexcept { stopped_ = true; }
    bool stopped() const noexcept { return stopped_; }

private:
    bool stopped_ = false;
};

/// Streams one archive entry through expat in bounded chunks: no DOM, never the whole part in
/// memory. Malformed XML, a document type declaration (and so any entity it would declare) or a
/// damaged entry throws ReadFailure; a handler's exception passes on.
void parse_xml_entry(const ZipArchive& archive, std::uint64_t index, XmlHandler& handler);

/// The value of the attribute with this local name, or null.
const char* find_attribute(const char** attributes, std::string_view local) noexcept;

/// Replaces the _xHHHH_ escapes that spreadsheet files use for control characters.
void decode_ooxml_escapes(std::string& text);

}  // namespace loomtide
