/*
 * Streams the shared strings part through an XML handler. The handler gathers each si item's text
 * runs into one string, decodes its _xHHHH_ escapes and adds it to the pool. It also pushes a 1 or
 * 0 saying whether the text is a missing-value marker.
 */
#include "file_io/xlsx_shared_strings.h"

#include "file_io/missing_markers.h"
#include "file_io/xml_entry_parser.h"

namespace loomtide {

namespace {

class SharedStringsHandler : public XmlHandler {
public:
    explicit SharedStringsHandler(WorkbookStrings& out) : out_(out) {}

    void start(std::string_view name, const char**) override {
        if (name == "si") {
            text_.clear();
            in_item_ = true;
        } else if (name == "rPh") {
            // A depth count rather than a flag, so text stays excluded until the outermost rPh
            // closes.
            ++phonetic_depth_;
        } else if (name == "t" && in_item_ && phonetic_depth_ == 0) {
            in_text_ = true;
        }
    }
    void end(std::string_view name) override {
        if (name == "t") {
            in_text_ = false;
        } else if (name == "rPh") {
            --phonetic_depth_;
        } else if (name == "si") {
            decode_ooxml_escapes(text_);
            out_.pool->add(text_);
            // One entry per si item, so count() is the number of items read.
            out_.missing.push_back(is_missing_marker(text_) ? 1 : 0);
            in_item_ = false;
        }
    }
    void text(std::string_view chunk) override {
        if (in_text_) {
            text_ += chunk;
        }
    }

private:
    WorkbookStrings& out_;
    std::string text_;
    bool in_item_ = false;
    bool in_text_ = false;
    int phonetic_depth_ = 0;
};

}  // namespace

WorkbookStrings read_shared_strings(const ZipArchive& archive, const std::string& part) {
    WorkbookStrings strings;
    // With no part, the pool is empty and count() is 0, so any shared-string cell in the sheet is
    // later refused as nonexistent.
    const auto index = part.empty() ? std::nullopt : archive.find(part);
    if (!index) {
        return strings;
    }
    SharedStringsHandler handler(strings);
    parse_xml_entry(archive, *index, handler);
    return strings;
}

}  // namespace loomtide
