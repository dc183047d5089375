/*
 * Keeps one process-wide log file behind a mutex and writes each line as a local time stamp with
 * milliseconds, a level name and the message, ended by the platform's line ending.
 * configure_logging_in creates the logs folder, attaches the file and writes the start line;
 * before that, and after detaching, lines are dropped. Before each write the file's size on disk
 * is checked, and a line that would bring it to LOG_MAX_BYTES first shifts the file into numbered
 * backups. Failures are recorded through log_sanitized_exception, which logs only a kind and a
 * raising point.
 */
#include "core/logging_setup.h"

#include <cxxabi.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>

#include "core/errors.h"

namespace loomtide {

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
constexpr const char* line_ending = "\r\n";
constexpr const char* platform_family = "nt";
#else
constexpr const char* line_ending = "\n";
constexpr const char* platform_family = "posix";
#endif

class RotatingLog {
public:
    // The old stream is closed before the path changes, so at most one file is held open. If
    // opening fails, stream_ stays empty and write tries again.
    void attach(const fs::path& file) {
        std::lock_guard lock(mutex_);
        close_locked();
        path_ = file;
        open_locked();
    }

    void detach() noexcept {
        std::lock_guard lock(mutex_);
        close_locked();
        path_.reset();
    }

    std::optional<fs::path> path() const {
        std::lock_guard lock(mutex_);
        return path_;
    }

    void write(std::string_view line) noexcept {
        try {
            std::lock_guard lock(mutex_);
            if (!path_) {
                return;
            }
            // A file that could not be opened earlier is retried on every write, so lines start
            // arriving once the folder becomes writable.
            if (!stream_) {
                open_locked();
                if (!stream_) {
                    return;
                }
            }
            std::error_code ec;
            const auto size = fs::file_size(*path_, ec);
            // Example: a file of 999,950 bytes and a 60-byte line give 1,000,010, at least
            // 1,000,000, so the file rotates first and the line starts the new file. If the size
            // cannot be read, the line is written without rotating.
            if (!ec && size + line.size() >= LOG_MAX_BYTES) {
                rotate_locked();
                if (!stream_) {
                    return;
                }
            }
            std::fwrite(line.data(), 1, line.size(), stream_.get());
            // Flushing each line leaves the file complete if the program stops abruptly.
            std::fflush(stream_.get());
        } catch (...) {
            // A line that cannot be written is dropped; logging never interrupts the program.
        }
    }

private:
    struct FileCloser {
        void operator()(std::FILE* file) const noexcept { std::fclose(file); }
    };

    // Mode "ab" appends and never truncates, so reattaching continues an existing file.
    void open_locked() { stream_.reset(std::fopen(path_->c_str(), "ab")); }

    void close_locked() noexcept { stream_.reset(); }

    fs::path backup(int number) const { return fs::path(path_->string() + "." + std::to_string(number)); }

    // With LOG_BACKUP_COUNT 3: ".3" is deleted, ".2" becomes ".3", ".1" becomes ".2", the current
    // file becomes ".1", and a new file is opened. Errors are ignored; if the last rename fails,
    // reopening appends to the same file.
    void rotate_locked() {
        close_locked();
        std::error_code ec;
        fs::remove(backup(LOG_BACKUP_COUNT), ec);
        for (int number = LOG_BACKUP_COUNT - 1; number >= 1; --number) {
            if (fs::exists(backup(number), ec)) {
                fs::rename(backup(number), backup(number + 1), ec);
            }
        }
        fs::rename(*path_, backup(1), ec);
        open_locked();
    }

    mutable std::mutex mutex_;
    std::optional<fs::path> path_;
    std::unique_ptr<std::FILE, FileCloser> stream_;
};

RotatingLog& the_log() {
    static RotatingLog log;
    return log;
}

std::string time_stamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // to_time_t keeps whole seconds only, so the milliseconds come from the remainder, giving e.g.
    // "12:00:05,042".
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    char buffer[40];
    const std::size_t length = std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local);
    // The milliseconds are appended where strftime stopped; 19 characters plus ",042" and the
    // terminator fit in 40.
    std::snprintf(buffer + length, sizeof buffer - length, ",%03d", static_cast<int>(millis));
    return buffer;
}

const char* level_name(LogLevel level) noexcept {
    switch (level) {
        case LogLevel::info:
            return "INFO";
        case LogLevel::warning:
            return "WARNING";
        case LogLevel::error:
            return "ERROR";
    }
    // Reached only for a value outside the three named levels.
    return "INFO";
}

std::string type_name(const std::exception& error) {
    const char* mangled = typeid(error).name();
    int status = 0;
    // __cxa_demangle returns malloc'd memory, hence std::free. On failure the status is non-zero
    // and the raw name is used.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
}

}  // namespace

fs::path data_directory() {
    // LOCALAPPDATA wins whenever it is set, even to an empty value.
    if (const char* local = std::getenv("LOCALAPPDATA")) {
        return fs::path(*local ? local : ".") / "Loomtide";
    }
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : ".") / "Loomtide";
}

void configure_logging() {
    configure_logging_in(data_directory());
}

void configure_logging_in(const fs::path& data_folder) {
    const fs::path folder = data_folder / "logs";
    fs::create_directories(folder);
    the_log().attach(folder / LOG_FILE_NAME);
    log_info(std::string("Started ") + DISPLAY_VERSION + " on " + platform_family);
}

void log_line(LogLevel level, std::string_view message) noexcept {
    try {
        std::string line = time_stamp();
        line += ' ';
        line += level_name(level);
        line += ' ';
        line += message;
        line += line_ending;
        the_log().write(line);
    } catch (...) {
        // Dropped, as every line that cannot be written.
    }
}

void log_sanitized_exception(std::string_view event, const std::exception& error) noexcept {
    try {
        std::string kind;
        std::string source = "unknown";
        // The message text is never read; own errors supply a kind name and optional raising
        // point, and other exceptions only their type name.
        if (const auto* own = dynamic_cast<const LoomtideError*>(&error)) {
            kind = own->kind_name();
            if (own->raised_at()) {
                source = *own->raised_at();
            }
        } else {
            kind = type_name(error);
        }
        log_line(LogLevel::error, "event=" + std::string(event) + " error_type=" + kind + " source=" + source);
    } catch (...) {
    }
}

void log_sanitized_exception(std::string_view event, std::exception_ptr error) noexcept {
    try {
        // A null pointer throws nothing here, so nothing is logged for it.
        if (error) {
            std::rethrow_exception(error);
        }
    } catch (const std::exception& caught) {
        log_sanitized_exception(event, caught);
    } catch (...) {
        // Thrown values not derived from std::exception are logged with kind and source both
        // unknown.
        log_line(LogLevel::error, "event=" + std::string(event) + " error_type=unknown source=unknown");
    }
}

std::optional<fs::path> attached_log_file() {
    return the_log().path();
}

void detach_log_file() noexcept {
    the_log().detach();
}

}  // namespace loomtide
