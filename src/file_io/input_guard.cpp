/*
 * Checks a chosen path before any reading: a regular file with a supported extension, not empty
 * and within MAX_INPUT_BYTES, each failure raising a FileReadError with its own message.
 */
#include "file_io/input_guard.h"

#include <system_error>

#include "core/errors.h"
#include "core/limits.h"
#include "file_io/file_extension.h"
#include "file_io/reading.h"

namespace loomtide {

const std::set<std::string> SUPPORTED_EXTENSIONS = {".xlsx", ".csv"};

std::string could_not_read_message(const std::filesystem::path& path) {
    return "Loomtide could not read \"" + path.filename().string() + "\". The file may be damaged or locked.";
}

void _validate_input_path(const std::filesystem::path& path) {
    std::error_code error;
    // The error_code form: a missing file or an unreadable status gives the choose-file message
    // instead of a filesystem exception.
    const bool regular = std::filesystem::is_regular_file(path, error);
    if (error || !regular || SUPPORTED_EXTENSIONS.count(lower_extension(path)) == 0) {
        throw FileReadError("Choose an existing .xlsx or .csv file.");
    }
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) {
        throw FileReadError("Loomtide could not inspect this file.");
    }
    if (size == 0) {
        throw FileReadError("This file is empty.");
    }
    if (size > MAX_INPUT_BYTES) {
        throw FileReadError("This file is larger than the safe limit of " +
                            std::to_string(MAX_INPUT_BYTES / 1'048'576) + " MB.");
    }
}

}  // namespace loomtide
