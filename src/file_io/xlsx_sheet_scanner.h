#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/big_allocator.h"
#include "file_io/byte_source.h"

namespace loomtide {

/// A cell reference of column letters and row digits, read by the scanner as it went over it.
struct CellReference {
    std::uint64_t column = 0;  // A is 1
    std::uint64_t row = 0;
};

/// A row number as the scanner last read it in a cell reference: its digits and closing quote,
/// and the bytes they take up in a word.
struct RowDigits {
    std::uint64_t spelling = 1;  // never matches the empty mask below
    std::uint64_t mask = 0;
    int count = 0;
    std::uint64_t row = 0;
};

/// A cell's start tag as the scanner read it: the attributes present, and its reference read
/// into numbers where it is spelt as producers spell it. Plain views and marks rather than
/// optionals, which would cost a clearing of the whole tag for every cell.
struct CellTag {
    enum Present : unsigned { R = 1, T = 2, S = 4, REFERENCE = 8 };
    unsigned present = 0;
    std::string_view r_text;
    std::string_view t_text;
    std::string_view s_text;
    CellReference reference;

    std::optional<std::string_view> r() const noexcept { return present & R ? std::optional(r_text) : std::nullopt; }
    std::optional<std::string_view> t() const noexcept { return present & T ? std::optional(t_text) : std::nullopt; }
    std::optional<std::string_view> s() const noexcept { return present & S ? std::optional(s_text) : std::nullopt; }
};

/// Receives what a worksheet's sheetData holds. Attribute views are valid during the call only.
class SheetSink {
public:
    virtual ~SheetSink() = default;
    /// The range the producer says the sheet uses ("A1:J20"), met before sheetData: a hint only.
    virtual void dimension(std::string_view ref) { (void)ref; }
    /// A row starts; `r` is its reference attribute when present.
    virtual void row(std::optional<std::string_view> r) = 0;
    /// A cell starts, with its reference, type and style attributes when present.
    virtual void cell(std::optional<std::string_view> r, std::optional<std::string_view> t,
                      std::optional<std::string_view> s) = 0;
    /// A cell holding a value read whole, tag and value together: the same as `cell` and then
    /// `value`. Sinks that work with the reference's numbers take them from `tag` instead of
    /// reading its text again. The text comes by value, in registers: an optional here went
    /// through memory in pieces and was read back whole, which stalled on every cell.
    virtual void whole_cell(const CellTag& tag, std::string_view text) {
        cell(tag.r(), tag.t(), tag.s());
        value(text);
    }
    /// The cell that started last ends holding a value (its `v`, or its inline string's text
    /// runs): entities resolved, line ends normalised, checked to be XML text.
    virtual void value(std::string_view text) = 0;
};

/// Sizes that bound the scanner's memory.
struct SheetScanLimits {
    std::size_t chunk_bytes = 1 << 20;        // bytes asked of the source at a time
    std::size_t max_token_bytes = 32u << 20;  // the longest value, and tag (or one chunk if longer)
};

/// A streaming scanner for worksheet XML only, in place of a general XML parser: it reads the
/// part chunk by chunk into a bounded buffer and reports the rows and cells of sheetData, with
/// elements and attributes known by their local names. Comments, processing instructions and
/// CDATA sections are understood; a DOCTYPE is refused. Everything after sheetData is left
/// unread. Malformed XML (an unclosed or mismatched tag, an unknown entity, a character that
/// XML does not allow in a value, a tag or value beyond the limit) throws ReadFailure.
class SheetScanner {
public:
    SheetScanner(ByteSource& source, SheetSink& sink, SheetScanLimits limits = {});
    void run();

private:
    // The elements the scanner acts on, known by local name.
    enum class Element : std::uint8_t { other, row, c, v, is, t, rPh, sheetData, dimension };
    bool fill();
    void need_more();
    const char* tag(const char* p);
    const char* start_tag(const char* p);
    const char* plain_rows(const char* p);
    const char* plain_cells(const char* p);
    const char* plain_cell(const char* p);
    const char* end_tag(const char* p);
    void open_element(std::string_view qname, Element element, const std::array<std::string_view, 4>& attributes,
                      unsigned present, bool self_closing);
    const char* markup(const char* p);
    static Element classify(std::string_view local) noexcept;
    void close_element(Element element);
    void skip_until(std::string_view terminator, bool capture);
    void text();
    void append_value(const char* p, std::size_t length);
    void own_value();
    void clear_value() noexcept;
    void append_normalised(const char* p, const char* stop);
    void finish_value();

    ByteSource& source_;
    SheetSink& sink_;
    SheetScanLimits limits_;
    std::size_t window_;      // the most bytes in view: the kept ones and those read after them
    BigVector<char> buffer_;  // for sources that do not lend their bytes; unzeroed, only what
                              // the source filled is ever read
    const char* pos_ = nullptr;
    const char* end_ = nullptr;
    bool at_end_ = false;
    bool started_ = false;  // past the byte order mark

    struct OpenElement {
        std::uint64_t head;         // the first bytes of its qualified name
        std::uint32_t size;         // the name's length
        std::uint32_t long_offset;  // where a longer name lies in long_names_
        Element element;
    };
    std::vector<OpenElement> open_;
    std::string long_names_;  // the qualified names longer than a word, back to back
    bool seen_root_ = false;
    bool in_sheet_data_ = false;
    bool done_ = false;

    bool has_value_ = false;
    bool in_value_ = false;
    bool in_inline_ = false;
    int phonetic_depth_ = 0;
    std::string value_;                 // the value read so far, unless it is still a view
    const char* view_start_ = nullptr;  // the value as one run of bytes in the buffer
    std::size_t view_size_ = 0;
    std::string attribute_scratch_[4];
    RowDigits row_digits_;
};

}  // namespace loomtide
