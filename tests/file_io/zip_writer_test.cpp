// The ZIP writer's pieces: made and deflated on two threads, joined into one entry whose deflate
// data, sizes and CRC-32 a plain inflater accepts; a piece that cannot be made stops the entry.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "file_io/zip_writer.h"
#include "support/temp_dir.h"

namespace loomtide {
namespace {

using namespace loomtide::testing;

std::uint32_t zlib_crc(const std::string& bytes) {
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

std::uint32_t little_endian(const std::string& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return value;
}

struct FirstEntry {
    std::uint32_t crc;
    std::uint32_t compressed;
    std::uint32_t uncompressed;
    std::string inflated;
};

// The archive's first entry, from its local header, inflated as raw deflate data.
FirstEntry first_entry(const std::string& archive) {
    FirstEntry entry{little_endian(archive, 14, 4), little_endian(archive, 18, 4), little_endian(archive, 22, 4), {}};
    const std::size_t data = 30 + little_endian(archive, 26, 2) + little_endian(archive, 28, 2);
    z_stream stream{};
    EXPECT_EQ(inflateInit2(&stream, -15), Z_OK);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(archive.data() + data));
    stream.avail_in = entry.compressed;
    std::string out(entry.uncompressed + 1, '\0');
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END) << "the joined pieces end in the final block";
    EXPECT_EQ(stream.avail_in, 0u) << "nothing follows the final block";
    out.resize(stream.total_out);
    inflateEnd(&stream);
    entry.inflated = std::move(out);
    return entry;
}

TEST(ZipWriter, JoinedCrcOfTwoRunsIsTheWholeRunsCrc) {
    std::string bytes;
    for (int i = 0; i < 100000; ++i) {
        bytes += static_cast<char>((i * 7919) ^ (i >> 3));
    }
    for (const std::size_t split :
         {std::size_t{0}, std::size_t{1}, std::size_t{4095}, std::size_t{65536}, bytes.size()}) {
        const std::string first = bytes.substr(0, split);
        const std::string second = bytes.substr(split);
        EXPECT_EQ(joined_crc32(zlib_crc(first), zlib_crc(second), second.size()), zlib_crc(bytes)) << split;
    }
}

TEST(ZipWriter, PiecesMadeOnTwoThreadsJoinIntoOneEntry) {
    // Pieces of uneven sizes, a compressible and an incompressible one among them, and an empty one.
    std::vector<std::string> pieces;
    std::uint32_t noise = 12345;
    for (int i = 0; i < 40; ++i) {
        std::string piece;
        const int rows = i == 7 ? 0 : 1000 + (i * 3571) % 20000;
        for (int row = 0; row < rows; ++row) {
            if (i == 11) {
                noise = noise * 1103515245 + 12345;
                piece += static_cast<char>(noise >> 16);
            } else {
                piece += "<row r=\"" + std::to_string(i * 100000 + row) + "\"><c><v>1.5</v></c></row>";
            }
        }
        pieces.push_back(std::move(piece));
    }
    std::string whole;
    for (const auto& piece : pieces) {
        whole += piece;
    }
    TempDir dir;
    write_file(dir / "pieces.zip", "");
    {
        ZipWriter zip(dir / "pieces.zip", 1);
        zip.add_entry("part.xml", pieces.size(), [&](std::size_t index, std::string& room) -> std::string_view {
            room = pieces[index];  // the maker's own memory, as a sheet's rows would be made in it
            return room;
        });
        zip.finish();
    }
    const FirstEntry entry = first_entry(read_file(dir / "pieces.zip"));
    EXPECT_EQ(entry.uncompressed, whole.size());
    EXPECT_EQ(entry.crc, zlib_crc(whole));
    EXPECT_TRUE(entry.inflated == whole) << "the pieces are joined in order";
}

TEST(ZipWriter, APieceThatCannotBeMadeStopsTheEntry) {
    TempDir dir;
    write_file(dir / "failed.zip", "");
    // Whichever thread makes the failing piece, the caller is told and nothing waits forever.
    for (const std::size_t failing : {std::size_t{0}, std::size_t{1}, std::size_t{5}, std::size_t{29}}) {
        ZipWriter zip(dir / "failed.zip", 1);
        const auto make = [&](std::size_t index, std::string& room) -> std::string_view {
            if (index == failing) {
                throw std::runtime_error("piece " + std::to_string(index));
            }
            room.assign(100000, static_cast<char>('a' + index % 26));
            return room;
        };
        try {
            zip.add_entry("part.xml", 30, make);
            ADD_FAILURE() << "piece " << failing << " failed unseen";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), "piece " + std::to_string(failing));
        }
    }
}

}  // namespace
}  // namespace loomtide
