#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace loomtide {

/// The encodings a CSV file is tried in, in this order.
enum class CsvEncoding { utf8, windows1252 };

/// Bytes of the file read as the sample for the binary test and the delimiter detection.
inline constexpr std::size_t CSV_SAMPLE_BYTES = 8'192;

/// The sample decoded strictly to UTF-8. A multi-byte character cut by the end of the sample is
/// left out; any other undecodable byte gives nothing. A leading UTF-8 byte-order mark is skipped.
std::optional<std::string> decode_sample(std::string_view raw, CsvEncoding encoding);

/// A file read in large blocks and handed on as UTF-8; throws ReadFailure on an undecodable byte.
class DecodedFile {
public:
    DecodedFile(const std::filesystem::path& path, CsvEncoding encoding);
    ~DecodedFile();
    DecodedFile(const DecodedFile&) = delete;
    DecodedFile& operator=(const DecodedFile&) = delete;

    /// Fills `out` with up to `capacity` bytes of UTF-8 (at least 4 must fit); 0 at the end.
    std::size_t read(char* out, std::size_t capacity);

private:
    std::size_t read_utf8(char* out, std::size_t capacity);
    std::size_t read_windows1252(char* out, std::size_t capacity);

    std::FILE* file_ = nullptr;
    CsvEncoding encoding_;
    bool started_ = false;
    bool at_end_ = false;
    char pending_[4] = {};  // start of a UTF-8 character cut by the previous block
    std::size_t pending_size_ = 0;
    std::string raw_;  // Windows-1252 bytes before they are transcoded
};

}  // namespace loomtide
