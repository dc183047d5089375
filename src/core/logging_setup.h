#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <optional>
#include <string_view>

// The data folder and the program's one rotating log. Log lines carry counts, kinds and code
// locations only: never paths, names, cell values or error texts.
namespace loomtide {

inline constexpr const char* DISPLAY_VERSION = "Loomtide Beta 0.2.2";
inline constexpr const char* LOG_FILE_NAME = "loomtide.log";
inline constexpr std::uintmax_t LOG_MAX_BYTES = 1'000'000;
inline constexpr int LOG_BACKUP_COUNT = 3;

/// The per-user data folder: "Loomtide" under LOCALAPPDATA when that variable is present
/// (an empty value means the working folder), else under the home folder. Creates nothing.
std::filesystem::path data_directory();

/// Sets up "logs/loomtide.log" under the data folder as the only destination and writes the
/// start line. Called once, first thing at start-up.
void configure_logging();
/// The same under a given data folder (tests use a temporary one).
void configure_logging_in(const std::filesystem::path& data_folder);

enum class LogLevel { info, warning, error };

/// Writes one line; a line that cannot be written is dropped, never thrown.
void log_line(LogLevel level, std::string_view message) noexcept;
inline void log_info(std::string_view message) noexcept {
    log_line(LogLevel::info, message);
}
inline void log_warning(std::string_view message) noexcept {
    log_line(LogLevel::warning, message);
}

/// One ERROR line "event=... error_type=... source=..." that names the failure's kind and raising
/// point but never its message.
void log_sanitized_exception(std::string_view event, const std::exception& error) noexcept;
void log_sanitized_exception(std::string_view event, std::exception_ptr error) noexcept;

/// The file the log writes to, when one is attached.
std::optional<std::filesystem::path> attached_log_file();
/// Detaches and closes the log file; from then on lines go nowhere until logging is set up again.
void detach_log_file() noexcept;

}  // namespace loomtide
