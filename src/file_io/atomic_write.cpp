/*
 * Replaces or creates a file atomically with POSIX calls. A temporary file with a random name is
 * created exclusively in the target's folder, filled by the caller's writer, forced to disk, and
 * renamed onto the target. After a successful rename the folder is synced as well. The fsync and
 * rename calls go through disk_calls(), and the temporary name is removed on both the failure path
 * and the success path.
 */
#include "file_io/atomic_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>
#include <system_error>

#include "file_io/disk_calls.h"

namespace loomtide {

namespace {

// With 36 symbols, eight characters give 36^8 names; a clash is retried up to NAME_ATTEMPTS times
// before EEXIST is raised.
constexpr int RANDOM_LENGTH = 8;
constexpr int NAME_ATTEMPTS = 100;

std::string random_part() {
    static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    // Each thread seeds its own engine once, so threads share no generator state and need no lock.
    thread_local std::mt19937_64 engine{std::random_device{}()};
    // sizeof counts the terminating null, so 37 - 2 = 35 is the last usable index ('9').
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof alphabet) - 2);
    std::string part(RANDOM_LENGTH, 'a');
    for (char& ch : part) {
        ch = alphabet[pick(engine)];
    }
    return part;
}

[[noreturn]] void throw_errno(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

void sync_file(const std::filesystem::path& path) {
    // The writer has already closed the file, so it is opened again by path; fsync on this
    // read-only descriptor still flushes the file's data.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw_errno("open for sync");
    }
    if (disk_calls().fsync(fd) != 0) {
        // errno is saved first because close may overwrite it.
        const int saved = errno;
        ::close(fd);
        throw std::system_error(saved, std::generic_category(), "fsync");
    }
    if (::close(fd) != 0) {
        throw_errno("close after sync");
    }
}

// The rename itself is durable only once the folder's entry is on disk; a folder that refuses
// fsync (some network file systems) still holds the complete new file, so this is best effort.
void sync_folder(const std::filesystem::path& folder) noexcept {
    // A failure to open or to sync the folder is ignored, since the rename has already happened.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        disk_calls().fsync(fd);
        ::close(fd);
    }
}

}  // namespace

std::filesystem::path target_folder(const std::filesystem::path& target) {
    const auto parent = target.parent_path();
    // For "report.xlsx" the parent is empty, which gives ".".
    return parent.empty() ? std::filesystem::path(".") : parent;
}

std::filesystem::path create_exclusive_temp(const std::filesystem::path& folder, const AtomicWriteNames& names) {
    for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt) {
        std::filesystem::path candidate =
            folder / (std::string(names.prefix) + random_part() + std::string(names.suffix));
        // O_EXCL makes open fail with EEXIST when the name is taken, so an existing file is never
        // reused.
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            // The descriptor is closed at once; the writer opens the file by its path.
            if (::close(fd) != 0) {
                const int saved = errno;
                ::unlink(candidate.c_str());
                throw std::system_error(saved, std::generic_category(), "close temporary file");
            }
            return candidate;
        }
        // Only a name clash leads to another attempt; every other error is raised at once.
        if (errno != EEXIST) {
            throw_errno("create temporary file");
        }
    }
    throw std::system_error(EEXIST, std::generic_category(), "no free temporary file name");
}

namespace {

void write_through_temporary(const std::filesystem::path& target, const AtomicWriteNames& names,
                             const std::function<void(const std::filesystem::path&)>& writer,
                             const std::function<void()>& on_cleanup_failure, bool replace) {
    const auto folder = target_folder(target);
    const auto temporary = create_exclusive_temp(folder, names);
    // std::filesystem::remove on a path that is already gone reports no error, so after a
    // successful rename this callback is not called.
    const auto clean_up = [&]() noexcept {
        std::error_code error;
        std::filesystem::remove(temporary, error);
        if (error && on_cleanup_failure) {
            on_cleanup_failure();
        }
    };
    try {
        writer(temporary);
        sync_file(temporary);
        // With replace false, an existing target makes the rename fail, and the temporary file is
        // then removed.
        if (disk_calls().rename(temporary.c_str(), target.c_str(), replace) != 0) {
            throw_errno("rename to target");
        }
    } catch (...) {
        clean_up();
        throw;
    }
    clean_up();
    // The folder is synced only after a successful rename, so the new entry is on disk.
    sync_folder(folder);
}

}  // namespace

void replace_atomically(const std::filesystem::path& target, const AtomicWriteNames& names,
                        const std::function<void(const std::filesystem::path&)>& writer,
                        const std::function<void()>& on_cleanup_failure) {
    write_through_temporary(target, names, writer, on_cleanup_failure, true);
}

void create_atomically(const std::filesystem::path& target, const AtomicWriteNames& names,
                       const std::function<void(const std::filesystem::path&)>& writer) {
    write_through_temporary(target, names, writer, {}, false);
}

}  // namespace loomtide
