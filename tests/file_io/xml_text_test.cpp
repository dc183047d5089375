// The XML 1.0 character rule that the workbook reader and writer share.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file_io/xml_text.h"

namespace loomtide {
namespace {

TEST(XmlText, AllowsWellFormedUtf8OfXmlCharactersOnly) {
    struct Case {
        std::string text;
        bool allowed;
    };
    const std::vector<Case> cases = {
        {"", true},
        {"plain text, longer than a word of eight", true},
        {"tab\tline\nreturn\r", true},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", true},  // two-, three- and four-byte characters
        {"\xEF\xBF\xBD", true},                               // U+FFFD, the last allowed below U+10000
        {"bell\x07", false},
        {"sixteen bytes ok\x01", false},  // found after the eight-byte stretches
        {std::string("nul\0", 4), false},
        {"\xEF\xBF\xBE", false},  // U+FFFE
        {"\xEF\xBF\xBF", false},  // U+FFFF
        {"\xED\xA0\x80", false},  // a surrogate
        {"\xC0\xAF", false},      // an overlong slash
        {"cut \xE2\x82", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_xml_text(c.text), c.allowed) << c.text;
    }
    EXPECT_EQ(trim_xml_space(" \t\r\n7\n "), "7");
    EXPECT_EQ(trim_xml_space("\u00A07"), "\u00A07");  // a no-break space is no XML white space
}

}  // namespace
}  // namespace loomtide
