#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/big_allocator.h"
#include "file_io/csv_decoding.h"

namespace loomtide {

/// Comma, semicolon or tab: among the candidates that occur (outside quotes) in the header line,
/// the one whose count equals the header's on the most sample lines; comma when none occurs. `cut` tells that the
/// sample ends inside the file, so its last line may be partial and is not counted.
char detect_delimiter(std::string_view sample, bool cut);

/// Splits decoded CSV text into records (RFC 4180: double quotes, doubled quotes, line breaks
/// inside quotes; LF, CRLF or CR line ends). Reads the source in large blocks and hands out
/// fields as views into its buffer, so no field costs a heap allocation.
class CsvRecordReader {
public:
    CsvRecordReader(DecodedFile& source, char delimiter);

    /// The next record that is not a blank line; false at the end. The views stay valid until
    /// the next call. A quoted field left open at the end is a ReadFailure.
    bool next(std::vector<std::string_view>& fields);

    /// Every complete record now buffered (at least one, reading more only when none is), with
    /// their fields back to back: record i has the fields from `starts[i]` to `starts[i + 1]`.
    /// Blank lines are skipped. False at the end. The views stay valid until the call after the
    /// next: the reader fills two buffers in turn, so one batch can be worked on (on another
    /// thread) while the next is read.
    struct Batch {
        std::vector<std::string_view> fields;
        std::vector<std::size_t> starts{0};
        std::size_t size() const noexcept { return starts.size() - 1; }
    };
    bool next_batch(Batch& batch);

    /// Decoded bytes handed out as records so far.
    std::uint64_t consumed() const noexcept { return dropped_ + pos_; }

    /// Where a field of the batch or record handed out last begins in the decoded text.
    std::uint64_t offset_of(std::string_view field) const noexcept {
        return dropped_ + static_cast<std::uint64_t>(field.data() - buffers_[current_].data());
    }

private:
    enum class Scan { complete, incomplete, end };
    Scan scan();
    /// Reads on; `into_other_buffer` keeps the current buffer untouched, for a batch still in use.
    bool refill(bool into_other_buffer);
    /// Whether the scanned record is a blank line; otherwise appends its fields, unquoted.
    bool take_record(std::vector<std::string_view>& fields);

    struct Span {
        std::size_t begin;
        std::size_t end;
        bool quoted;
    };

    DecodedFile& source_;
    char delimiter_;
    bool stops_[256] = {};
    BigVector<char> buffers_[2];  // unzeroed: only what the source filled is ever read
    int current_ = 0;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    std::size_t record_end_ = 0;
    bool eof_ = false;
    std::uint64_t dropped_ = 0;  // bytes moved out of the buffer before pos_
    std::vector<Span> spans_;
};

}  // namespace loomtide
