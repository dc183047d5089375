/*
 * Trims text and checks it against XML 1.0's character rules. ASCII is scanned eight bytes at a
 * time, and anything else is decoded as UTF-8.
 */
#include "file_io/xml_text.h"

#include <cstdint>
#include <cstring>

#include "core/text.h"

namespace loomtide {

std::string_view trim_xml_space(std::string_view text) noexcept {
    while (!text.empty() && is_xml_space(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && is_xml_space(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool is_xml_text(std::string_view text) noexcept {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = p + text.size();
    while (p < end) {
        // Eight plain printable ASCII bytes at a time: none with the top bit, none below 0x20.
        if (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            constexpr std::uint64_t ONES = 0x0101010101010101ULL;
            constexpr std::uint64_t HIGHS = 0x8080808080808080ULL;
            // Subtracting 0x20 from every byte sets the top bit of each byte below 0x20; for
            // example, 0x0A becomes 0xEA. The & ~word step drops bytes whose own top bit was
            // already set. Borrows can only flag extra bytes, never hide the lowest byte below
            // 0x20, and any flag just sends these bytes to the byte-by-byte path.
            const std::uint64_t below_space = (word - ONES * 0x20) & ~word & HIGHS;
            if (((word & HIGHS) | below_space) == 0) {
                p += 8;
                continue;
            }
        }
        const unsigned char c = *p;
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
                return false;
            }
            ++p;
            continue;
        }
        const Utf8Sequence sequence = decode_utf8_sequence(p, end);
        if (sequence.length == 0 || !is_xml_char(sequence.codepoint)) {
            return false;
        }
        p += sequence.length;
    }
    return true;
}

}  // namespace loomtide
