#include "file_io/zip_writer.h"

#include <ctime>
#include <limits>
#include <stdexcept>

namespace loomtide {

namespace {

constexpr std::uint64_t ZIP32_LIMIT = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint16_t VERSION_NEEDED = 20;  // deflate
constexpr std::uint16_t METHOD_DEFLATE = 8;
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

std::uint32_t narrow32(std::uint64_t value) {
    if (value > ZIP32_LIMIT) {
        throw std::length_error("archive too large");
    }
    return static_cast<std::uint32_t>(value);
}

}  // namespace

ZipWriter::ZipWriter(const std::filesystem::path& path, int level) : file_(path), level_(level) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const int year = local.tm_year + 1900 < 1980 ? 1980 : local.tm_year + 1900;
    dos_time_ = static_cast<std::uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
    dos_date_ = static_cast<std::uint16_t>(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    scratch_.resize(CHUNK);
}

ZipWriter::~ZipWriter() {
    if (stream_open_) {
        deflateEnd(&stream_);
    }
}

void ZipWriter::begin_entry(std::string_view name) {
    Entry entry;
    entry.name = std::string(name);
    entry.offset = position();
    narrow32(entry.offset);
    std::string& out = file_.buffer();
    put32(out, 0x04034b50);
    put16(out, VERSION_NEEDED);
    put16(out, 0);  // flags: sizes live in this header, patched when the entry ends
    put16(out, METHOD_DEFLATE);
    put16(out, dos_time_);
    put16(out, dos_date_);
    put32(out, 0);  // crc, compressed and uncompressed sizes: patched
    put32(out, 0);
    put32(out, 0);
    put16(out, static_cast<std::uint16_t>(entry.name.size()));
    put16(out, 0);
    out += entry.name;
    entries_.push_back(std::move(entry));

    stream_ = z_stream{};
    if (deflateInit2(&stream_, level_, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflate init");
    }
    stream_open_ = true;
}

void ZipWriter::deflate_into_file(int flush) {
    Entry& entry = entries_.back();
    do {
        stream_.next_out = reinterpret_cast<Bytef*>(scratch_.data());
        stream_.avail_out = static_cast<uInt>(scratch_.size());
        const int status = deflate(&stream_, flush);
        if (status == Z_STREAM_ERROR) {
            throw std::runtime_error("deflate");
        }
        const std::size_t produced = scratch_.size() - stream_.avail_out;
        entry.compressed += produced;
        file_.write(std::string_view(scratch_.data(), produced));
    } while (stream_.avail_out == 0);
}

void ZipWriter::write(std::string_view data) {
    Entry& entry = entries_.back();
    entry.crc = static_cast<std::uint32_t>(
        crc32_z(entry.crc, reinterpret_cast<const Bytef*>(data.data()), static_cast<z_size_t>(data.size())));
    entry.uncompressed += data.size();
    uncompressed_total_ += data.size();
    narrow32(entry.uncompressed);
    while (!data.empty()) {
        const std::size_t piece = std::min<std::size_t>(data.size(), 1u << 30);
        stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
        stream_.avail_in = static_cast<uInt>(piece);
        deflate_into_file(Z_NO_FLUSH);
        data.remove_prefix(piece);
    }
}

void ZipWriter::end_entry() {
    stream_.next_in = nullptr;
    stream_.avail_in = 0;
    deflate_into_file(Z_FINISH);
    deflateEnd(&stream_);
    stream_open_ = false;

    const Entry& entry = entries_.back();
    std::string sizes;
    put32(sizes, entry.crc);
    put32(sizes, narrow32(entry.compressed));
    put32(sizes, narrow32(entry.uncompressed));
    if (entry.offset + 26 > file_.written()) {
        file_.flush();  // the header still sits in the buffer
    }
    file_.patch(entry.offset + 14, sizes);
}

void ZipWriter::finish() {
    const std::uint64_t directory_offset = position();
    std::string& out = file_.buffer();
    for (const Entry& entry : entries_) {
        put32(out, 0x02014b50);
        put16(out, VERSION_NEEDED);  // made by: MS-DOS attributes, version 2.0
        put16(out, VERSION_NEEDED);
        put16(out, 0);
        put16(out, METHOD_DEFLATE);
        put16(out, dos_time_);
        put16(out, dos_date_);
        put32(out, entry.crc);
        put32(out, narrow32(entry.compressed));
        put32(out, narrow32(entry.uncompressed));
        put16(out, static_cast<std::uint16_t>(entry.name.size()));
        put16(out, 0);  // extra
        put16(out, 0);  // comment
        put16(out, 0);  // disk
        put16(out, 0);  // internal attributes
        put32(out, 0);  // external attributes
        put32(out, narrow32(entry.offset));
        out += entry.name;
    }
    const std::uint64_t directory_size = position() - directory_offset;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<std::uint16_t>(entries_.size()));
    put16(out, static_cast<std::uint16_t>(entries_.size()));
    put32(out, narrow32(directory_size));
    put32(out, narrow32(directory_offset));
    put16(out, 0);
    file_.close();
}

}  // namespace loomtide
