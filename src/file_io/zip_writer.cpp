#include "file_io/zip_writer.h"

#include <array>
#include <condition_variable>
#include <ctime>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

namespace loomtide {

namespace {

constexpr std::uint16_t VERSION_DEFLATE = 20;
constexpr std::uint16_t VERSION_ZIP64 = 45;
constexpr std::uint16_t METHOD_DEFLATE = 8;
constexpr std::uint16_t ZIP64_EXTRA_ID = 0x0001;
constexpr std::uint32_t IN_ZIP64_RECORD = 0xFFFFFFFF;
constexpr std::uint16_t COUNT_IN_ZIP64_RECORD = 0xFFFF;
constexpr std::size_t LOCAL_HEADER_SIZE = 30;
constexpr std::size_t LOCAL_ZIP64_EXTRA_SIZE = 20;  // id, length, uncompressed and compressed size
// Pieces made but not yet written: enough that neither thread waits for the other's piece, few
// enough that memory stays a few pieces whatever the entry's size.
constexpr std::size_t PIECES_IN_FLIGHT = 4;

void put16(std::string& out, std::uint16_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
}

void put32(std::string& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out += static_cast<char>((value >> shift) & 0xFF);
    }
}

void put64(std::string& out, std::uint64_t value) {
    put32(out, static_cast<std::uint32_t>(value & 0xFFFFFFFF));
    put32(out, static_cast<std::uint32_t>(value >> 32));
}

// CRC-32 arithmetic: polynomials over GF(2) modulo the CRC's, highest power in the lowest bit.
constexpr std::uint32_t CRC_POLYNOMIAL = 0xEDB88320;
constexpr std::uint32_t X_TO_THE_0 = 0x80000000;

std::uint32_t multiply_mod_p(std::uint32_t a, std::uint32_t b) noexcept {
    std::uint32_t product = 0;
    for (std::uint32_t bit = X_TO_THE_0; bit != 0; bit >>= 1) {
        if (a & bit) {
            product ^= b;
        }
        b = (b & 1) ? (b >> 1) ^ CRC_POLYNOMIAL : b >> 1;
    }
    return product;
}

// x to the power 8 * `bytes`, by squaring: what a CRC is multiplied by when that many bytes follow.
std::uint32_t shift_of_bytes(std::uint64_t bytes) noexcept {
    std::uint32_t result = X_TO_THE_0;
    std::uint32_t square = X_TO_THE_0 >> 8;  // x^8, one byte
    while (bytes != 0) {
        if (bytes & 1) {
            result = multiply_mod_p(square, result);
        }
        square = multiply_mod_p(square, square);
        bytes >>= 1;
    }
    return result;
}

}  // namespace

std::uint32_t joined_crc32(std::uint32_t first, std::uint32_t second, std::uint64_t second_length) noexcept {
    return multiply_mod_p(shift_of_bytes(second_length), first) ^ second;
}

struct DeflatedPiece {
    std::string bytes;  // its first `length` bytes; the rest is room kept for the next piece
    std::size_t length = 0;
    std::uint32_t crc = 0;
    std::uint64_t uncompressed = 0;
};

/// One thread's deflate stream and the working memory that the level asks for.
class PieceDeflater {
public:
    explicit PieceDeflater(int level) : level_(level) {
        static constexpr std::array<std::size_t, 4> LEVEL_BUFFER_BYTES = {ISAL_DEF_LVL0_DEFAULT, ISAL_DEF_LVL1_DEFAULT,
                                                                          ISAL_DEF_LVL2_DEFAULT, ISAL_DEF_LVL3_DEFAULT};
        if (level < ISAL_DEF_MIN_LEVEL || level > ISAL_DEF_MAX_LEVEL) {
            throw std::invalid_argument("no such compression level");
        }
        level_buffer_.resize(LEVEL_BUFFER_BYTES[static_cast<std::size_t>(level)]);
    }

