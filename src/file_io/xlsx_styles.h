#pragma once

#include <cstdint>
#include <string>

// The style sheet of a written workbook: the plain cell, the header cell and the two date
// formats, each present only when some cell of the workbook uses it.
namespace loomtide {

/// How the date-time cells of one column are shown: as the date alone when every one of them
/// falls at midnight, otherwise with the time of day.
enum class DateShown : std::uint8_t { none, date, date_time };

class WorkbookStyles {
public:
    void use_header() noexcept { header_ = true; }
    void use(DateShown shown) noexcept;

    /// The cell format index of the header cells (bold, light fill, bottom border).
    unsigned header() const noexcept;
    /// The cell format index of date-time cells shown as `shown` (0, the plain cell, for none).
    unsigned of(DateShown shown) const noexcept;

    /// The styles part.
    std::string xml() const;

private:
    bool header_ = false;
    bool date_ = false;
    bool date_time_ = false;
};

}  // namespace loomtide
