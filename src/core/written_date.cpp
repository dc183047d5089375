#include "core/written_date.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/cell_ops.h"
#include "core/text.h"

namespace loomtide {

namespace {

// What a word in a written date can be: a month, a day's name (skipped, never checked against
// the date), or a small word that stands between the parts ("15 de marzo de 2024").
struct DateWord {
    int month = 0;  // 1-12, 0 when the word is no month
    bool day_name = false;
    bool filler = false;
};

// Every word lower case, accented letters as written and without their accents where people
// often leave them out. A word may be both a month and a day's name ("mar": March, and mardi,
// martes or martedì abbreviated).
constexpr std::string_view MONTH_WORDS[12] = {
    "january jan janvier janv januar jänner janner enero ene gennaio gen",
    "february feb février févr fév fevrier fevr fev februar febrero febbraio",
    "march mar mars märz mär marz mrz marzo",
    "april apr avril avr abril abr aprile",
    "may mai mayo maggio mag",
    "june jun juin juni junio giugno giu",
    "july jul juillet juil juli julio luglio lug",
    "august aug août aout agosto ago",
    "september sep sept septembre septiembre setiembre settembre set",
    "october oct octobre oktober okt octubre ottobre ott",
    "november nov novembre noviembre",
    "december dec décembre déc decembre dezember dez diciembre dic dicembre",
};
constexpr std::string_view DAY_NAMES =
    "monday mon tuesday tue tues wednesday wed thursday thu thur thurs friday fri saturday sat sunday sun "
    "lundi lun mardi mar mercredi mer jeudi jeu vendredi ven samedi sam dimanche dim "
    "montag mo dienstag di mittwoch mi donnerstag do freitag fr samstag sonnabend sa sonntag so "
    "lunes martes miércoles miercoles mié mie jueves jue viernes vie sábado sabado sáb sab domingo dom "
    "lunedì lunedi martedì martedi mercoledì mercoledi giovedì giovedi gio venerdì venerdi sabato domenica";
constexpr std::string_view FILLER_WORDS = "de del of at um à";

// Ordinal endings after a day's number: 1st, 2nd, 3rd, 15th, 1er.
constexpr std::string_view ORDINAL_ENDINGS[] = {"st", "nd", "rd", "th", "er"};

// No date word is longer than this many bytes; longer words are not looked up.
constexpr std::size_t LONGEST_WORD = 16;

// A lower-case word of at most LONGEST_WORD bytes, zero-padded into two machine words, so that
// looking it up costs one hash and a comparison or two.
struct WordKey {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    friend bool operator==(const WordKey&, const WordKey&) = default;
};

WordKey key_of(const char (&padded)[LONGEST_WORD]) noexcept {
    WordKey key;
    std::memcpy(&key.low, padded, 8);
    std::memcpy(&key.high, padded + 8, 8);
    return key;
}

// The date words in an open-addressed table at most half full; an empty key marks a free slot.
class DateWords {
public:
    DateWords() {
        for (int month = 1; month <= 12; ++month) {
            add(MONTH_WORDS[month - 1], [month](DateWord& w) { w.month = month; });
        }
        add(DAY_NAMES, [](DateWord& w) { w.day_name = true; });
        add(FILLER_WORDS, [](DateWord& w) { w.filler = true; });
    }

    const DateWord* find(const WordKey& key) const noexcept {
        for (std::size_t slot = slot_of(key);; slot = (slot + 1) % SLOTS) {
            if (keys_[slot] == key) {
                return &words_[slot];
            }
            if (keys_[slot] == WordKey{}) {
                return nullptr;
            }
        }
    }

private:
    static constexpr std::size_t SLOTS = 1024;

    static std::size_t slot_of(const WordKey& key) noexcept {
        const std::uint64_t h = (key.low * 0x9e3779b97f4a7c15ULL) ^ (key.high * 0xc2b2ae3d27d4eb4fULL);
        return static_cast<std::size_t>(h >> 54);  // the top 10 bits: one of 1024 slots
    }

    // Each word of a space-separated list, with `mark` adding its meaning to any it has already.
    template <typename Mark>
    void add(std::string_view list, Mark mark) {
        while (!list.empty()) {
            const std::size_t space = list.find(' ');
            const std::string_view word = list.substr(0, space);
            char padded[LONGEST_WORD] = {};
            std::memcpy(padded, word.data(), std::min(word.size(), LONGEST_WORD));
            const WordKey key = key_of(padded);
            std::size_t slot = slot_of(key);
            while (keys_[slot] != WordKey{} && keys_[slot] != key) {
                slot = (slot + 1) % SLOTS;
            }
            keys_[slot] = key;
            mark(words_[slot]);
            list = space == std::string_view::npos ? std::string_view() : list.substr(space + 1);
        }
    }

