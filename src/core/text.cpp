/*
 * Provides UTF-8 helpers: validation, decoding and encoding of code points, whitespace tests and
 * trimming, and case mapping. Case mapping handles all-ASCII text byte by byte and sends
 * everything else through ICU, converting to a UnicodeString and back. decode_utf8_sequence checks
 * every rule of a sequence and backs is_valid_utf8, while next_codepoint trusts its input and is
 * used by the whitespace helpers to walk text one code point at a time.
 */
#include "core/text.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace loomtide {

namespace {

bool all_ascii(std::string_view text) noexcept {
    for (unsigned char c : text) {
        if (c >= 0x80) {
            return false;
        }
    }
    return true;
}

std::string to_utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// The length is narrowed to int32_t, the size type ICU's StringPiece takes.
icu::UnicodeString from_utf8(std::string_view utf8) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
}

}  // namespace

// Counts every byte that is not a continuation byte (10xxxxxx): "é" as C3 A9 counts once.
std::size_t codepoint_count(std::string_view utf8) noexcept {
    std::size_t count = 0;
    for (unsigned char c : utf8) {
        count += (c & 0xC0) != 0x80 ? 1 : 0;
    }
    return count;
}

// Example: E2 82 AC gives extra 2 and cp 2, then 0x82, then 0x20AC, which is at least 0x800, so
// length 3. ASCII and stray continuation lead bytes, overlong forms (C0 80 decodes to 0, below
// 0x80), surrogates and values above 0x10FFFF all return the empty sequence.
Utf8Sequence decode_utf8_sequence(const unsigned char* p, const unsigned char* end) noexcept {
    const unsigned char c = *p;
    std::size_t extra = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if ((c & 0xE0) == 0xC0) {
        extra = 1, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3, cp = c & 0x07, min = 0x10000;
    } else {
        return {};
    }
    // The lead byte needs extra bytes after it; fewer left means a truncated sequence.
    if (static_cast<std::size_t>(end - p) <= extra) {
        return {};
    }
    for (std::size_t i = 1; i <= extra; ++i) {
        if ((p[i] & 0xC0) != 0x80) {
            return {};
        }
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return {};
    }
    return {cp, extra + 1};
}

// ASCII bytes skip decoding; empty input is valid.
bool is_valid_utf8(std::string_view bytes) noexcept {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        const Utf8Sequence sequence = decode_utf8_sequence(p, end);
        if (sequence.length == 0) {
            return false;
        }
        p += sequence.length;
    }
    return true;
}

// Continuation bytes are not checked, and any lead byte outside the two- and three-byte patterns,
// a stray continuation byte included, is read as a four-byte lead. pos always advances by at least
// one and stops at the end, so callers' loops end.
char32_t next_codepoint(std::string_view utf8, std::size_t& pos) noexcept {
    const auto c = static_cast<unsigned char>(utf8[pos]);
    int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : 3;
    char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    ++pos;
    for (; extra > 0 && pos < utf8.size(); --extra, ++pos) {
        cp = (cp << 6) | (static_cast<unsigned char>(utf8[pos]) & 0x3F);
    }
    return cp;
}

// Encodes by range alone; surrogates and values above 0x10FFFF are not rejected.
void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// ASCII whitespace is space and tab through carriage return; other code points are decided by ICU.
bool is_unicode_whitespace(char32_t cp) noexcept {
    if (cp < 0x80) {
        return cp == ' ' || (cp >= 0x09 && cp <= 0x0D);
    }
    return u_isUWhiteSpace(static_cast<UChar32>(cp)) != 0;
}

// Empty text counts as blank.
bool is_blank_text(std::string_view utf8) noexcept {
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        if (!is_unicode_whitespace(next_codepoint(utf8, pos))) {
            return false;
        }
    }
    return true;
}

// The backward scan steps over continuation bytes to a lead byte, never below begin: for "x" then
// C2 A0, end 3 steps back to start 1, decodes no-break space and moves end to 1.
std::string_view trim_whitespace(std::string_view utf8) noexcept {
    std::size_t begin = 0;
    while (begin < utf8.size()) {
        std::size_t next = begin;
        if (!is_unicode_whitespace(next_codepoint(utf8, next))) {
            break;
        }
        begin = next;
    }
    std::size_t end = utf8.size();
    while (end > begin) {
        std::size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(utf8[start]) & 0xC0) == 0x80) {
            --start;
        }
        std::size_t probe = start;
        if (!is_unicode_whitespace(next_codepoint(utf8, probe))) {
            break;
        }
        end = start;
    }
    return utf8.substr(begin, end - begin);
}

// Non-ASCII text uses ICU's default full case folding, which can change length.
std::string case_fold(std::string_view utf8) {
    if (all_ascii(utf8)) {
        std::string out(utf8);
        for (char& c : out) {
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c - 'A' + 'a');
            }
        }
        return out;
    }
    auto text = from_utf8(utf8);
    text.foldCase(U_FOLD_CASE_DEFAULT);
    return to_utf8(text);
}

std::string to_upper(std::string_view utf8) {
    if (all_ascii(utf8)) {
        std::string out(utf8);
        for (char& c : out) {
            if (c >= 'a' && c <= 'z') {
                c = static_cast<char>(c - 'a' + 'A');
            }
        }
        return out;
    }
    auto text = from_utf8(utf8);
    // The root locale applies no language-specific casing rules.
    text.toUpper(icu::Locale::getRoot());
    return to_utf8(text);
}

std::string to_lower(std::string_view utf8) {
    if (all_ascii(utf8)) {
        std::string out(utf8);
        for (char& c : out) {
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c - 'A' + 'a');
            }
        }
        return out;
    }
    auto text = from_utf8(utf8);
    text.toLower(icu::Locale::getRoot());
    return to_utf8(text);
}

}  // namespace loomtide
