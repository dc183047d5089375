/*
 * Decides a path's extension in lower case and adds a default one to a bare name.
 */
#include "file_io/file_extension.h"

namespace loomtide {

std::string lower_extension(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    for (char& ch : extension) {
        // Only ASCII A–Z are lowered; other bytes keep their case.
        if (ch >= 'A' && ch <= 'Z') {
            ch = static_cast<char>(ch - 'A' + 'a');
        }
    }
    return extension;
}

std::filesystem::path with_default_extension(const std::filesystem::path& path, std::string_view extension) {
    // "report" with ".xlsx" becomes "report.xlsx"; "report.txt" stays as it is.
    if (!path.extension().empty()) {
        return path;
    }
    std::filesystem::path extended = path;
    extended += extension;
    return extended;
}

}  // namespace loomtide
