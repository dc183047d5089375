#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

// The readers take a path, as the window gives them one: each input is written to a file of
// the right extension in a private folder of this process, made once and reused.
namespace loomtide::fuzzing {

// The private folder, removed when the run ends (libFuzzer ends a timed run through exit); a
// crash leaves it, beside the input kept as a finding.
class RunFolder {
public:
    RunFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "loomtide-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            std::abort();
        }
        path_ = pattern;
    }
    ~RunFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline std::filesystem::path input_file(const char* extension, const std::uint8_t* data, std::size_t size) {
    static const RunFolder folder;
    const auto path = folder.path() / (std::string("input") + extension);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    if (!out) {
        std::abort();
    }
    return path;
}

}  // namespace loomtide::fuzzing
