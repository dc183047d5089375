#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Unicode text services over UTF-8 strings. Every text the program holds is UTF-8.
namespace loomtide {

/// Number of Unicode code points (not bytes, not UTF-16 units) in valid UTF-8 text.
std::size_t codepoint_count(std::string_view utf8) noexcept;

/// Whether the bytes are well-formed UTF-8 (no overlongs, no surrogates, nothing above U+10FFFF).
bool is_valid_utf8(std::string_view bytes) noexcept;

/// The multi-byte UTF-8 sequence starting at `p` (whose first byte is 0x80 or above), decoded
/// strictly as `is_valid_utf8` judges; a length of 0 when it is not well-formed or `end` cuts it.
struct Utf8Sequence {
    char32_t codepoint = 0;
    std::size_t length = 0;
};
Utf8Sequence decode_utf8_sequence(const unsigned char* p, const unsigned char* end) noexcept;

/// Whether a code point has the Unicode White_Space property (space, tab, line breaks,
/// no-break space and the other space separators).
bool is_unicode_whitespace(char32_t codepoint) noexcept;

/// Whether the text is empty or made only of Unicode white space.
bool is_blank_text(std::string_view utf8) noexcept;

/// The text without Unicode white space at both ends.
std::string_view trim_whitespace(std::string_view utf8) noexcept;

/// Full Unicode case folding, for case-insensitive comparison (Straße folds like STRASSE).
std::string case_fold(std::string_view utf8);

/// Full Unicode upper-case mapping (ß becomes SS).
std::string to_upper(std::string_view utf8);

/// Full Unicode lower-case mapping.
std::string to_lower(std::string_view utf8);

/// Decodes one code point at `pos` of valid UTF-8 and advances `pos` past it.
char32_t next_codepoint(std::string_view utf8, std::size_t& pos) noexcept;

/// Appends the UTF-8 encoding of a code point.
void append_utf8(std::string& out, char32_t codepoint);

}  // namespace loomtide
