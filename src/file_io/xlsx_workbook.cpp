/*
 * Reads the layout of an xlsx package in two steps: `read_workbook_layout` parses xl/workbook.xml
 * for sheet names, relationship ids and the date1904 flag, then the workbook's relationships for
 * the parts those ids and types point to, resolved by `resolve_part`. `read_cell_formats`
 * separately parses a styles part, such as the one the layout names, and maps each cellXfs entry
 * to a number format kind. Each handler is fed by `parse_xml_entry` and leaves its results in
 * public fields that are read once parsing ends.
 */
#include "file_io/xlsx_workbook.h"

#include <cstdlib>
#include <map>

#include "file_io/read_failure.h"
#include "file_io/xml_entry_parser.h"
#include "file_io/xml_namespaces.h"

namespace loomtide {

namespace {

bool ends_with(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Overrides `start_element` and `end_element` to track the namespaces in scope, so that `start`
// can tell which namespace the current element belongs to, and passes only local names on to
// `start` and `end`.
class WorkbookHandler : public XmlHandler {
public:
    struct Sheet {
        std::string name;
        std::string relation;
    };
    std::vector<Sheet> sheets;
    bool date1904 = false;

    void start_element(std::string_view qualified_name, const char** attributes) override {
        // Entering the namespaces before dispatching makes `element_namespace_` describe this
        // element, including any namespace it declares itself.
        element_namespace_ = namespaces_.enter(qualified_name, attributes);
        start(local_name(qualified_name), attributes);
    }
    void end_element(std::string_view qualified_name) override {
        namespaces_.leave();
        end(local_name(qualified_name));
    }

    void start(std::string_view name, const char** attributes) override {
        if (name == "sheet") {
            const char* sheet_name = find_attribute(attributes, "name");
            const char* relation = find_attribute(attributes, "id");
            if (!sheet_name) {
                throw ReadFailure("a sheet without a name");
            }
            // A sheet without a relation id is kept with an empty one, so lookups in `by_id`
            // normally fail and its part stays empty.
            sheets.push_back({sheet_name, relation ? relation : ""});
        } else if (name == "workbookPr" &&
                   (element_namespace_.empty() || is_spreadsheet_main_namespace(element_namespace_))) {
            // Only the workbook's own properties decide (in the main namespace, or in none where a
            // producer leaves it out): extensions of the same name (x15:workbookPr, in nearly
            // every file Excel writes) say nothing of the date system.
            const char* flag = find_attribute(attributes, "date1904");
            // Only "1" or "true" set the flag, and any other value or a missing attribute clears
            // it, so the last matching workbookPr decides.
            date1904 = flag && (std::string_view(flag) == "1" || std::string_view(flag) == "true");
        }
    }
    void end(std::string_view) override {}

private:
    XmlNamespaces namespaces_;
    std::string_view element_namespace_;  // of the element that starts
};

// Keeps the workbook's internal relationships by Id; `emplace` keeps the first of repeated Ids,
// and a relationship missing Id, Type or Target is dropped.
class RelationshipsHandler : public XmlHandler {
public:
    struct Relationship {
        std::string type;
        std::string target;
    };
    std::map<std::string, Relationship> by_id;

    void start(std::string_view name, const char** attributes) override {
        if (name != "Relationship") {
            return;
        }
        const char* id = find_attribute(attributes, "Id");
        const char* type = find_attribute(attributes, "Type");
        const char* target = find_attribute(attributes, "Target");
        const char* mode = find_attribute(attributes, "TargetMode");
        // External targets are skipped because they name no entry in the archive.
        if (id && type && target && !(mode && std::string_view(mode) == "External")) {
            by_id.emplace(id, Relationship{type, target});
        }
    }
    void end(std::string_view) override {}
};

// Collects custom number formats by id and the numFmtId of each xf inside cellXfs, in document
// order, which is the order a cell's style index counts in. The `in_cell_formats_` flag skips xf
// elements elsewhere, such as under cellStyleXfs.
class StylesHandler : public XmlHandler {
public:
    std::map<unsigned, NumberFormatKind> custom;
    std::vector<unsigned> cell_format_ids;

    void start(std::string_view name, const char** attributes) override {
        if (name == "numFmt") {
            const char* id = find_attribute(attributes, "numFmtId");
            const char* code = find_attribute(attributes, "formatCode");
            if (id && code) {
                // A later numFmt with the same id replaces an earlier one; an id that is not a
                // number parses as 0.
                custom[static_cast<unsigned>(std::strtoul(id, nullptr, 10))] = format_code_kind(code);
            }
        } else if (name == "cellXfs") {
            in_cell_formats_ = true;
        } else if (name == "xf" && in_cell_formats_) {
            const char* id = find_attribute(attributes, "numFmtId");
            // An xf without numFmtId counts as format 0, so indexes stay aligned.
            cell_format_ids.push_back(id ? static_cast<unsigned>(std::strtoul(id, nullptr, 10)) : 0);
        }
    }
    void end(std::string_view name) override {
        if (name == "cellXfs") {
            in_cell_formats_ = false;
        }
    }

private:
    bool in_cell_formats_ = false;
};

}  // namespace

// Splits the joined path on '/', drops empty and "." parts and lets ".." remove the previous part:
// "xl/" + "../docProps/app.xml" gives "docProps/app.xml", "/xl/styles.xml" ignores the base, and
// ".." above the root is dropped.
std::string resolve_part(const std::string& base_folder, const std::string& target) {
    const std::string joined = !target.empty() && target.front() == '/' ? target.substr(1) : base_folder + target;
    std::vector<std::string> parts;
    std::size_t begin = 0;
    // The `<=` lets the segment after the last slash, or a path without any slash, be handled;
    // `begin = end + 1` then passes the size and ends the loop.
    while (begin <= joined.size()) {
        std::size_t end = joined.find('/', begin);
        if (end == std::string::npos) {
            end = joined.size();
        }
        const std::string part = joined.substr(begin, end - begin);
        if (part == "..") {
            if (!parts.empty()) {
                parts.pop_back();
            }
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        begin = end + 1;
    }
    std::string out;
    for (const auto& part : parts) {
        out += out.empty() ? part : "/" + part;
    }
    return out;
}

// Throws ReadFailure without a workbook part; the relationships part is optional, and without it
// every sheet's part is empty. Sheets keep the workbook's order.
WorkbookLayout read_workbook_layout(const ZipArchive& archive) {
    const auto workbook = archive.find("xl/workbook.xml");
    if (!workbook) {
        throw ReadFailure("no workbook part");
    }
    WorkbookHandler book;
    parse_xml_entry(archive, *workbook, book);

    RelationshipsHandler relations;
    if (const auto rels = archive.find("xl/_rels/workbook.xml.rels")) {
        parse_xml_entry(archive, *rels, relations);
    }
    WorkbookLayout layout;
    layout.date1904 = book.date1904;
    for (const auto& sheet : book.sheets) {
        const auto found = relations.by_id.find(sheet.relation);
        layout.sheets.push_back(
            {sheet.name, found == relations.by_id.end() ? std::string() : resolve_part("xl/", found->second.target)});
    }
    // The map iterates in string order of Id, so when several relationships have one type, the
    // last in that order wins ("rId2" after "rId10").
    for (const auto& [id, relation] : relations.by_id) {
        if (ends_with(relation.type, "/sharedStrings")) {
            layout.shared_strings_part = resolve_part("xl/", relation.target);
        } else if (ends_with(relation.type, "/styles")) {
            layout.styles_part = resolve_part("xl/", relation.target);
        }
    }
    // Producers that leave the relationships out still use the usual part names.
    if (layout.shared_strings_part.empty() && archive.find("xl/sharedStrings.xml")) {
        layout.shared_strings_part = "xl/sharedStrings.xml";
    }
    if (layout.styles_part.empty() && archive.find("xl/styles.xml")) {
        layout.styles_part = "xl/styles.xml";
    }
    return layout;
}

std::vector<NumberFormatKind> read_cell_formats(const ZipArchive& archive, const std::string& styles_part) {
    std::vector<NumberFormatKind> kinds;
    // An empty name or an absent part gives an empty vector, so callers get no kind for any style
    // index.
    const auto index = styles_part.empty() ? std::nullopt : archive.find(styles_part);
    if (!index) {
        return kinds;
    }
    StylesHandler styles;
    parse_xml_entry(archive, *index, styles);
    kinds.reserve(styles.cell_format_ids.size());
    for (unsigned id : styles.cell_format_ids) {
        const auto custom = styles.custom.find(id);
        // A custom format defined for an id takes precedence over the built-in meaning of that id.
        kinds.push_back(custom != styles.custom.end() ? custom->second : builtin_format_kind(id));
    }
    return kinds;
}

}  // namespace loomtide