    std::array<WordKey, SLOTS> keys_{};
    std::array<DateWord, SLOTS> words_{};
};

const DateWords& date_words() {
    static const DateWords words;
    return words;
}

bool is_digit(char c) noexcept {
    return c >= '0' && c <= '9';
}

bool is_ascii_letter(char c) noexcept {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A cursor over a trimmed text, reading the parts of a date one by one.
struct Scanner {
    std::string_view text;
    std::size_t pos = 0;

    bool at_end() const noexcept { return pos >= text.size(); }
    char peek(std::size_t ahead = 0) const noexcept { return pos + ahead < text.size() ? text[pos + ahead] : '\0'; }
    bool at_digit() const noexcept { return is_digit(peek()); }
    bool at_no_break_space() const noexcept { return peek() == '\xC2' && peek(1) == '\xA0'; }
    bool at_letter() const noexcept {
        const char c = peek();
        return is_ascii_letter(c) || (static_cast<unsigned char>(c) >= 0x80 && !at_no_break_space());
    }

    // Digits from here: how many there were (0 when none), their value in `value`.
    int number(int& value) noexcept {
        int count = 0;
        value = 0;
        while (at_digit()) {
            if (count < 9) {
                value = value * 10 + (text[pos] - '0');
            }
            ++count;
            ++pos;
        }
        return count;
    }

    // Skips characters of `set`, blanks and no-break spaces; whether any was skipped.
    bool skip(std::string_view set) noexcept {
        const std::size_t start = pos;
        while (!at_end()) {
            if (at_no_break_space()) {
                pos += 2;
            } else if (peek() == ' ' || peek() == '\t' || set.find(peek()) != std::string_view::npos) {
                ++pos;
            } else {
                break;
            }
        }
        return pos != start;
    }

    // The word from here in lower case (ASCII and the accented Latin-1 letters), zero-padded in
    // `padded`; its length, 0 when it is too long to be a date word.
    std::size_t word(char (&padded)[LONGEST_WORD]) noexcept {
        std::memset(padded, 0, LONGEST_WORD);
        std::size_t length = 0;
        bool fits = true;
        for (; pos < text.size(); ++pos) {
            const auto c = static_cast<unsigned char>(text[pos]);
            unsigned char lower = c;
            if (c >= 'A' && c <= 'Z') {
                lower = static_cast<unsigned char>(c - 'A' + 'a');
            } else if (c >= 0x80) {
                if (at_no_break_space()) {
                    break;
                }
                // À to Þ (but not ×) become à to þ: the second byte of the pair, 0x20 higher.
                if (length > 0 && length <= LONGEST_WORD && padded[length - 1] == '\xC3' && c <= 0x9E && c != 0x97) {
                    lower = static_cast<unsigned char>(c + 0x20);
                }
            } else if (c < 'a' || c > 'z') {
                break;
            }
            if (length < LONGEST_WORD) {
                padded[length++] = static_cast<char>(lower);
            } else {
                fits = false;
            }
        }
        return fits ? length : 0;
    }

    const DateWord* date_word() noexcept {
        char padded[LONGEST_WORD];
        return word(padded) == 0 ? nullptr : date_words().find(key_of(padded));
    }

    // Separators and small words up to the next part of a month-name date; that part when it is
    // a date word (read), nothing when it is not (left where it starts).
    const DateWord* next_part_word() noexcept {
        for (;;) {
            skip(",.-/");
            if (!at_letter()) {
                return nullptr;
            }
            const std::size_t start = pos;
            const DateWord* w = date_word();
            if (w == nullptr) {
                pos = start;  // no date word: left for the next part to refuse
                return nullptr;
            }
            if (!w->filler) {
                return w;
            }
        }
    }

    void skip_ordinal_ending() noexcept {
        if (!at_letter()) {
            return;
        }
        Scanner ahead = *this;
        char padded[LONGEST_WORD];
        const std::string_view ending(padded, ahead.word(padded));
        if (std::find(std::begin(ORDINAL_ENDINGS), std::end(ORDINAL_ENDINGS), ending) != std::end(ORDINAL_ENDINGS)) {
            *this = ahead;
        }
    }

    // A year of four digits, or two (00-29 the 2000s, 30-99 the 1900s, as spreadsheets read them).
    bool year(int& value) noexcept {
        const int digits = number(value);
        if (digits == 2) {
            value += value < 30 ? 2000 : 1900;
            return true;
        }
        return digits == 4;
    }

    // Nothing more, or a time of day: 17:05, 17:05:09, 17:05:09.25, 5:05 PM, 5:05 p.m., also
    // after a comma or "at".
    bool time_to_end(CivilDateTime& c) noexcept {
        if (at_end()) {
            return true;
        }
        if (!skip(",")) {
            return false;
        }
        if (at_letter()) {
            const DateWord* w = date_word();
            if (w == nullptr || !w->filler) {
                return false;
            }
            skip("");
        }
        const int hour_digits = number(c.hour);
        if (hour_digits == 0 || hour_digits > 2 || peek() != ':') {
            return false;
        }
        ++pos;
        if (number(c.minute) != 2) {
            return false;
        }
        if (peek() == ':') {
            ++pos;
            if (number(c.second) != 2) {
                return false;
            }
            if ((peek() == '.' || peek() == ',') && is_digit(peek(1))) {
                ++pos;
                int digits = 0;
                int micro = 0;
                for (; at_digit(); ++pos) {
                    if (digits < 6) {
                        micro = micro * 10 + (text[pos] - '0');
                        ++digits;
                    }
                }
                for (; digits < 6; ++digits) {
                    micro *= 10;
                }
                c.microsecond = micro;
            }
        }
        skip("");
        if (at_end()) {
            return c.hour < 24 && c.minute < 60 && c.second < 60;
        }
        // AM or PM, also written a.m. or p.m.
        const char half = static_cast<char>(peek() | 0x20);
        if (half != 'a' && half != 'p') {
            return false;
        }
        ++pos;
        const bool dotted = peek() == '.';
        pos += dotted ? 1 : 0;
        if ((peek() | 0x20) != 'm') {
            return false;
        }
        ++pos;
        if (dotted && peek() == '.') {
            ++pos;
        }
        if (!at_end() || c.hour < 1 || c.hour > 12) {
            return false;
        }
        c.hour = c.hour % 12 + (half == 'p' ? 12 : 0);
        return c.minute < 60 && c.second < 60;
    }
};

std::optional<DateTime> valid(const CivilDateTime& c) noexcept {
    return is_valid_civil(c) ? std::optional<DateTime>(to_datetime(c)) : std::nullopt;
}

std::optional<WrittenDate> month_name_date(const CivilDateTime& c) noexcept {
    const auto date = valid(c);
    if (!date) {
        return std::nullopt;
    }
    return WrittenDate{DateNotation::month_name, date, date};
}

// After the month's name: the day, then the year (Mar 15, 2024; March 15th 2024).
std::optional<WrittenDate> month_then_day(Scanner s, int month) noexcept {
    CivilDateTime c;
    c.month = month;
    s.skip(",.-/");
    const int day_digits = s.number(c.day);
    if (day_digits == 0 || day_digits > 2) {
        return std::nullopt;
    }
    s.skip_ordinal_ending();
    if (!s.skip(",.-/") || !s.year(c.year) || !s.time_to_end(c)) {
        return std::nullopt;
    }
    return month_name_date(c);
}

// From the first number: a numeric date (15/03/2024, 3-15-24, 15.03.2024) or the day before the
// month's name (15 mars 2024, 15-Mar-2024, 15. März 2024, 1er mars 2024, 15 de marzo de 2024).
std::optional<WrittenDate> day_or_numbers_first(Scanner s) noexcept {
    CivilDateTime c;
    int first = 0;
    const int first_digits = s.number(first);
    if (first_digits == 4) {
        // A year first after a day's name: only ISO.
        const auto iso = parse_date_text(s.text.substr(s.pos - 4));
        return iso ? std::optional<WrittenDate>(WrittenDate{DateNotation::iso, iso, iso}) : std::nullopt;
    }
    if (first_digits > 2) {
        return std::nullopt;
    }
    const char separator = s.peek();
    if ((separator == '/' || separator == '-' || separator == '.') && is_digit(s.peek(1))) {
        ++s.pos;
        int second = 0;
        const int second_digits = s.number(second);
        if (second_digits > 2 || s.peek() != separator) {
            return std::nullopt;
        }
        ++s.pos;
        if (!s.year(c.year) || !s.time_to_end(c)) {
            return std::nullopt;
        }
        CivilDateTime day_first = c;
        day_first.day = first;
        day_first.month = second;
        CivilDateTime month_first = c;
        month_first.day = second;
        month_first.month = first;
        return WrittenDate{DateNotation::numeric, valid(day_first), valid(month_first)};
    }
    c.day = first;
    s.skip_ordinal_ending();
    const DateWord* month = s.next_part_word();
    if (month == nullptr || month->month == 0) {
        return std::nullopt;
    }
    c.month = month->month;
    if (s.next_part_word() != nullptr || !s.year(c.year) || !s.time_to_end(c)) {
        return std::nullopt;
    }
    return month_name_date(c);
}

}  // namespace

std::optional<WrittenDate> read_written_date(std::string_view text) noexcept {
    text = trim_whitespace(text);
    if (text.empty()) {
        return std::nullopt;
    }
    Scanner s{text};
    if (s.at_digit()) {
        return day_or_numbers_first(s);
    }
    if (!s.at_letter()) {
        return std::nullopt;
    }
    const DateWord* word = s.date_word();
    if (word == nullptr) {
        return std::nullopt;
    }
    if (word->month != 0) {
        if (auto date = month_then_day(s, word->month)) {
            return date;
        }
    }
    if (!word->day_name) {
        return std::nullopt;
    }
    // After the day's name: the date as it would be written without it.
    s.skip(",.");
    if (s.at_digit()) {
        return day_or_numbers_first(s);
    }
    const DateWord* month = s.at_letter() ? s.date_word() : nullptr;
    if (month == nullptr || month->month == 0) {
        return std::nullopt;
    }
    return month_then_day(s, month->month);
}

}  // namespace loomtide
