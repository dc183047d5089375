// The one rule for a file's extension: the readers, the export and the window's default suffix.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "file_io/file_extension.h"

namespace loomtide {
namespace {

TEST(FileExtension, DecidedLikeThePathLibraryInLowerCase) {
    struct Case {
        const char* name;
        const char* extension;
        const char* with_default;
    };
    const Case cases[] = {
        {"Result", "", "Result.xlsx"},
        {"out/Report.XLSX", ".xlsx", "out/Report.XLSX"},
        {"data.Csv", ".csv", "data.Csv"},
        // A leading point starts a hidden name, not an extension.
        {".report", "", ".report.xlsx"},
        {"out/.report", "", "out/.report.xlsx"},
        {"Q1.2024", ".2024", "Q1.2024"},
        {"archive.tar.GZ", ".gz", "archive.tar.GZ"},
        {"name.", ".", "name."},
        {"folder.d/Weekly", "", "folder.d/Weekly.xlsx"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lower_extension(c.name), c.extension) << c.name;
        EXPECT_EQ(with_default_extension(c.name, ".xlsx"), std::filesystem::path(c.with_default)) << c.name;
    }
}

}  // namespace
}  // namespace loomtide
