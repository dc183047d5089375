#include "file_io/xlsx_sheet_scanner.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/text.h"
#include "file_io/read_failure.h"
#include "file_io/xml_text.h"

namespace loomtide {

namespace {

constexpr std::size_t MAX_DEPTH = 10'000;
constexpr std::ptrdiff_t MAX_ENTITY = 40;  // "&#x0010FFFF;" with room for leading zeros
constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

// Bytes that end a name: blanks, the tag and attribute punctuation, and the characters that no
// name may hold (found there, the grammar check that follows refuses them).
constexpr std::array<bool, 256> NAME_STOPS = [] {
    std::array<bool, 256> stops{};
    for (const unsigned char ch : std::string_view(" \t\n\r/>=<\"'&")) {
        stops[ch] = true;
    }
    stops[0] = true;  // never in XML: a part in UTF-16 stops at its first name
    return stops;
}();

const char* skip_blanks(const char* p, const char* end) noexcept {
    while (p < end && is_xml_space(*p)) {
        ++p;
    }
    return p;
}

const char* name_end(const char* p, const char* end) noexcept {
    while (p < end && !NAME_STOPS[static_cast<unsigned char>(*p)]) {
        ++p;
    }
    return p;
}

// Names are short: a plain loop beats a library search here.
std::string_view local_part(std::string_view qname) noexcept {
    for (std::size_t i = 0; i < qname.size(); ++i) {
        if (qname[i] == ':') {
            return qname.substr(i + 1);
        }
    }
    return qname;
}

// Up to the first eight bytes of a name in one word, for a quick test of equal names.
std::uint64_t name_head(std::string_view name) noexcept {
    std::uint64_t head = 0;
    const std::size_t count = std::min<std::size_t>(name.size(), 8);
    for (std::size_t i = 0; i < count; ++i) {
        head |= static_cast<std::uint64_t>(static_cast<unsigned char>(name[i])) << (8 * i);
    }
    return head;
}

bool same_name(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

// Bytes that interrupt an attribute value: its end, a '<' it may not hold, and what XML
// resolves in it (references, blanks other than spaces).
constexpr std::array<bool, 256> ATTRIBUTE_STOPS = [] {
    std::array<bool, 256> stops{};
    for (const unsigned char ch : std::string_view("\"'<&\t\n\r")) {
        stops[ch] = true;
    }
    return stops;
}();

// Bytes that interrupt a run of value text: a tag, a reference, a line end to normalise.
constexpr std::array<bool, 256> TEXT_STOPS = [] {
    std::array<bool, 256> stops{};
    stops['<'] = stops['&'] = stops['\r'] = true;
    return stops;
}();

constexpr std::uint64_t ONES = 0x0101010101010101ULL;
constexpr std::uint64_t HIGHS = 0x8080808080808080ULL;

// The high bit of each byte of `word` that equals `byte`. Above the first such byte a bit may be
// set falsely, so only the lowest set bit is to be trusted (as in `bytes_below`).
constexpr std::uint64_t bytes_equal(std::uint64_t word, unsigned char byte) noexcept {
    const std::uint64_t x = word ^ (ONES * byte);
    return (x - ONES) & ~x & HIGHS;
}

// The high bit of each byte of `word` below `limit` (at most 0x80).
constexpr std::uint64_t bytes_below(std::uint64_t word, unsigned char limit) noexcept {
    return (word - ONES * limit) & ~word & HIGHS;
}

// Eight bytes at a time, the first byte whose bit `stops` sets in the word: a run of common bytes
// is passed over with a few operations per word instead of a test per byte. Near the end of the
// bytes in view (or on a machine of the other byte order) `byte_stops` tests one at a time.
template <typename WordStops, typename ByteStops>
const char* first_stop(const char* p, const char* end, WordStops word_stops, ByteStops byte_stops) noexcept {
    if constexpr (std::endian::native == std::endian::little) {
        while (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            if (const std::uint64_t stops = word_stops(word)) {
                return p + std::countr_zero(stops) / 8;
            }
            p += 8;
        }
    }
    while (p < end && !byte_stops(static_cast<unsigned char>(*p))) {
        ++p;
    }
    return p;
}

// The end of a run of printable ASCII without '<' or '&': the text of most values, which then
// needs no further check to be XML text.
const char* plain_ascii_end(const char* p, const char* end) noexcept {
#if defined(__SSE2__)
    // Sixteen bytes at a time where the machine has the instructions (every x86-64 does): a
    // signed comparison below 0x20 takes the control bytes and those beyond ASCII at once.
    const __m128i controls = _mm_set1_epi8(0x20);
    const __m128i opens = _mm_set1_epi8('<');
    const __m128i references = _mm_set1_epi8('&');
    while (end - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i stops =
            _mm_or_si128(_mm_cmplt_epi8(bytes, controls),
                         _mm_or_si128(_mm_cmpeq_epi8(bytes, opens), _mm_cmpeq_epi8(bytes, references)));
        if (const auto mask = static_cast<unsigned>(_mm_movemask_epi8(stops))) {
            return p + std::countr_zero(mask);
        }
        p += 16;
    }
#endif
    return first_stop(
        p, end,
        [](std::uint64_t word) {
            return (word & HIGHS) | bytes_below(word, 0x20) | bytes_equal(word, '<') | bytes_equal(word, '&');
        },
        [](unsigned char ch) { return ch < 0x20 || ch >= 0x80 || ch == '<' || ch == '&'; });
}

// Where an attribute value that holds nothing to resolve may end: at a quote, '<', a reference
// or a control byte (blanks other than spaces among them). Spaces and !#$% stop it too, which
// no cell attribute holds: one test for every byte below '(' costs less than one per stop.
const char* plain_attribute_end(const char* p, const char* end) noexcept {
    return first_stop(
        p, end, [](std::uint64_t word) { return bytes_below(word, '(') | bytes_equal(word, '<'); },
        [](unsigned char ch) { return ch < '(' || ch == '<'; });
}

// A cell reference as nearly every producer writes it, up to its closing quote: one to three
// capital letters and one to seven digits, the digits read eight bytes at a time. Returns the
// quote's place, or null for any other spelling (or too few bytes in view), left to be read as
// text. The cells of a row spell its number alike: `last` holds the last row's digits, quote and
// all, so that the next cell of the row needs only one comparison.
const char* read_reference(const char* p, const char* end, CellReference& out, RowDigits& last) noexcept {
    constexpr std::ptrdiff_t MOST_LETTERS = 3;
    if constexpr (std::endian::native != std::endian::little) {
        return nullptr;
    }
    if (end - p < MOST_LETTERS + 8) {
        return nullptr;
    }
    std::uint64_t column = 0;
    const char* q = p;
    for (; q < p + MOST_LETTERS; ++q) {
        const unsigned letter = static_cast<unsigned>(static_cast<unsigned char>(*q)) - 'A';
        if (letter >= 26) {
            break;
        }
        column = column * 26 + letter + 1;
    }
    if (column == 0) {
        return nullptr;
    }
    std::uint64_t word;
    std::memcpy(&word, q, 8);
    if ((word & last.mask) == last.spelling) {
        out = CellReference{column, last.row};
        return q + last.count;
    }
    const std::uint64_t digits = word ^ (ONES * '0');  // a digit's byte is now its value
    // The high bit of each byte of ten or more: the first one ends the digits.
    const std::uint64_t stops = ((digits + ONES * 0x76) | digits) & HIGHS;
    if (stops == 0) {
        return nullptr;
    }
    const int count = std::countr_zero(stops) / 8;
    if (count == 0 || q[count] != '"') {
        return nullptr;
    }
    // The digits moved to the top of the word, behind leading zeros, and combined pairwise.
    std::uint64_t value = digits << (8 * (8 - count));
    value = value * 10 + (value >> 8);
    value = (((value & 0x000000FF000000FFULL) * 0x000F424000000064ULL) +
             (((value >> 16) & 0x000000FF000000FFULL) * 0x0000271000000001ULL)) >>
            32;
    // At most seven digits stop before the eighth byte, so the quote is in the word too.
    last.mask = ~std::uint64_t{0} >> (8 * (7 - count));
    last.spelling = word & last.mask;
    last.count = count;
    last.row = value;
    out = CellReference{column, value};
    return q + count;
}

// Whether the bytes at `p` spell `literal`: a comparison of fixed size, which compilers inline.
template <std::size_t N>
bool spells(const char* p, const char* end, const char (&literal)[N]) noexcept {
    return end - p >= static_cast<std::ptrdiff_t>(N - 1) && std::memcmp(p, literal, N - 1) == 0;
}

// The first four bytes of a cell attribute named `name` in double quotes, as one word.
constexpr std::uint32_t attribute_head(char name) noexcept {
    return std::bit_cast<std::uint32_t>(std::array<char, 4>{' ', name, '=', '"'});
}

// The end of the commonest type and format values, known at a glance: one byte ("s", "1") or an
// inline string's type. Null for any other, which `plain_attribute_end` finds the end of.
const char* common_attribute_end(const char* p, const char* end) noexcept {
    if (end - p >= 2 && p[1] == '"' && static_cast<unsigned char>(p[0]) >= '(' && p[0] != '<') {
        return p + 1;
    }
    return spells(p, end, "inlineStr\"") ? p + 9 : nullptr;
}

[[noreturn]] void malformed(const char* what) {
    throw ReadFailure(what);
}

int hex_digit(char ch) noexcept {
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

// Decodes the entity or character reference at `p` (an ampersand) into `out`. Returns the byte
// after its semicolon, or null when no semicolon lies before `stop` (the reference may go on in
// the next chunk). An unknown entity or a reference to a character XML forbids is refused.
const char* decode_reference(const char* p, const char* stop, std::string& out) {
    const std::ptrdiff_t span = std::min(stop - p, MAX_ENTITY);
    const auto* semicolon = static_cast<const char*>(std::memchr(p + 1, ';', static_cast<std::size_t>(span - 1)));
    if (!semicolon) {
        if (span >= MAX_ENTITY) {
            malformed("an entity without its end");
        }
        return nullptr;
    }
    const std::string_view name(p + 1, static_cast<std::size_t>(semicolon - p - 1));
    if (name == "lt") {
        out += '<';
    } else if (name == "gt") {
        out += '>';
    } else if (name == "amp") {
        out += '&';
    } else if (name == "quot") {
        out += '"';
    } else if (name == "apos") {
        out += '\'';
    } else if (name.size() >= 2 && name[0] == '#') {
        const bool hex = name[1] == 'x';
        const std::string_view digits = name.substr(hex ? 2 : 1);
        if (digits.empty()) {
            malformed("an empty character reference");
        }
        char32_t cp = 0;
        for (const char ch : digits) {
            const int digit = hex ? hex_digit(ch) : (ch >= '0' && ch <= '9' ? ch - '0' : -1);
            if (digit < 0) {
                malformed("a character reference that is not a number");
            }
            cp = cp * (hex ? 16 : 10) + static_cast<char32_t>(digit);
            if (cp > 0x10FFFF) {
                malformed("a character reference beyond Unicode");
            }
        }
        if (!is_xml_char(cp)) {
            malformed("a character reference to a character XML does not allow");
        }
        append_utf8(out, cp);
    } else {
        malformed("an unknown entity");
    }
    return semicolon + 1;
}

std::optional<std::string_view> attribute(const std::array<std::string_view, 4>& attributes, unsigned present,
                                          int slot) noexcept {
    return (present >> slot) & 1u ? std::optional(attributes[slot]) : std::nullopt;
}

// An attribute value as XML reads it: references resolved, each line end or blank one space.
std::string_view normalised_attribute(std::string_view raw, std::string& scratch) {
    scratch.clear();
    const char* p = raw.data();
    const char* const stop = p + raw.size();
    while (p < stop) {
        if (*p == '&') {
            p = decode_reference(p, stop, scratch);
            if (!p) {
                malformed("an entity without its end");
            }
        } else if (*p == '\r') {
            scratch += ' ';
            p += (p + 1 < stop && p[1] == '\n') ? 2 : 1;
        } else {
            scratch += is_xml_space(*p) ? ' ' : *p;
            ++p;
        }
    }
    return scratch;
}

}  // namespace

SheetScanner::Element SheetScanner::classify(std::string_view local) noexcept {
    switch (local.size()) {
        case 1:
            return local[0] == 'c'   ? Element::c
                   : local[0] == 'v' ? Element::v
                   : local[0] == 't' ? Element::t
                                     : Element::other;
        case 2:
            return local[0] == 'i' && local[1] == 's' ? Element::is : Element::other;
        case 3:
            if (local[0] == 'r' && local[1] == 'o' && local[2] == 'w')
                return Element::row;
            if (local[0] == 'r' && local[1] == 'P' && local[2] == 'h')
                return Element::rPh;
            return Element::other;
        case 9:
            if (local == "sheetData")
                return Element::sheetData;
            if (local == "dimension")
                return Element::dimension;
            return Element::other;
        default:
            return Element::other;
    }
}

SheetScanner::SheetScanner(ByteSource& source, SheetSink& sink, SheetScanLimits limits)
    : source_(source), sink_(sink), limits_(limits) {
    limits_.chunk_bytes = std::max<std::size_t>(limits_.chunk_bytes, 1);
    window_ = limits_.chunk_bytes;
}

bool SheetScanner::fill() {
    if (at_end_) {
        return false;
    }
    own_value();  // the bytes it views are about to move
    const std::size_t kept = static_cast<std::size_t>(end_ - pos_);
    if (kept == window_) {
        // One tag, reference or value piece fills the view: widen it up to the limit.
        const std::size_t most = std::max(limits_.max_token_bytes, limits_.chunk_bytes);
        if (window_ >= most) {
            malformed("a tag longer than the limit");
        }
        window_ = std::min(window_ * 2, most);
    }
    // The source's own bytes are scanned where they lie when it can place them after the kept
    // ones, which saves copying the whole part; else they are read into the scanner's buffer.
    // Either way the source gives as many bytes for the same request, so the bytes counted when
    // each cell is reported do not depend on the way.
    std::size_t got = 0;
    if (const std::optional<LentBytes> lent = source_.lend(pos_, kept, window_ - kept)) {
        pos_ = lent->kept;
        got = lent->size;
    } else {
        if (buffer_.size() < window_) {
            BigVector<char> larger(window_);
            if (kept > 0) {
                std::memcpy(larger.data(), pos_, kept);
            }
            buffer_.swap(larger);
        } else if (kept > 0 && pos_ != buffer_.data()) {
            std::memmove(buffer_.data(), pos_, kept);
        }
        got = source_.read(buffer_.data() + kept, window_ - kept);
        pos_ = buffer_.data();
    }
    end_ = pos_ + kept + got;
    if (got == 0) {
        at_end_ = true;
        return false;
    }
    return true;
}

void SheetScanner::need_more() {
    if (!fill()) {
        malformed("the sheet ends inside a tag or value");
    }
}

void SheetScanner::run() {
    while (!started_) {
        // A byte order mark may open the part; it needs its three bytes in view.
        if (end_ - pos_ >= 3 || !fill()) {
            if (std::string_view(pos_, static_cast<std::size_t>(end_ - pos_)).starts_with(BYTE_ORDER_MARK)) {
                pos_ += BYTE_ORDER_MARK.size();
            }
            started_ = true;
        }
    }
    while (!done_) {
        if (pos_ == end_) {
            if (!fill()) {
                break;
            }
            continue;
        }
        if (*pos_ != '<') {
            text();
            continue;
        }
        if (end_ - pos_ < 2) {
            need_more();
            continue;
        }
        const char* after = tag(pos_);
        if (!after) {
            need_more();
            continue;
        }
        pos_ = after;
    }
    if (done_) {
        return;  // merged cells, filters and the rest do not hold values
    }
    if (!open_.empty()) {
        malformed("the sheet ends inside an element");
    }
    if (!seen_root_) {
        malformed("the sheet holds no element");
    }
}

// The value elements of a cell, written without attributes by every producer, and end tags that
// close the element last opened, word for word, are most of a sheet's tags: they are taken here
// without the general path's name scans. Anything else, or too few bytes in view, goes the
// general way, which decides the same for these.
const char* SheetScanner::tag(const char* p) {
    const std::ptrdiff_t available = end_ - p;
    if (std::endian::native == std::endian::little && p[1] == '/' && !open_.empty() && available >= 10) {
        const OpenElement open = open_.back();
        if (open.size <= 7 && p[2 + open.size] == '>') {
            std::uint64_t word;
            std::memcpy(&word, p + 2, 8);
            if ((word & ((std::uint64_t{1} << (8 * open.size)) - 1)) == open.head) {
                open_.pop_back();
                close_element(open.element);
                return p + 3 + open.size;
            }
        }
    } else if (available >= 4 && in_sheet_data_) {
        if (p[1] == 'c') {
            if (const char* after = plain_cells(p)) {
                return after;
            }
        }
        if (p[1] == 'r') {
            if (const char* after = plain_rows(p)) {
                return after;
            }
        }
        static constexpr std::array<std::string_view, 4> NONE{};
        if ((p[1] == 'v' || p[1] == 't') && p[2] == '>') {
            open_element(std::string_view(p + 1, 1), p[1] == 'v' ? Element::v : Element::t, NONE, 0, false);
            return p + 3;
        }
        if (p[1] == 'i' && p[2] == 's' && p[3] == '>') {
            open_element(std::string_view(p + 1, 2), Element::is, NONE, 0, false);
            return p + 4;
        }
    }
    switch (p[1]) {
        case '/':
            return end_tag(p);
        case '!':
        case '?':
            return markup(p);
        default:
            return start_tag(p);
    }
}

// Rows with their number only, as this program and many others write them, each with its plain
// cells and its end tag, taken in one loop. Returns past what was taken, or null when the first
// is no such row's start tag.
const char* SheetScanner::plain_rows(const char* p) {
    constexpr std::string_view ROW = "row";
    const char* taken = nullptr;
    while (spells(p, end_, "<row r=\"")) {
        const char* const number = p + 8;
        const char* const close = plain_attribute_end(number, end_);
        if (end_ - close < 2 || close[0] != '"' || close[1] != '>') {
            break;
        }
        // Inside sheetData the root is open: only the depth is left to check.
        if (open_.size() >= MAX_DEPTH) {
            malformed("elements nested too deeply");
        }
        open_.push_back(OpenElement{name_head(ROW), static_cast<std::uint32_t>(ROW.size()),
                                    static_cast<std::uint32_t>(long_names_.size()), Element::row});
        sink_.row(std::string_view(number, static_cast<std::size_t>(close - number)));
        p = taken = close + 2;
        if (end_ - p >= 4 && p[0] == '<' && p[1] == 'c') {
            if (const char* const cells = plain_cells(p)) {
                p = taken = cells;
            }
        }
        // Plain cells leave the row the element last opened, which its end tag closes.
        if (!spells(p, end_, "</row>")) {
            break;
        }
        open_.pop_back();
        close_element(Element::row);
        p = taken = p + 6;
    }
    return taken;
}

// Cells mostly follow one another: they are taken in one loop, without a turn of the main loop
// each. Returns past the last cell taken, or null when the first is no plain cell.
const char* SheetScanner::plain_cells(const char* p) {
    // Near the depth limit the general path tells where the elements go too deep.
    if (in_value_ || in_inline_ || phonetic_depth_ != 0 || open_.size() + 3 >= MAX_DEPTH) {
        return nullptr;
    }
    const char* taken = nullptr;
    while (const char* const next = plain_cell(p)) {
        taken = p = next;
        if (end_ - p < 4 || p[0] != '<' || p[1] != 'c') {
            break;
        }
    }
    return taken;
}

// A whole cell as producers write nearly all of them, taken in one go: <c> with only r, s and t
// attributes in double quotes, holding nothing, a <v> or an inline string's single <t>, with
// text free of references and carriage returns. The cell is read whole before anything is
// reported, so on anything else (or a cell that goes on past the bytes in view) it returns null
// having changed nothing, and the general path reads the cell tag by tag to the same effect.
// Inlined into its one caller's loop, so a cell costs no call of its own.
[[gnu::always_inline]] inline const char* SheetScanner::plain_cell(const char* p) {
    const char* const end = end_;
    CellTag tag;
    const char* q = p + 2;
    // Each attribute begins with a blank, its one-letter name, '=' and a double quote: four
    // bytes compared at once. Anything else ends the attributes, and what follows is then no
    // plain cell's.
    const auto head_at = [end](const char* at) noexcept {
        std::uint32_t head = 0;
        if (end - at >= 4) {
            std::memcpy(&head, at, 4);
        }
        return head;
    };
    // The attribute whose value starts at `value` and ends at `value_end`, when the value was
    // known at a glance; null past the value's closing quote when it goes on past the bytes in
    // view or is not in double quotes.
    const auto take = [&](const char* value, const char* value_end, std::string_view& text,
                          unsigned present) noexcept -> const char* {
        if (!value_end) {
            value_end = plain_attribute_end(value, end);
            if (value_end == end || *value_end != '"') {
                return nullptr;
            }
        }
        text = std::string_view(value, static_cast<std::size_t>(value_end - value));
        tag.present |= present;
        return value_end + 1;
    };
    // Producers write r, s and t in that order: each is looked for once, in turn.
    std::uint32_t head = head_at(q);
    if (head == attribute_head('r')) {
        const char* const value_end = read_reference(q + 4, end, tag.reference, row_digits_);
        tag.present = value_end ? unsigned{CellTag::REFERENCE} : 0u;
        if (!(q = take(q + 4, value_end, tag.r_text, CellTag::R))) {
            return nullptr;
        }
        head = head_at(q);
    }
    if (head == attribute_head('s')) {
        if (!(q = take(q + 4, common_attribute_end(q + 4, end), tag.s_text, CellTag::S))) {
            return nullptr;
        }
        head = head_at(q);
    }
    if (head == attribute_head('t')) {
        if (!(q = take(q + 4, common_attribute_end(q + 4, end), tag.t_text, CellTag::T))) {
            return nullptr;
        }
        head = head_at(q);
    }
    // Another order, or an attribute written twice, is left to the general path.
    if (head == attribute_head('r') || head == attribute_head('s') || head == attribute_head('t')) {
        return nullptr;
    }
    const auto start_cell = [&] {
        has_value_ = false;
        clear_value();
    };
    // The commonest forms first.
    bool in_v = false;
    if (spells(q, end, "><v>")) {
        q += 4;
        in_v = true;
    } else if (spells(q, end, "><is><t>")) {
        q += 8;
    } else if (spells(q, end, "><is><t xml:space=\"preserve\">")) {
        q += 29;
    } else if (spells(q, end, "/>") || spells(q, end, "></c>")) {
        start_cell();
        sink_.cell(tag.r(), tag.t(), tag.s());
        return q + (*q == '/' ? 2 : 5);
    } else {
        return nullptr;
    }
    const char* const text = q;
    q = plain_ascii_end(q, end);
    const bool plain = q == end || *q == '<';  // printable ASCII only: XML text for certain
    if (!plain) {
        while (q < end && !TEXT_STOPS[static_cast<unsigned char>(*q)]) {
            ++q;
        }
    }
    if (q == end || *q != '<' || !(in_v ? spells(q, end, "</v></c>") : spells(q, end, "</t></is></c>"))) {
        return nullptr;
    }
    const std::string_view value(text, static_cast<std::size_t>(q - text));
    if (value.size() > limits_.max_token_bytes) {
        return nullptr;  // the general path refuses it with its own reason
    }
    if (!plain && !is_xml_text(value)) {
        malformed("a value that is not valid UTF-8 XML text");
    }
    start_cell();
    sink_.whole_cell(tag, value);
    return q + (in_v ? 8 : 13);
}

const char* SheetScanner::start_tag(const char* p) {
    const char* const end = end_;
    const char* q = name_end(p + 1, end);
    if (q == end) {
        return nullptr;
    }
    const std::string_view qname(p + 1, static_cast<std::size_t>(q - p - 1));
    if (qname.empty()) {
        malformed("a tag without a name");
    }
    const Element element = classify(local_part(qname));
    const bool wanted =
        in_sheet_data_ ? (element == Element::c || element == Element::row) : element == Element::dimension;
    // r, t, s, ref; the present ones marked in a mask, so a tag costs no clearing of optionals.
    std::array<std::string_view, 4> attributes;
    unsigned present = 0;
    bool self_closing = false;
    while (true) {
        const char* const blank_start = q;
        q = skip_blanks(q, end);
        if (q == end) {
            return nullptr;
        }
        if (*q == '>') {
            ++q;
            break;
        }
        if (*q == '/') {
            if (q + 1 == end) {
                return nullptr;
            }
            if (q[1] != '>') {
                malformed("a stray slash in a tag");
            }
            q += 2;
            self_closing = true;
            break;
        }
        if (q == blank_start) {
            malformed("an attribute not set apart by a blank");
        }
        const char* const key_start = q;
        q = name_end(q, end);
        if (q == end) {
            return nullptr;
        }
        const std::string_view key(key_start, static_cast<std::size_t>(q - key_start));
        if (key.empty()) {
            malformed("an attribute without a name");
        }
        q = skip_blanks(q, end);
        if (q == end) {
            return nullptr;
        }
        if (*q != '=') {
            malformed("an attribute without a value");
        }
        q = skip_blanks(q + 1, end);
        if (q == end) {
            return nullptr;
        }
        const char quote = *q;
        if (quote != '"' && quote != '\'') {
            malformed("an attribute value without quotes");
        }
        const char* const value_start = ++q;
        bool plain = true;  // no reference or line end to resolve
        while (true) {
            while (q < end && !ATTRIBUTE_STOPS[static_cast<unsigned char>(*q)]) {
                ++q;
            }
            if (q == end) {
                return nullptr;
            }
            if (*q == quote) {
                break;
            }
            if (*q == '<') {
                malformed("a '<' in an attribute value");
            }
            plain = plain && (*q == '"' || *q == '\'');
            ++q;
        }
        const std::string_view raw(value_start, static_cast<std::size_t>(q - value_start));
        ++q;
        if (wanted) {
            const std::string_view name = local_part(key);
            int slot = -1;
            if (name.size() == 1) {
                slot = name[0] == 'r' ? 0 : name[0] == 't' ? 1 : name[0] == 's' ? 2 : -1;
            } else if (name == "ref") {
                slot = 3;
            }
            if (slot >= 0) {
                attributes[slot] = plain ? raw : normalised_attribute(raw, attribute_scratch_[slot]);
                present |= 1u << slot;
            }
        }
    }
    open_element(qname, element, attributes, present, self_closing);
    return q;
}

void SheetScanner::open_element(std::string_view qname, Element element,
                                const std::array<std::string_view, 4>& attributes, unsigned present,
                                bool self_closing) {
    if (!open_.empty() || !seen_root_) {
        seen_root_ = true;
    } else {
        malformed("a second root element");
    }
    if (!self_closing) {
        if (open_.size() >= MAX_DEPTH) {
            malformed("elements nested too deeply");
        }
        // Names longer than a word are kept whole for the end tag's check.
        open_.push_back(OpenElement{name_head(qname), static_cast<std::uint32_t>(qname.size()),
                                    static_cast<std::uint32_t>(long_names_.size()), element});
        if (qname.size() > 8) {
            long_names_.append(qname);
        }
    }
    if (in_sheet_data_) {
        switch (element) {
            case Element::c:
                sink_.cell(attribute(attributes, present, 0), attribute(attributes, present, 1),
                           attribute(attributes, present, 2));
                has_value_ = false;
                clear_value();
                break;
            case Element::v:
                in_value_ = true;
                clear_value();
                break;
            case Element::row:
                sink_.row(attribute(attributes, present, 0));
                break;
            case Element::is:
                in_inline_ = true;
                clear_value();
                has_value_ = true;
                break;
            case Element::t:
                in_value_ = in_value_ || (in_inline_ && phonetic_depth_ == 0);
                break;
            case Element::rPh:
                ++phonetic_depth_;
                break;
            default:
                break;
        }
    } else if (element == Element::sheetData) {
        in_sheet_data_ = true;
    } else if (element == Element::dimension && (present & 8u)) {
        sink_.dimension(attributes[3]);
    }
    if (self_closing) {
        close_element(element);
    }
}

const char* SheetScanner::end_tag(const char* p) {
    const char* const end = end_;
    const char* q = name_end(p + 2, end);
    if (q == end) {
        return nullptr;
    }
    const std::string_view qname(p + 2, static_cast<std::size_t>(q - p - 2));
    q = skip_blanks(q, end);
    if (q == end) {
        return nullptr;
    }
    if (*q != '>' || qname.empty()) {
        malformed("a malformed end tag");
    }
    if (open_.empty()) {
        malformed("an end tag that closes no open element");
    }
    const OpenElement open = open_.back();
    if (open.size != qname.size() || open.head != name_head(qname) ||
        (open.size > 8 && !same_name(std::string_view(long_names_).substr(open.long_offset), qname))) {
        malformed("an end tag that closes no open element");
    }
    if (open.size > 8) {
        long_names_.resize(open.long_offset);
    }
    open_.pop_back();
    close_element(open.element);
    return q + 1;
}

void SheetScanner::close_element(Element element) {
    if (!in_sheet_data_) {
        return;
    }
    switch (element) {
        case Element::c:
            if (has_value_) {
                finish_value();
            }
            break;
        case Element::v:
            in_value_ = false;
            has_value_ = true;
            break;
        case Element::t:
            in_value_ = false;
            break;
        case Element::is:
            in_inline_ = false;
            break;
        case Element::rPh:
            --phonetic_depth_;
            break;
        case Element::sheetData:
            done_ = true;
            break;
        default:
            break;
    }
}

void SheetScanner::finish_value() {
    const std::string_view value = view_start_ ? std::string_view(view_start_, view_size_) : std::string_view(value_);
    if (!is_xml_text(value)) {
        malformed("a value that is not valid UTF-8 XML text");
    }
    sink_.value(value);
}

const char* SheetScanner::markup(const char* p) {
    const std::string_view view(p, static_cast<std::size_t>(end_ - p));
    if (p[1] == '?') {
        pos_ = p + 2;  // the XML declaration or a processing instruction
        skip_until("?>", false);
        return pos_;
    }
    if (view.starts_with("<!--")) {
        pos_ = p + 4;
        skip_until("-->", false);
        return pos_;
    }
    if (view.size() < 9) {
        return nullptr;
    }
    if (view.starts_with("<![CDATA[")) {
        pos_ = p + 9;
        skip_until("]]>", in_value_);
        return pos_;
    }
    if (view.starts_with("<!DOCTYPE")) {
        malformed("a document type declaration");
    }
    malformed("unknown markup");
}

void SheetScanner::skip_until(std::string_view terminator, bool capture) {
    while (true) {
        const std::string_view view(pos_, static_cast<std::size_t>(end_ - pos_));
        const std::size_t found = view.find(terminator);
        if (found != std::string_view::npos) {
            if (capture) {
                append_normalised(pos_, pos_ + found);
            }
            pos_ += found + terminator.size();
            return;
        }
        // Keep what may be the start of a terminator, and a line end that may be half of one.
        std::size_t consumed = view.size() - std::min(view.size(), terminator.size() - 1);
        if (capture && consumed > 0 && pos_[consumed - 1] == '\r') {
            --consumed;
        }
        if (capture) {
            append_normalised(pos_, pos_ + consumed);
        }
        pos_ += consumed;
        need_more();
    }
}

void SheetScanner::append_value(const char* p, std::size_t length) {
    if (length == 0) {
        return;
    }
    if (!view_start_ && value_.empty() && length <= limits_.max_token_bytes) {
        // Most values are one run of text: it is read where it lies in the buffer.
        view_start_ = p;
        view_size_ = length;
        return;
    }
    own_value();
    if (value_.size() + length > limits_.max_token_bytes) {
        malformed("a value longer than the limit");
    }
    value_.append(p, length);
}

void SheetScanner::own_value() {
    if (view_start_) {
        value_.assign(view_start_, view_size_);
        view_start_ = nullptr;
    }
}

void SheetScanner::clear_value() noexcept {
    value_.clear();
    view_start_ = nullptr;
}

void SheetScanner::append_normalised(const char* p, const char* stop) {
    while (p < stop) {
        const auto* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(stop - p)));
        const char* const run_end = cr ? cr : stop;
        append_value(p, static_cast<std::size_t>(run_end - p));
        if (!cr) {
            return;
        }
        append_value("\n", 1);
        p = cr + ((cr + 1 < stop && cr[1] == '\n') ? 2 : 1);
    }
}

void SheetScanner::text() {
    if (!in_value_) {
        const auto* lt = static_cast<const char*>(std::memchr(pos_, '<', static_cast<std::size_t>(end_ - pos_)));
        pos_ = lt ? lt : end_;
        return;
    }
    const char* p = pos_;
    const char* const end = end_;
    while (true) {
        const char* const run = p;
        while (p < end && !TEXT_STOPS[static_cast<unsigned char>(*p)]) {
            ++p;
        }
        append_value(run, static_cast<std::size_t>(p - run));
        if (p == end || *p == '<') {
            pos_ = p;
            return;
        }
        if (*p == '\r') {
            if (p + 1 == end) {
                break;  // the next chunk tells a lone line end from a pair
            }
            append_value("\n", 1);
            p += p[1] == '\n' ? 2 : 1;
            continue;
        }
        own_value();
        const std::size_t before = value_.size();
        const char* const after = decode_reference(p, end, value_);
        if (!after) {
            break;  // the reference goes on in the next chunk
        }
        if (value_.size() > limits_.max_token_bytes) {
            value_.resize(before);
            malformed("a value longer than the limit");
        }
        p = after;
    }
    pos_ = p;
    need_more();
}

}  // namespace loomtide
