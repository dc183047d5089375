/*
 * Checks the user-facing wording and class relationships of the error types, then the log file:
 * its place under a logs folder, the start line, appending, sanitized exception lines, size-based
 * rotation and detaching. It ends with how the data directory is chosen from the environment. The
 * LogTest fixture points logging at a fresh temporary folder before each test and detaches
 * afterwards, so each logging test sees only its own file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "core/errors.h"
#include "core/logging_setup.h"
#include "support/temp_dir.h"

namespace loomtide {
namespace {

using loomtide::testing::read_file;
using loomtide::testing::TempDir;
namespace fs = std::filesystem;

TEST(MissingColumnMessage, HasFiveLinesInTableOrder) {
    MissingColumnError error("Region", {"Name", "Amount", "Name"});
    // The message is one sentence, a blank line, a heading, then one name per line.
    EXPECT_EQ(std::string(error.what()),
              "This workflow requires the column \"Region\", but it was not found in this file.\n\n"
              "Available columns:\nName\nAmount\nName");
    // Repeated names are listed once per occurrence, in the order passed, and available() keeps
    // all three entries.
    EXPECT_EQ(error.column(), "Region");
    EXPECT_EQ(error.available().size(), 3u);
}

TEST(MissingColumnMessage, SaysNoneWithoutColumns) {
    EXPECT_EQ(
        std::string(MissingColumnError("A", {}).what()),
        "This workflow requires the column \"A\", but it was not found in this file.\n\nAvailable columns:\n(none)");
    // A list holding only an empty name is reported the same as no columns at all.
    EXPECT_TRUE(std::string(MissingColumnError("A", {""}).what()).ends_with("Available columns:\n(none)"));
}

// Each throw is caught through a base class, so an escaping exception fails the test; kind_name
// still reports the most derived type.
TEST(ErrorKinds, FormAHierarchy) {
    try {
        throw MissingColumnError("x", {});
    } catch (const WorkflowError& error) {
        EXPECT_STREQ(error.kind_name(), "MissingColumnError");
    }
    try {
        throw FileReadError("x");
    } catch (const LoomtideError& error) {
        EXPECT_STREQ(error.kind_name(), "FileReadError");
    }
}

class LogTest : public ::testing::Test {
protected:
    void SetUp() override { configure_logging_in(dir_.path()); }
    // Detaching after each test leaves no log file attached once this test's temporary folder goes
    // away.
    void TearDown() override { detach_log_file(); }
    fs::path log_folder() const { return dir_.path() / "logs"; }
    std::string current_log() const { return read_file(log_folder() / "loomtide.log"); }
    TempDir dir_;
};

TEST_F(LogTest, WritesTheStartLineWithTimeStampAndLevel) {
    // The freshly created file must hold exactly one line: a timestamp with a millisecond part,
    // the level, then the message.
    const std::regex line(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3} INFO Started Loomtide Beta 0\.2\.2 on posix\n)");
    EXPECT_TRUE(std::regex_match(current_log(), line)) << current_log();
}

TEST_F(LogTest, AppendsAcrossStarts) {
    // SetUp already configured logging once, so this second call must append to the same file,
    // leaving two start lines.
    configure_logging_in(dir_.path());
    const std::string text = current_log();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
}

int raise_workflow_error() {
    // Thrown from a named function so the logged source can be checked to name it, while the
    // message text must never reach the log.
    throw WorkflowError("Region is secret");
}

TEST_F(LogTest, SanitizedLineNamesKindAndPlaceButNotTheMessage) {
    try {
        raise_workflow_error();
    } catch (const std::exception& error) {
        log_sanitized_exception("guided_task", error);
    }
    // An Unlocated error and an exception_ptr of a standard exception carry no source, which is
    // written as unknown.
    log_sanitized_exception("guided_task", WorkflowError("also secret", Unlocated{}));
    log_sanitized_exception("guided_task", std::make_exception_ptr(std::out_of_range("secret")));
    const std::string text = current_log();
    EXPECT_NE(text.find("ERROR event=guided_task error_type=WorkflowError source=raise_workflow_error:"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("ERROR event=guided_task error_type=WorkflowError source=unknown"), std::string::npos);
    EXPECT_NE(text.find("error_type=std::out_of_range source=unknown"), std::string::npos);
    // No message text from any of the three calls may appear anywhere in the file.
    EXPECT_EQ(text.find("secret"), std::string::npos);
}

TEST_F(LogTest, RotatesKeepingFourFilesAtMost) {
    const std::string filler(999, 'x');
    // 5200 lines of over 1000 bytes each come to more than 5,200,000 bytes, more than four files
    // under 1,000,000 bytes can hold, so the file holding the first line must have been dropped.
    for (int i = 0; i < 5200; ++i) {
        log_info(i == 0 ? "oldest-marker" : filler);
    }
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(log_folder())) {
        names.push_back(entry.path().filename().string());
        EXPECT_LT(fs::file_size(entry.path()), 1'000'000u);
    }
    std::sort(names.begin(), names.end());
    // Exactly the current file and three rotated ones remain.
    EXPECT_EQ(names, (std::vector<std::string>{"loomtide.log", "loomtide.log.1", "loomtide.log.2", "loomtide.log.3"}));
    for (const auto& name : names) {
        EXPECT_EQ(read_file(log_folder() / name).find("oldest-marker"), std::string::npos) << name;
    }
}

TEST_F(LogTest, NextLineGoesToAFreshFileWhenTheLimitWouldBeReached) {
    const auto before = fs::file_size(log_folder() / "loomtide.log");
    log_info(std::string(1'000'000 - before - 40, 'y'));  // just under the limit with its prefix
    // This line would cross the limit, so rotation happens before it is written and the start line
    // from SetUp moves to the first rotated file.
    log_info("after-rotation");
    EXPECT_NE(read_file(log_folder() / "loomtide.log.1").find("Started"), std::string::npos);
    EXPECT_NE(current_log().find("after-rotation"), std::string::npos);
}

TEST_F(LogTest, DetachedLogWritesNothing) {
    detach_log_file();
    log_info("after-detach");
    EXPECT_EQ(current_log().find("after-detach"), std::string::npos);
    // After detaching, no file is reported as attached either.
    EXPECT_FALSE(attached_log_file().has_value());
}

TEST(DataDirectory, FollowsLocalAppDataThenHome) {
    const char* saved = std::getenv("LOCALAPPDATA");
    const std::string saved_value = saved ? saved : "";
    setenv("LOCALAPPDATA", "/tmp/base", 1);
    EXPECT_EQ(data_directory(), fs::path("/tmp/base/Loomtide"));
    // An empty LOCALAPPDATA is still taken as the base, giving a path under the current folder
    // instead of falling back to HOME.
    setenv("LOCALAPPDATA", "", 1);
    EXPECT_EQ(data_directory(), fs::path("./Loomtide"));
    // Only when the variable is absent does HOME decide.
    unsetenv("LOCALAPPDATA");
    EXPECT_EQ(data_directory(), fs::path(std::getenv("HOME")) / "Loomtide");
    // The variable is restored only if it existed before; otherwise the unsetenv above has already
    // left it as found.
    if (saved) {
        setenv("LOCALAPPDATA", saved_value.c_str(), 1);
    }
}

}  // namespace
}  // namespace loomtide
