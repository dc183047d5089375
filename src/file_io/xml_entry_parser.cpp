/*
 * Streams one archive entry through expat a bounded buffer at a time and turns expat's C callbacks
 * into calls on an XmlHandler. The callbacks reach the handler through a ParseState given to expat
 * as user data. Exceptions must not cross expat's C frames, so each callback catches what the
 * handler throws, stores it and stops the parser, and parse_xml_entry rethrows it once
 * XML_ParseBuffer returns. A stop the handler asks for also halts expat, and the loop tells it
 * apart from malformed input.
 */
#include "file_io/xml_entry_parser.h"

#include <exception>

#include <expat.h>

#include "core/text.h"
#include "file_io/read_failure.h"

namespace loomtide {

namespace {

constexpr std::size_t CHUNK_BYTES = 256 * 1024;

struct ParseState {
    XML_Parser parser;
    XmlHandler* handler;
    // Set by halt or on_doctype just before the parser stops. parse_xml_entry checks it ahead of
    // stopped(), so a stored exception is never taken for an early stop.
    std::exception_ptr failure;
};

// Runs only inside a catch block, so current_exception is the handler's exception.
void halt(ParseState& state) noexcept {
    state.failure = std::current_exception();
    XML_StopParser(state.parser, XML_FALSE);
}

void on_start(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto& state = *static_cast<ParseState*>(data);
    try {
        state.handler->start_element(name, attributes);
        // Only element events check for a stop. A stop asked for during text takes effect at the
        // next start or end tag.
        if (state.handler->stopped()) {
            XML_StopParser(state.parser, XML_FALSE);
        }
    } catch (...) {
        halt(state);
    }
}

void on_end(void* data, const XML_Char* name) {
    auto& state = *static_cast<ParseState*>(data);
    try {
        state.handler->end_element(name);
        if (state.handler->stopped()) {
            XML_StopParser(state.parser, XML_FALSE);
        }
    } catch (...) {
        halt(state);
    }
}

void on_text(void* data, const XML_Char* text, int length) {
    auto& state = *static_cast<ParseState*>(data);
    try {
        // expat may split one run of text over several calls, and length counts bytes.
        state.handler->text(std::string_view(text, static_cast<std::size_t>(length)));
    } catch (...) {
        halt(state);
    }
}

// A document type declaration is refused as soon as it starts, before any entity it declares
// could be expanded: no part of a workbook needs one, and the worksheet scanner refuses it too.
void on_doctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    auto& state = *static_cast<ParseState*>(data);
    state.failure = std::make_exception_ptr(ReadFailure("a document type declaration"));
    XML_StopParser(state.parser, XML_FALSE);
}

struct ParserCloser {
    XML_Parser parser;
    ~ParserCloser() { XML_ParserFree(parser); }
};

int hex_value(char ch) noexcept {
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

}  // namespace

std::string_view local_name(std::string_view name) noexcept {
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

const char* find_attribute(const char** attributes, std::string_view local) noexcept {
    // expat lists attributes as name, value pairs ending in a null name. A prefixed name such as
    // r:id matches "id", and the first match wins.
    for (const char** a = attributes; *a; a += 2) {
        if (local_name(a[0]) == local) {
            return a[1];
        }
    }
    return nullptr;
}

void decode_ooxml_escapes(std::string& text) {
    if (text.find("_x") == std::string::npos) {
        return;
    }
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An escape spans exactly seven characters. For "_x000D_" at i, the four digits give
        // 0x000D, and i moves past all seven: six here and one more by the loop.
        if (text[i] == '_' && i + 6 < text.size() && text[i + 1] == 'x' && text[i + 6] == '_') {
            int value = 0;
            bool hex = true;
            for (std::size_t k = 2; k < 6; ++k) {
                const int digit = hex_value(text[i + k]);
                hex = hex && digit >= 0;
                value = value * 16 + (digit < 0 ? 0 : digit);
            }
            // A bad digit or a surrogate leaves the underscore to be copied as plain text, so
            // "_xZZZZ_" survives as written.
            if (hex && !(value >= 0xD800 && value <= 0xDFFF)) {
                append_utf8(out, static_cast<char32_t>(value));
                i += 6;
                continue;
            }
        }
        out += text[i];
    }
    text = std::move(out);
}

void parse_xml_entry(const ZipArchive& archive, std::uint64_t index, XmlHandler& handler) {
    ZipEntryStream entry(archive, index);
    XML_Parser parser = XML_ParserCreate("UTF-8");
    if (!parser) {
        throw ReadFailure("no XML parser");
    }
    const ParserCloser closer{parser};
    ParseState state{parser, &handler, nullptr};
    XML_SetUserData(parser, &state);
    XML_SetElementHandler(parser, on_start, on_end);
    XML_SetCharacterDataHandler(parser, on_text);
    XML_SetStartDoctypeDeclHandler(parser, on_doctype);
    while (true) {
        void* buffer = XML_GetBuffer(parser, static_cast<int>(CHUNK_BYTES));
        if (!buffer) {
            throw ReadFailure("no memory for the XML parser");
        }
        const std::size_t got = entry.read(static_cast<char*>(buffer), CHUNK_BYTES);
        // A read of zero means the entry has ended. Passing it as the final call lets expat check
        // that the document is complete.
        const bool last = got == 0;
        if (XML_ParseBuffer(parser, static_cast<int>(got), last ? XML_TRUE : XML_FALSE) != XML_STATUS_OK) {
            if (state.failure) {
                std::rethrow_exception(state.failure);
            }
            // XML_StopParser makes XML_ParseBuffer report failure, so a stop the handler asked for
            // ends the parse here without an error.
            if (handler.stopped()) {
                return;
            }
            throw ReadFailure("malformed XML");
        }
        if (last) {
            return;
        }
    }
}

}  // namespace loomtide
