/*
 * Builds ZIP archives by hand for the reader tests. write_archive lays out each entry as a local
 * header, name and data, then a central directory and an end record, writing every field exactly
 * as the ArchiveEntry gives it. write_workbook assembles minimal SpreadsheetML parts into entries
 * in a fixed order, stamps each with the CRC of its uncompressed text, optionally deflates it with
 * deflate_raw, lets alter_sheets change the worksheet entries, and then passes them all to
 * write_archive. worksheet only wraps sheetData rows for callers.
 */
#include "read_archive_builder.h"

#include <stdexcept>

#include <zlib.h>

#include "support/temp_dir.h"

namespace loomtide::testing {

namespace {

// Writes the low 16 bits little-endian, the byte order of every ZIP field; higher bits are
// dropped.
void put16(std::string& out, std::uint32_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

// Writes the low 32 bits as two little-endian halves; bits above 32 are lost, so a 64-bit size of
// 0x100000005 is written as 5.
void put32(std::string& out, std::uint64_t value) {
    put16(out, static_cast<std::uint32_t>(value & 0xFFFF));
    put16(out, static_cast<std::uint32_t>((value >> 16) & 0xFFFF));
}

}  // namespace

// Window bits of -15 select raw deflate with no zlib header or trailer, the form ZIP method 8
// stores; level 6 and memory level 8 are fixed so output is repeatable.
std::string deflate_raw(const std::string& data) {
    z_stream stream{};
    if (deflateInit2(&stream, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2");
    }
    // deflateBound needs the initialised stream, and sizing the buffer by it lets the single
    // Z_FINISH call below complete; any other status throws.
    std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&stream, Z_FINISH);
    // total_out is read before deflateEnd frees the stream, and the stream is ended before the
    // status check so a failure does not leak it.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (status != Z_STREAM_END) {
        throw std::runtime_error("deflate");
    }
    return out;
}

// Entries are laid out in the order given; the directory follows the body directly, so offsets
// count from the start of the file. There are no extra fields, comments, data descriptors or Zip64
// records.
void write_archive(const std::filesystem::path& path, const std::vector<ArchiveEntry>& entries) {
    std::string body;
    std::string directory;
    for (const auto& entry : entries) {
        // A declared size of 0 means "use the data's length", so non-empty data cannot be declared
        // as size 0.
        const std::uint64_t size = entry.declared_size ? entry.declared_size : entry.data.size();
        const auto crc = entry.crc
                             ? *entry.crc
                             : static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(entry.data.data()),
                                                                static_cast<uInt>(entry.data.size())));
        // Taken before the header is appended, this is the local header's position, which the
        // directory entry records.
        const std::uint64_t offset = body.size();
        // Only the method field changes; the data is written exactly as supplied, deflated or not.
        const std::uint32_t method = entry.deflated ? 8 : 0;
        body += "PK\x03\x04";
        put16(body, 20);
        put16(body, entry.flags);
        put16(body, method);
        // Time and date fields are fixed, so the same entries always give the same bytes.
        put16(body, 0);
        put16(body, 0x21);
        put32(body, crc);
        // The compressed size is always the stored length; only the uncompressed size can be
        // declared freely.
        put32(body, entry.data.size());
        put32(body, size);
        put16(body, static_cast<std::uint32_t>(entry.name.size()));
        put16(body, 0);
        body += entry.name;
        body += entry.data;

        directory += "PK\x01\x02";
        put16(directory, 20);
        put16(directory, 20);
        put16(directory, entry.flags);
        put16(directory, method);
        put16(directory, 0);
        put16(directory, 0x21);
        put32(directory, crc);
        put32(directory, entry.data.size());
        put32(directory, size);
        put16(directory, static_cast<std::uint32_t>(entry.name.size()));
        // Extra length, comment length, disk number and internal attributes are 0, followed by
        // 32-bit external attributes of 0.
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put32(directory, 0);
        put32(directory, offset);
        directory += entry.name;
    }
    std::string end = "PK\x05\x06";
    put16(end, 0);
    put16(end, 0);
    // The entry count for this disk and the total are the same, cut to 16 bits; more than 65535
    // entries wrap.
    put16(end, static_cast<std::uint32_t>(entries.size() & 0xFFFF));
    put16(end, static_cast<std::uint32_t>(entries.size() & 0xFFFF));
    put32(end, directory.size());
    // The directory's offset equals the body's length because nothing sits between them.
    put32(end, body.size());
    put16(end, 0);
    write_file(path, body + directory + end);
}

