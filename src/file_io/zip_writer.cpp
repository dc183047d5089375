#include "file_io/zip_writer.h"

#include <algorithm>
#include <array>
#include <ctime>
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
constexpr std::size_t CHUNK = 1 << 16;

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

}  // namespace

ZipWriter::ZipWriter(const std::filesystem::path& path, int level, std::set<std::string> zip64_entries,
                     std::uint64_t zip64_from)
    : file_(path), level_(level), zip64_entries_(std::move(zip64_entries)), zip64_from_(zip64_from) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const int year = local.tm_year + 1900 < 1980 ? 1980 : local.tm_year + 1900;
    dos_time_ = static_cast<std::uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
    dos_date_ = static_cast<std::uint16_t>(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    scratch_.resize(CHUNK);
    stream_ = std::make_unique<isal_zstream>();
    static constexpr std::array<std::size_t, 4> LEVEL_BUFFER_BYTES = {ISAL_DEF_LVL0_DEFAULT, ISAL_DEF_LVL1_DEFAULT,
                                                                      ISAL_DEF_LVL2_DEFAULT, ISAL_DEF_LVL3_DEFAULT};
    if (level_ < ISAL_DEF_MIN_LEVEL || level_ > ISAL_DEF_MAX_LEVEL) {
        throw std::invalid_argument("no such compression level");
    }
    level_buffer_.resize(LEVEL_BUFFER_BYTES[static_cast<std::size_t>(level_)]);
    gathering_.reserve(BLOCK_BYTES);
    worker_ = std::thread([this] { compress_blocks(); });
}

ZipWriter::~ZipWriter() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    worker_.join();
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

    isal_zstream& stream = *stream_;
    isal_deflate_init(&stream);
    stream.level = static_cast<std::uint32_t>(level_);
    stream.level_buf = level_buffer_.empty() ? nullptr : level_buffer_.data();
    stream.level_buf_size = static_cast<std::uint32_t>(level_buffer_.size());
    stream.gzip_flag = IGZIP_DEFLATE;  // raw deflate: the ZIP headers carry the CRC and sizes
    stream.flush = NO_FLUSH;
    stream.end_of_stream = 0;
}

// Deflates the pending input into the file; with `last`, until the stream's final block is out.
void ZipWriter::deflate_into_file(bool last) {
    isal_zstream& stream = *stream_;
    Entry& entry = entries_.back();
    stream.end_of_stream = last ? 1 : 0;
    do {
        stream.next_out = reinterpret_cast<std::uint8_t*>(scratch_.data());
        stream.avail_out = static_cast<std::uint32_t>(scratch_.size());
        if (isal_deflate(&stream) != COMP_OK) {
            throw std::runtime_error("deflate");
        }
        const std::size_t produced = scratch_.size() - stream.avail_out;
        entry.compressed += produced;
        file_.write(std::string_view(scratch_.data(), produced));
    } while (stream.avail_in > 0 || stream.avail_out == 0 || (last && stream.internal_state.state != ZSTATE_END));
}

// Told as soon as it happens, so that a pass that must be repeated stops early.
void ZipWriter::check_sizes_fit() const {
    const Entry& entry = entries_.back();
    if (!entry.zip64 && (reaches_zip64(entry.uncompressed) || reaches_zip64(entry.compressed))) {
        throw ZipEntryTooLarge(entry.name);
    }
}

void ZipWriter::write(std::string_view data) {
    Entry& entry = entries_.back();
    entry.uncompressed += data.size();
    uncompressed_total_ += data.size();
    if (!entry.zip64 && reaches_zip64(entry.uncompressed)) {
        throw ZipEntryTooLarge(entry.name);
    }
    while (!data.empty()) {
        const std::size_t piece = std::min(data.size(), BLOCK_BYTES - gathering_.size());
        gathering_.append(data.substr(0, piece));
        data.remove_prefix(piece);
        if (gathering_.size() == BLOCK_BYTES) {
            hand_over(false);
        }
    }
}

void ZipWriter::hand_over(bool last) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return queued_.size() < QUEUED_BLOCKS || failure_; });
    if (failure_) {
        std::rethrow_exception(failure_);
    }
    queued_.push_back(Block{std::move(gathering_), last});
    gathering_ = std::string();
    if (!spare_.empty()) {
        gathering_ = std::move(spare_.back());
        spare_.pop_back();
    }
    gathering_.reserve(BLOCK_BYTES);
    changed_.notify_all();
}

void ZipWriter::wait_idle() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return (queued_.empty() && !busy_) || failure_; });
    if (failure_) {
        std::rethrow_exception(failure_);
    }
}

void ZipWriter::compress_blocks() noexcept {
    while (true) {
        Block block;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return stopping_ || !queued_.empty(); });
            if (stopping_) {
                return;
            }
            block = std::move(queued_.front());
            queued_.pop_front();
            busy_ = true;
        }
        std::exception_ptr failure;
        try {
            compress(block.bytes, block.last);
        } catch (...) {
            failure = std::current_exception();
        }
        {
            const std::lock_guard lock(mutex_);
            busy_ = false;
            if (failure) {
                failure_ = failure;
                queued_.clear();  // the entry is lost: what follows it is not written
            }
            block.bytes.clear();
            spare_.push_back(std::move(block.bytes));
        }
        changed_.notify_all();
    }
}

void ZipWriter::compress(std::string_view bytes, bool last) {
    Entry& entry = entries_.back();
    entry.crc = crc32_gzip_refl(entry.crc, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    stream_->next_in = reinterpret_cast<std::uint8_t*>(const_cast<char*>(bytes.data()));
    stream_->avail_in = static_cast<std::uint32_t>(bytes.size());
    deflate_into_file(last);
    if (!entry.zip64 && reaches_zip64(entry.compressed)) {
        throw ZipEntryTooLarge(entry.name);
    }
}

void ZipWriter::end_entry() {
    hand_over(true);
    wait_idle();
    check_sizes_fit();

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
