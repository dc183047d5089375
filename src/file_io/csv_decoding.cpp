/*
 * Turns CSV bytes into strict UTF-8, read either as UTF-8 or as Windows-1252. decode_sample
 * converts a whole sample held in memory, while DecodedFile streams the file block by block
 * through fread. Both use the same helpers: UTF-8 is only validated and passed on, with a leading
 * byte-order mark removed, and each Windows-1252 byte is rewritten as one to three UTF-8 bytes. A
 * UTF-8 character split between two blocks is carried into the next read, so every block handed
 * out ends on a character boundary.
 */
#include "file_io/csv_decoding.h"

#include <cstdint>
#include <cstring>

#include "file_io/read_failure.h"

namespace loomtide {

namespace {

// Code points of the bytes 0x80..0x9F in Windows-1252; zero marks the five undefined bytes.
constexpr char16_t WINDOWS_1252_HIGH[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                            0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Length of a complete, valid UTF-8 sequence at `p`; 0 when invalid, -1 when valid so far but
// cut short by `end`.
int utf8_sequence(const unsigned char* p, const unsigned char* end) noexcept {
    const unsigned char c = *p;
    int length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // Lead bytes 0xC0 and 0xC1, which could only start overlong forms, and 0xF5 and above all fall
    // to the final branch and are refused.
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        if (c == 0xE0) {
            low = 0xA0;  // no overlong forms
        } else if (c == 0xED) {
            high = 0x9F;  // no surrogates
        }
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        if (c == 0xF0) {
            low = 0x90;
        } else if (c == 0xF4) {
            high = 0x8F;  // nothing above U+10FFFF
        }
    } else {
        return 0;
    }
    // Only the second byte has a narrowed range; every later continuation byte must lie in
    // 0x80..0xBF.
    for (int i = 1; i < length; ++i) {
        // The sequence runs past `end` while still valid, so the caller can keep it for the next
        // block instead of failing.
        if (p + i >= end) {
            return -1;
        }
        const unsigned char next = p[i];
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) {
            return 0;
        }
    }
    return length;
}

// Validates UTF-8; returns how many leading bytes are complete characters, or nothing when a
// byte is invalid. Bytes after that count are the start of a character cut by `size`.
std::optional<std::size_t> valid_utf8_prefix(const char* data, std::size_t size) noexcept {
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    const auto* end = p + size;
    while (p < end) {
        // Eight ASCII bytes at a time: the common case of CSV text.
        if (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            // No byte of the word has its top bit set, so all eight are ASCII; memcpy reads them
            // without an unaligned load.
            if ((word & 0x8080808080808080ULL) == 0) {
                p += 8;
                continue;
            }
        }
        if (*p < 0x80) {
            ++p;
            continue;
        }
        const int length = utf8_sequence(p, end);
        if (length == 0) {
            return std::nullopt;
        }
        if (length < 0) {
            // Example: for the bytes 61 62 E2 82 this returns 2, leaving the cut character's two
            // bytes to the caller.
            return static_cast<std::size_t>(p - reinterpret_cast<const unsigned char*>(data));
        }
        p += length;
    }
    return size;
}

// Writes one Windows-1252 byte as UTF-8 at `out`; returns the bytes written, 0 when undefined.
std::size_t windows1252_to_utf8(unsigned char byte, char* out) noexcept {
    char32_t cp = byte;
    // Bytes below 0x80 and from 0xA0 up are their own code points; only 0x80..0x9F go through the
    // table.
    if (byte >= 0x80 && byte <= 0x9F) {
        cp = WINDOWS_1252_HIGH[byte - 0x80];
        if (cp == 0) {
            return 0;
        }
    }
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    // Example: byte 0xE9 is code point 0xE9, written as 0xC3 0xA9.
    if (cp < 0x800) {
        out[0] = static_cast<char>(0xC0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    // Table entries are 16-bit, so three bytes always suffice.
    out[0] = static_cast<char>(0xE0 | (cp >> 12));
    out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
}

constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";

}  // namespace

std::optional<std::string> decode_sample(std::string_view raw, CsvEncoding encoding) {
    if (encoding == CsvEncoding::utf8) {
        // The mark is skipped only at the very start of the sample.
        if (raw.substr(0, 3) == UTF8_BOM) {
            raw.remove_prefix(3);
        }
        const auto complete = valid_utf8_prefix(raw.data(), raw.size());
        if (!complete) {
            return std::nullopt;
        }
        // A character cut by the end of the sample is left out rather than refused.
        return std::string(raw.substr(0, *complete));
    }
    std::string out;
    // The reservation covers the common case; append grows the string when many bytes need three.
    out.reserve(raw.size() * 2);
    for (unsigned char byte : raw) {
        char encoded[3];
        const std::size_t n = windows1252_to_utf8(byte, encoded);
        if (n == 0) {
            return std::nullopt;
        }
        out.append(encoded, n);
    }
    return out;
}

DecodedFile::DecodedFile(const std::filesystem::path& path, CsvEncoding encoding) : encoding_(encoding) {
    file_ = std::fopen(path.c_str(), "rb");
    if (!file_) {
        throw ReadFailure("the file cannot be opened");
    }
}

DecodedFile::~DecodedFile() {
    if (file_) {
        std::fclose(file_);
    }
}

std::size_t DecodedFile::read(char* out, std::size_t capacity) {
    return encoding_ == CsvEncoding::utf8 ? read_utf8(out, capacity) : read_windows1252(out, capacity);
}

std::size_t DecodedFile::read_utf8(char* out, std::size_t capacity) {
    while (!at_end_) {
        std::memcpy(out, pending_, pending_size_);
        // Carried bytes go first and fread fills the rest; with a capacity of at least 4, there is
        // room for at least one new byte after the at most three carried ones.
        std::size_t size = pending_size_ + std::fread(out + pending_size_, 1, capacity - pending_size_, file_);
        if (std::ferror(file_)) {
            throw ReadFailure("the file cannot be read");
        }
        // A short read marks the end of the file, so the next call returns 0 without reading.
        const bool last = size < capacity;
        at_end_ = last;
        std::size_t start = 0;
        // Only the first block can begin with the mark.
        if (!started_) {
            started_ = true;
            if (std::string_view(out, size).substr(0, 3) == UTF8_BOM) {
                start = 3;
            }
        }
        const auto complete = valid_utf8_prefix(out + start, size - start);
        // At the end a cut character can never be completed, so it fails like an invalid byte.
        if (!complete || (last && start + *complete != size)) {
            throw ReadFailure("the file is not UTF-8");
        }
        const std::size_t kept = start + *complete;
        // At most three bytes, the start of a character cut by this block, carried to the front of
        // the next block.
        pending_size_ = size - kept;
        std::memcpy(pending_, out + kept, pending_size_);
        if (start != 0) {
            std::memmove(out, out + start, kept - start);
        }
        // A block holding only the mark or only cut bytes yields nothing; the loop reads again,
        // because returning 0 would mean the end.
        if (kept - start > 0) {
            return kept - start;
        }
    }
    return 0;
}

std::size_t DecodedFile::read_windows1252(char* out, std::size_t capacity) {
    if (at_end_) {
        return 0;
    }
    // Each byte becomes at most three UTF-8 bytes, so a third of the capacity in raw bytes always
    // fits in `out`.
    raw_.resize(capacity / 3);
    const std::size_t size = std::fread(raw_.data(), 1, raw_.size(), file_);
    if (std::ferror(file_)) {
        throw ReadFailure("the file cannot be read");
    }
    at_end_ = size < raw_.size();
    std::size_t written = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(raw_[i]);
        if (byte < 0x80) {
            out[written++] = static_cast<char>(byte);
            continue;
        }
        const std::size_t n = windows1252_to_utf8(byte, out + written);
        if (n == 0) {
            throw ReadFailure("the file is not Windows-1252");
        }
        written += n;
    }
    return written;
}

}  // namespace loomtide
