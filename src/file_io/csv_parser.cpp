/*
 * Picks the delimiter from a sample and splits decoded text into records. CsvRecordReader pulls
 * blocks from a DecodedFile into one of two buffers. scan finds the field spans of the record
 * starting at pos_, asking for a refill when that record runs past the buffered bytes. take_record
 * then unquotes those spans in place and hands them out as views. next hands out one record at a
 * time and may move the buffer under earlier views. next_batch switches buffers on its first
 * refill, so the previous batch's views stay put while the next batch is read.
 */
#include "file_io/csv_parser.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "file_io/read_failure.h"

namespace loomtide {

namespace {

constexpr std::size_t BLOCK_BYTES = 1 << 20;

}  // namespace

char detect_delimiter(std::string_view sample, bool cut) {
    constexpr char candidates[] = {',', ';', '\t'};
    // Counts per logical line (a quoted line break continues the line).
    std::vector<std::array<std::size_t, 3>> lines;
    std::array<std::size_t, 3> counts{};
    bool in_quotes = false;
    bool line_has_text = false;
    // A quote toggles the state whether it opens or closes a field; a doubled quote toggles twice
    // and leaves it unchanged.
    for (std::size_t i = 0; i < sample.size(); ++i) {
        const char ch = sample[i];
        if (ch == '"') {
            in_quotes = !in_quotes;
        } else if (!in_quotes && (ch == '\n' || ch == '\r')) {
            // Blank lines are not counted, so they cannot lower a candidate's score.
            if (line_has_text) {
                lines.push_back(counts);
            }
            counts = {};
            line_has_text = false;
            continue;
        } else if (!in_quotes) {
            for (std::size_t c = 0; c < 3; ++c) {
                counts[c] += ch == candidates[c] ? 1 : 0;
            }
        }
        line_has_text = true;
    }
    if (line_has_text && !cut) {
        lines.push_back(counts);
    }
    // The header line decides which candidates can split the file at all; among them the one
    // whose count on the most lines equals the header's count wins.
    char best = ',';
    std::size_t best_score = 0;
    if (lines.empty()) {
        return best;
    }
    // Example: for a;b, 1;2 and 3,5;6 the header has no comma, so comma is skipped, and semicolon
    // matches the header's count of 1 on all three lines, winning with score 3. Only a higher
    // score replaces the leader, so ties keep the earlier candidate.
    for (std::size_t c = 0; c < 3; ++c) {
        const std::size_t header_count = lines.front()[c];
        if (header_count == 0) {
            continue;
        }
        std::size_t score = 0;
        for (const auto& line : lines) {
            score += line[c] == header_count ? 1 : 0;
        }
        if (score > best_score) {
            best_score = score;
            best = candidates[c];
        }
    }
    return best;
}

CsvRecordReader::CsvRecordReader(DecodedFile& source, char delimiter) : source_(source), delimiter_(delimiter) {
    // Only the first buffer is sized here; the second gets its size on the first switch.
    buffers_[0].resize(BLOCK_BYTES);
    // The unquoted scan stops only at these three bytes; quotes are handled before it.
    stops_[static_cast<unsigned char>(delimiter)] = true;
    stops_[static_cast<unsigned char>('\n')] = true;
    stops_[static_cast<unsigned char>('\r')] = true;
}

bool CsvRecordReader::refill(bool into_other_buffer) {
    if (eof_) {
        return false;
    }
    // Keep the unfinished record at the front of a buffer, and make room for a whole block.
    const std::size_t kept = end_ - pos_;
    // Counting the bytes moved out keeps consumed and offset_of absolute over the whole decoded
    // text.
    dropped_ += pos_;
    if (into_other_buffer) {
        const BigVector<char>& from = buffers_[current_];
        current_ ^= 1;
        BigVector<char>& to = buffers_[current_];
        if (to.size() < kept + BLOCK_BYTES) {
            // The buffer switched to held the batch before last, whose views have expired. It is
            // resized only when the kept bytes plus a block do not fit.
            to.resize(std::max(from.size(), kept + BLOCK_BYTES));
        }
        std::memcpy(to.data(), from.data() + pos_, kept);
    } else if (pos_ > 0) {
        std::memmove(buffers_[current_].data(), buffers_[current_].data() + pos_, kept);
    }
    BigVector<char>& buffer = buffers_[current_];
    pos_ = 0;
    end_ = kept;
    // Doubling when less than half a block is free lets a record longer than the buffer, such as a
    // very long quoted field, fit whole after repeated incomplete scans.
    if (buffer.size() - end_ < BLOCK_BYTES / 2) {
        buffer.resize(std::max(buffer.size() * 2, end_ + BLOCK_BYTES));
    }
    const std::size_t got = source_.read(buffer.data() + end_, buffer.size() - end_);
    end_ += got;
    // A read of 0 is the end; later refills return false without reading.
    if (got == 0) {
        eof_ = true;
    }
    return true;
}

CsvRecordReader::Scan CsvRecordReader::scan() {
    // Each scan starts over at pos_, so a record cut by the buffer's end is rescanned whole after
    // the refill.
    spans_.clear();
    const char* data = buffers_[current_].data();
    std::size_t i = pos_;
    if (i == end_) {
        return eof_ ? Scan::end : Scan::incomplete;
    }
    while (true) {
        const std::size_t field_begin = i;
        bool quoted = false;
        if (i < end_ && data[i] == '"') {
            quoted = true;
            std::size_t j = i + 1;
            while (true) {
                const void* found = j < end_ ? std::memchr(data + j, '"', end_ - j) : nullptr;
                if (!found) {
                    if (eof_) {
                        throw ReadFailure("a quoted field is not closed");
                    }
                    return Scan::incomplete;
                }
                const auto q = static_cast<std::size_t>(static_cast<const char*>(found) - data);
                // A quote as the last buffered byte may be the first of a doubled quote, which
                // only the next block can show.
                if (q + 1 == end_ && !eof_) {
                    return Scan::incomplete;  // a doubled quote may follow in the next block
                }
                if (q + 1 < end_ && data[q + 1] == '"') {
                    j = q + 2;
                    continue;
                }
                // Text after the closing quote, as in "ab"c, stays in the same field up to the
                // next stop.
                i = q + 1;
                break;
            }
        }
        // Unquoted text, or what follows a closing quote, runs to the next delimiter or line end.
        while (i < end_ && !stops_[static_cast<unsigned char>(data[i])]) {
            ++i;
        }
        spans_.push_back({field_begin, i, quoted});
        // Once the input has ended, a last record without a line end is complete.
        if (i == end_) {
            if (!eof_) {
                return Scan::incomplete;
            }
            record_end_ = i;
            return Scan::complete;
        }
        const char stop = data[i];
        if (stop == delimiter_) {
            ++i;
            continue;
        }
        if (stop == '\r') {
            // A CR as the last buffered byte waits for the next block to learn whether an LF
            // follows as part of the same line end.
            if (i + 1 == end_ && !eof_) {
                return Scan::incomplete;
            }
            record_end_ = (i + 1 < end_ && data[i + 1] == '\n') ? i + 2 : i + 1;
        } else {
            record_end_ = i + 1;
        }
        return Scan::complete;
    }
}

bool CsvRecordReader::take_record(std::vector<std::string_view>& fields) {
    // pos_ moves past the record first, so a blank line is consumed as well as skipped.
    pos_ = record_end_;
    // A single empty unquoted field is a blank line; a quoted empty field, "", still makes a
    // record.
    if (spans_.size() == 1 && !spans_[0].quoted && spans_[0].begin == spans_[0].end) {
        return false;  // a completely blank line
    }
    char* data = buffers_[current_].data();
    for (const Span& span : spans_) {
        if (!span.quoted) {
            fields.emplace_back(data + span.begin, span.end - span.begin);
            continue;
        }
        // Unquote in place: the text only shrinks, and this record is never scanned again.
        std::size_t out = span.begin;
        bool in_quotes = true;
        // Example: the span "a""b"x becomes a"bx. The opening quote is skipped, the doubled quote
        // is written once, the closing quote is dropped, and the text after it is copied as it
        // stands.
        for (std::size_t r = span.begin + 1; r < span.end; ++r) {
            const char ch = data[r];
            if (in_quotes && ch == '"') {
                if (r + 1 < span.end && data[r + 1] == '"') {
                    data[out++] = '"';
                    ++r;
                } else {
                    in_quotes = false;
                }
                continue;
            }
            data[out++] = ch;
        }
        fields.emplace_back(data + span.begin, out - span.begin);
    }
    return true;
}

bool CsvRecordReader::next(std::vector<std::string_view>& fields) {
    fields.clear();
    while (true) {
        Scan result = scan();
        while (result == Scan::incomplete) {
            // Moving the buffer in place is allowed here, since the views handed out last are
            // valid only until this call.
            refill(false);
            result = scan();
        }
        if (result == Scan::end) {
            return false;
        }
        if (take_record(fields)) {
            return true;
        }
    }
}

bool CsvRecordReader::next_batch(Batch& batch) {
    batch.fields.clear();
    // The leading 0 makes record i span starts[i] to starts[i + 1].
    batch.starts.assign(1, 0);
    bool refilled = false;
    while (true) {
        const Scan result = scan();
        if (result == Scan::complete) {
            if (take_record(batch.fields)) {
                batch.starts.push_back(batch.fields.size());
            }
            continue;
        }
        // Refilling moves the buffer, so it waits until the records taken so far are used.
        if (batch.size() > 0) {
            return true;
        }
        if (result == Scan::end) {
            return false;
        }
        // The first refill moves to the other buffer, leaving the previous batch's fields in place.
        refill(!refilled);
        // Later refills in this call stay in the new buffer: no record of this batch has been
        // taken yet, so nothing there must stay in place.
        refilled = true;
    }
}

}  // namespace loomtide