// The rows are inserted unescaped, so tests can pass any markup.
std::string worksheet(const std::string& sheet_data) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
           "<sheetData>" +
           sheet_data + "</sheetData></worksheet>";
}

// Entry 0 is [Content_Types].xml and entries 1 to n are the worksheets, which is why sheets_end
// and the i >= 1 check pick out exactly the worksheets. Sheet names go into the XML unescaped.
void write_workbook(const std::filesystem::path& path, const WorkbookParts& parts) {
    const std::string main_ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const std::string rel_ns = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const std::string p = parts.workbook_prefix.empty() ? "" : parts.workbook_prefix + ":";
    std::string sheets;
    std::string relations;
    std::vector<ArchiveEntry> entries;
    entries.push_back({"[Content_Types].xml",
                       "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                       "content-types\"/>"});
    for (std::size_t i = 0; i < parts.sheets.size(); ++i) {
        // Numbering from 1 keeps sheetId, the relationship Id and the part name in step: the
        // second sheet is sheetId 2, rId2 and sheet2.xml.
        const std::string n = std::to_string(i + 1);
        sheets +=
            "<" + p + "sheet name=\"" + parts.sheets[i].first + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        relations += "<Relationship Id=\"rId" + n + "\" Type=\"" + rel_ns + "/worksheet\" Target=\"worksheets/sheet" +
                     n + ".xml\"/>";
        entries.push_back({"xl/worksheets/sheet" + n + ".xml", parts.sheets[i].second});
    }
    const std::size_t sheets_end = entries.size();
    // Shared strings use an absolute target and styles a relative one, so the reader meets both
    // forms.
    if (!parts.shared_strings.empty()) {
        relations +=
            "<Relationship Id=\"rIdS\" Type=\"" + rel_ns + "/sharedStrings\" Target=\"/xl/sharedStrings.xml\"/>";
        entries.push_back({"xl/sharedStrings.xml", parts.shared_strings});
    }
    if (!parts.styles.empty()) {
        relations += "<Relationship Id=\"rIdT\" Type=\"" + rel_ns + "/styles\" Target=\"styles.xml\"/>";
        entries.push_back({"xl/styles.xml", parts.styles});
    }
    const std::string main_declaration = parts.workbook_prefix.empty() ? "xmlns" : "xmlns:" + parts.workbook_prefix;
    entries.push_back({"xl/workbook.xml", "<?xml version=\"1.0\"?>" + parts.workbook_doctype + "<" + p + "workbook " +
                                              main_declaration + "=\"" + main_ns + "\" xmlns:r=\"" + rel_ns + "\">" +
                                              (parts.date1904 ? "<" + p + "workbookPr date1904=\"1\"/>" : "") + "<" +
                                              p + "sheets>" + sheets + "</" + p + "sheets>" +
                                              parts.workbook_extensions + "</" + p + "workbook>"});
    entries.push_back({"xl/_rels/workbook.xml.rels",
                       "<?xml version=\"1.0\"?>" + parts.relationships_doctype +
                           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
                           relations + "</Relationships>"});
    // The CRC is taken from the uncompressed text before deflation, matching what ZIP records, and
    // declared_size keeps the original length.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        ArchiveEntry& entry = entries[i];
        entry.crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(entry.data.data()), static_cast<uInt>(entry.data.size())));
        if (parts.deflated) {
            entry.declared_size = entry.data.size();
            entry.data = deflate_raw(entry.data);
            entry.deflated = true;
        }
        // alter_sheets runs after the CRC and deflation, so changes it makes to data are not
        // reflected in the CRC unless it sets the CRC itself.
        if (parts.alter_sheets && i >= 1 && i < sheets_end) {
            parts.alter_sheets(entry);
        }
    }
    write_archive(path, entries);
}

}  // namespace loomtide::testing
