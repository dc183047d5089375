#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace loomtide {

/// The six kinds of value a cell can hold.
enum class CellKind : std::uint8_t { missing, integer, real, boolean, text, datetime };

/// The five kinds of column, settled from the cells whenever a column is built.
enum class ColumnKind : std::uint8_t { integer, real, boolean, datetime, text };

/// "integer", "real", "boolean", "datetime" or "text".
const char* column_kind_name(ColumnKind kind) noexcept;
/// "missing", "integer", "real", "boolean", "text" or "datetime".
const char* cell_kind_name(CellKind kind) noexcept;

/// A calendar date with a time of day, without time zone, to the microsecond: microseconds since
/// 1970-01-01 00:00:00 (negative before). Years 1 to 9999 are representable by the text form.
struct DateTime {
    std::int64_t micros = 0;
    friend bool operator==(DateTime, DateTime) = default;
    friend auto operator<=>(DateTime, DateTime) = default;
};

struct CivilDateTime {
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int microsecond = 0;
};

/// Whether the fields name a real calendar date (leap years included) and a valid time of day.
bool is_valid_civil(const CivilDateTime& civil) noexcept;
DateTime to_datetime(const CivilDateTime& civil) noexcept;
CivilDateTime to_civil(DateTime value) noexcept;

/// A read-only view of one cell; a text view points into storage that outlives it.
class CellRef {
public:
    CellRef() = default;
    // Defined here: columns make one of these per cell in every loop over cells.
    static CellRef integer(std::int64_t value) noexcept {
        CellRef c;
        c.kind_ = CellKind::integer;
        c.integer_ = value;
        return c;
    }
    /// Not-a-number is never stored as a real: it gives a missing cell.
    static CellRef real(double value) noexcept {
        CellRef c;
        if (std::isnan(value)) {
            return c;
        }
        c.kind_ = CellKind::real;
        c.real_ = value;
        return c;
    }
    static CellRef boolean(bool value) noexcept {
        CellRef c;
        c.kind_ = CellKind::boolean;
        c.integer_ = value ? 1 : 0;
        return c;
    }
    static CellRef text(std::string_view value) noexcept {
        CellRef c;
        c.kind_ = CellKind::text;
        c.text_ = value;
        return c;
    }
    static CellRef datetime(DateTime value) noexcept {
        CellRef c;
        c.kind_ = CellKind::datetime;
        c.integer_ = value.micros;
        return c;
    }

    CellKind kind() const noexcept { return kind_; }
    bool is_missing() const noexcept { return kind_ == CellKind::missing; }
    bool is_number() const noexcept { return kind_ == CellKind::integer || kind_ == CellKind::real; }

    std::int64_t as_integer() const noexcept { return integer_; }
    double as_real() const noexcept { return real_; }
    bool as_boolean() const noexcept { return integer_ != 0; }
    std::string_view as_text() const noexcept { return text_; }
    DateTime as_datetime() const noexcept { return DateTime{integer_}; }
    /// An integer or real cell as a double.
    double as_number() const noexcept { return kind_ == CellKind::integer ? static_cast<double>(integer_) : real_; }

private:
    CellKind kind_ = CellKind::missing;
    std::int64_t integer_ = 0;  // integers, booleans (0 or 1) and date-time microseconds
    double real_ = 0.0;
    std::string_view text_;
};

/// An owning cell, for values that must outlive the table they came from.
class Cell {
public:
    Cell() = default;
    Cell(const CellRef& ref);  // NOLINT: implicit on purpose, copying a view is the common case
    static Cell integer(std::int64_t value) { return Cell(CellRef::integer(value)); }
    static Cell real(double value) { return Cell(CellRef::real(value)); }
    static Cell boolean(bool value) { return Cell(CellRef::boolean(value)); }
    static Cell text(std::string value);
    static Cell datetime(DateTime value) { return Cell(CellRef::datetime(value)); }

    Cell(const Cell& other);
    Cell& operator=(const Cell& other);
    Cell(Cell&& other) noexcept;
    Cell& operator=(Cell&& other) noexcept;

    CellKind kind() const noexcept { return ref_.kind(); }
    bool is_missing() const noexcept { return ref_.is_missing(); }
    const CellRef& ref() const noexcept { return ref_; }
    operator const CellRef&() const noexcept { return ref_; }  // NOLINT: a cell is usable wherever a view is

private:
    void rebind() noexcept;
    CellRef ref_;
    std::string storage_;
};

}  // namespace loomtide