    /// Deflates `bytes` on their own, ending on a byte boundary, or with the final block when `last`.
    void deflate(std::string_view bytes, bool last, DeflatedPiece& out) {
        out.crc = crc32_gzip_refl(0, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        out.uncompressed = bytes.size();
        out.length = 0;
        isal_deflate_init(&stream_);
        stream_.level = static_cast<std::uint32_t>(level_);
        stream_.level_buf = level_buffer_.empty() ? nullptr : level_buffer_.data();
        stream_.level_buf_size = static_cast<std::uint32_t>(level_buffer_.size());
        stream_.gzip_flag = IGZIP_DEFLATE;  // raw deflate: the ZIP headers carry the CRC and sizes
        stream_.flush = last ? NO_FLUSH : SYNC_FLUSH;
        stream_.end_of_stream = last ? 1 : 0;
        stream_.next_in = reinterpret_cast<std::uint8_t*>(const_cast<char*>(bytes.data()));
        stream_.avail_in = static_cast<std::uint32_t>(bytes.size());
        // Room for what markup usually deflates to, doubled below when a piece needs more.
        const std::size_t room = bytes.size() / 4 + 1024;
        if (out.bytes.size() < room) {
            out.bytes.resize(room);
        }
        while (true) {
            stream_.next_out = reinterpret_cast<std::uint8_t*>(out.bytes.data() + out.length);
            stream_.avail_out = static_cast<std::uint32_t>(out.bytes.size() - out.length);
            if (isal_deflate(&stream_) != COMP_OK) {
                throw std::runtime_error("deflate");
            }
            out.length = out.bytes.size() - stream_.avail_out;
            const bool done = stream_.avail_in == 0 && stream_.avail_out != 0 &&
                              (!last || stream_.internal_state.state == ZSTATE_END);
            if (done) {
                return;
            }
            if (stream_.avail_out == 0) {
                out.bytes.resize(out.bytes.size() * 2);
            }
        }
    }

private:
    int level_;
    std::vector<std::uint8_t> level_buffer_;
    isal_zstream stream_{};
};

namespace {

// The pieces of one entry, made and deflated by the caller's thread and a helper and handed back
// in order. Either thread takes the next piece not yet taken, unless PIECES_IN_FLIGHT pieces are
// already waiting to be written; the caller's thread writes each piece as soon as its turn comes.
class PiecePipeline {
public:
    PiecePipeline(std::size_t pieces, const ZipWriter::PieceMaker& make, PieceDeflater& own_deflater, int level)
        : pieces_(pieces), make_(make), own_deflater_(own_deflater) {
        if (pieces_ > 1) {
            helper_ = std::thread([this, level] { help(level); });
        }
    }

    ~PiecePipeline() {
        if (helper_.joinable()) {
            {
                const std::lock_guard lock(mutex_);
                stopping_ = true;
            }
            changed_.notify_all();
            helper_.join();
        }
    }

    PiecePipeline(const PiecePipeline&) = delete;
    PiecePipeline& operator=(const PiecePipeline&) = delete;

    /// The next piece in order, valid until the next call. Raises what the helper raised.
    const DeflatedPiece& next() {
        std::unique_lock lock(mutex_);
        while (true) {
            if (failure_) {
                std::rethrow_exception(failure_);
            }
            Slot& slot = slots_[delivered_ % PIECES_IN_FLIGHT];
            if (slot.ready) {
                std::swap(current_, slot.piece);
                slot.ready = false;
                ++delivered_;
                lock.unlock();
                changed_.notify_all();
                return current_;
            }
            if (may_take()) {
                const std::size_t index = taken_++;
                lock.unlock();
                make(index, own_deflater_, own_room_, own_piece_);
                lock.lock();
                hand_in(index, own_piece_);
                continue;
            }
            changed_.wait(lock);
        }
    }

private:
    struct Slot {
        DeflatedPiece piece;
        bool ready = false;
    };

    bool may_take() const noexcept { return taken_ < pieces_ && taken_ < delivered_ + PIECES_IN_FLIGHT; }

    void make(std::size_t index, PieceDeflater& deflater, std::string& room, DeflatedPiece& out) const {
        deflater.deflate(make_(index, room), index + 1 == pieces_, out);
    }

    // Under the lock.
    void hand_in(std::size_t index, DeflatedPiece& piece) {
        Slot& slot = slots_[index % PIECES_IN_FLIGHT];
        std::swap(slot.piece, piece);
        slot.ready = true;
    }

