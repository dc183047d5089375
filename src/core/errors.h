#pragma once

#include <optional>
#include <source_location>
#include <stdexcept>
#include <string>
#include <vector>

namespace loomtide {

/// Tag for an error made where no raising point is known (its log line then says "unknown").
struct Unlocated {};

/// Root of the program's own error kinds; its message is always fit to show to the user unchanged.
class LoomtideError : public std::runtime_error {
public:
    explicit LoomtideError(const std::string& message, std::source_location where = std::source_location::current());
    LoomtideError(const std::string& message, Unlocated);

    /// The kind's name as the log writes it ("LoomtideError", "FileReadError", ...).
    virtual const char* kind_name() const noexcept { return "LoomtideError"; }
    /// "function:line" of the raising point, or nothing when it was not recorded.
    const std::optional<std::string>& raised_at() const noexcept { return raised_at_; }

private:
    std::optional<std::string> raised_at_;
};

/// A spreadsheet or output file that cannot be opened, read, verified or saved safely.
class FileReadError : public LoomtideError {
public:
    using LoomtideError::LoomtideError;
    const char* kind_name() const noexcept override { return "FileReadError"; }
};

/// An automation or step that is invalid or cannot run, a guided task that cannot complete,
/// the automation store failing.
class WorkflowError : public LoomtideError {
public:
    using LoomtideError::LoomtideError;
    const char* kind_name() const noexcept override { return "WorkflowError"; }
};

/// A step or check needs a column that the table does not have; builds its own five-line message.
class MissingColumnError : public WorkflowError {
public:
    MissingColumnError(std::string column, std::vector<std::string> available,
                       std::source_location where = std::source_location::current());
    const char* kind_name() const noexcept override { return "MissingColumnError"; }

    const std::string& column() const noexcept { return column_; }
    const std::vector<std::string>& available() const noexcept { return available_; }

private:
    std::string column_;
    std::vector<std::string> available_;
};

/// The message of a missing column: the column, an empty line, "Available columns:", the names.
std::string missing_column_message(const std::string& column, const std::vector<std::string>& available);

/// "function:line" for a source location, with the function's bare name (no scope, no signature).
std::string describe_source_point(const std::source_location& where);

}  // namespace loomtide