    void help(int level) noexcept {
        try {
            PieceDeflater deflater(level);
            std::string room;
            DeflatedPiece piece;
            std::unique_lock lock(mutex_);
            while (true) {
                changed_.wait(lock, [this] { return stopping_ || may_take(); });
                if (stopping_) {
                    return;
                }
                const std::size_t index = taken_++;
                lock.unlock();
                make(index, deflater, room, piece);
                lock.lock();
                hand_in(index, piece);
                changed_.notify_all();
            }
        } catch (...) {
            {
                const std::lock_guard lock(mutex_);
                failure_ = std::current_exception();
            }
            changed_.notify_all();
        }
    }

    const std::size_t pieces_;
    const ZipWriter::PieceMaker& make_;
    PieceDeflater& own_deflater_;
    std::string own_room_;
    DeflatedPiece own_piece_;
    DeflatedPiece current_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t taken_ = 0;      // pieces a thread has begun
    std::size_t delivered_ = 0;  // pieces handed back in order
    std::array<Slot, PIECES_IN_FLIGHT> slots_;
    bool stopping_ = false;
    std::exception_ptr failure_;
    std::thread helper_;  // last: it starts once everything it uses is ready
};

}  // namespace

ZipWriter::ZipWriter(const std::filesystem::path& path, int level, std::set<std::string> zip64_entries,
                     std::uint64_t zip64_from)
    : file_(path),
      level_(level),
      zip64_entries_(std::move(zip64_entries)),
      zip64_from_(zip64_from),
      deflater_(std::make_unique<PieceDeflater>(level)) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const int year = local.tm_year + 1900 < 1980 ? 1980 : local.tm_year + 1900;
    dos_time_ = static_cast<std::uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
    dos_date_ = static_cast<std::uint16_t>(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
}

ZipWriter::~ZipWriter() = default;

void ZipWriter::add_entry(std::string_view name, std::string_view content) {
    add_entry(name, 1, [content](std::size_t, std::string&) { return content; });
}

void ZipWriter::add_entry(std::string_view name, std::size_t pieces, const PieceMaker& make) {
    begin_entry(name);
    PiecePipeline pipeline(pieces, make, *deflater_, level_);
    Entry& entry = entries_.back();
    for (std::size_t i = 0; i < pieces; ++i) {
        const DeflatedPiece& piece = pipeline.next();
        entry.crc = joined_crc32(entry.crc, piece.crc, piece.uncompressed);
        entry.uncompressed += piece.uncompressed;
        entry.compressed += piece.length;
        uncompressed_total_ += piece.uncompressed;
        // Told as soon as it happens, so that a pass that must be repeated stops early.
        if (!entry.zip64 && (reaches_zip64(entry.uncompressed) || reaches_zip64(entry.compressed))) {
            throw ZipEntryTooLarge(entry.name);
        }
        file_.write(std::string_view(piece.bytes.data(), piece.length));
    }
    end_entry();
}

void ZipWriter::begin_entry(std::string_view name) {
    Entry entry;
    entry.name = std::string(name);
    entry.zip64 = zip64_entries_.count(entry.name) != 0;
    entry.offset = position();
    std::string& out = file_.buffer();
    put32(out, 0x04034b50);
    put16(out, entry.zip64 ? VERSION_ZIP64 : VERSION_DEFLATE);
    put16(out, 0);  // flags: sizes live in this header, patched when the entry ends
    put16(out, METHOD_DEFLATE);
    put16(out, dos_time_);
    put16(out, dos_date_);
    put32(out, 0);                                  // crc: patched
    put32(out, entry.zip64 ? IN_ZIP64_RECORD : 0);  // compressed and uncompressed size: patched
    put32(out, entry.zip64 ? IN_ZIP64_RECORD : 0);
    put16(out, static_cast<std::uint16_t>(entry.name.size()));
    put16(out, static_cast<std::uint16_t>(entry.zip64 ? LOCAL_ZIP64_EXTRA_SIZE : 0));
    out += entry.name;
    if (entry.zip64) {
        put16(out, ZIP64_EXTRA_ID);
        put16(out, 16);
        put64(out, 0);  // uncompressed and compressed size: patched
        put64(out, 0);
    }
    entries_.push_back(std::move(entry));
}

void ZipWriter::end_entry() {
    const Entry& entry = entries_.back();
    const std::uint64_t header_end =
        entry.offset + LOCAL_HEADER_SIZE + entry.name.size() + (entry.zip64 ? LOCAL_ZIP64_EXTRA_SIZE : 0);
    if (header_end > file_.written()) {
        file_.flush();  // the header still sits in the buffer
    }
    std::string patch;
    put32(patch, entry.crc);
    if (entry.zip64) {
        file_.patch(entry.offset + 14, patch);
        patch.clear();
        put64(patch, entry.uncompressed);
        put64(patch, entry.compressed);
        file_.patch(header_end - 16, patch);
    } else {
        put32(patch, static_cast<std::uint32_t>(entry.compressed));
        put32(patch, static_cast<std::uint32_t>(entry.uncompressed));
        file_.patch(entry.offset + 14, patch);
    }
}

void ZipWriter::finish() {
    const std::uint64_t directory_offset = position();
    std::string& out = file_.buffer();
    for (const Entry& entry : entries_) {
        const bool offset64 = reaches_zip64(entry.offset);
        const std::uint16_t extra_size = static_cast<std::uint16_t>((entry.zip64 ? 16 : 0) + (offset64 ? 8 : 0));
        const std::uint16_t version = extra_size ? VERSION_ZIP64 : VERSION_DEFLATE;
        put32(out, 0x02014b50);
        put16(out, version);  // made by: MS-DOS attributes
        put16(out, version);
        put16(out, 0);
        put16(out, METHOD_DEFLATE);
        put16(out, dos_time_);
        put16(out, dos_date_);
        put32(out, entry.crc);
        put32(out, entry.zip64 ? IN_ZIP64_RECORD : static_cast<std::uint32_t>(entry.compressed));
        put32(out, entry.zip64 ? IN_ZIP64_RECORD : static_cast<std::uint32_t>(entry.uncompressed));
        put16(out, static_cast<std::uint16_t>(entry.name.size()));
        put16(out, static_cast<std::uint16_t>(extra_size ? extra_size + 4 : 0));
        put16(out, 0);  // comment
        put16(out, 0);  // disk
        put16(out, 0);  // internal attributes
        put32(out, 0);  // external attributes
        put32(out, offset64 ? IN_ZIP64_RECORD : static_cast<std::uint32_t>(entry.offset));
        out += entry.name;
        if (extra_size) {
            put16(out, ZIP64_EXTRA_ID);
            put16(out, extra_size);
            if (entry.zip64) {
                put64(out, entry.uncompressed);
                put64(out, entry.compressed);
            }
            if (offset64) {
                put64(out, entry.offset);
            }
        }
    }
    const std::uint64_t directory_size = position() - directory_offset;
    const std::uint64_t count = entries_.size();
    const bool count64 = count >= COUNT_IN_ZIP64_RECORD;
    const bool size64 = reaches_zip64(directory_size);
    const bool offset64 = reaches_zip64(directory_offset);
    if (count64 || size64 || offset64) {
        const std::uint64_t record_offset = position();
        put32(out, 0x06064b50);
        put64(out, 44);  // the record's size after this field
        put16(out, VERSION_ZIP64);
        put16(out, VERSION_ZIP64);
        put32(out, 0);  // this disk
        put32(out, 0);  // the disk of the central directory
        put64(out, count);
        put64(out, count);
        put64(out, directory_size);
        put64(out, directory_offset);
        put32(out, 0x07064b50);
        put32(out, 0);  // the disk of the ZIP64 record
        put64(out, record_offset);
        put32(out, 1);  // disks in all
    }
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, count64 ? COUNT_IN_ZIP64_RECORD : static_cast<std::uint16_t>(count));
    put16(out, count64 ? COUNT_IN_ZIP64_RECORD : static_cast<std::uint16_t>(count));
    put32(out, size64 ? IN_ZIP64_RECORD : static_cast<std::uint32_t>(directory_size));
    put32(out, offset64 ? IN_ZIP64_RECORD : static_cast<std::uint32_t>(directory_offset));
    put16(out, 0);
    file_.close();
}

}  // namespace loomtide
