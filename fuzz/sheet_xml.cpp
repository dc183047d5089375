// Worksheet XML straight into the sheet reader, past the ZIP framing that stops most mutations
// of a whole workbook from reaching it. The first byte chooses how many bytes the source gives
// at a time, so values and tags are cut at every place a buffer can end.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/errors.h"
#include "file_io/byte_source.h"
#include "file_io/read_failure.h"
#include "file_io/xlsx_sheet_reader.h"

namespace {

class PieceSource : public loomtide::ByteSource {
public:
    PieceSource(std::string_view bytes, std::size_t piece) : bytes_(bytes), piece_(piece) {}
    std::size_t read(char* out, std::size_t capacity) override {
        const std::size_t count = std::min({capacity, piece_, bytes_.size()});
        std::memcpy(out, bytes_.data(), count);
        bytes_.remove_prefix(count);
        return count;
    }

private:
    std::string_view bytes_;
    std::size_t piece_;
};

// Shared strings with a missing-value marker among them, and formats of every kind.
const loomtide::WorkbookStrings& strings() {
    static const loomtide::WorkbookStrings shared = [] {
        loomtide::WorkbookStrings made;
        for (const char* text : {"Name", "NA", "", "Amount", "=1+1"}) {
            made.pool->add(text);
            made.missing.push_back(std::string_view(text) == "NA" ? 1 : 0);
        }
        return made;
    }();
    return shared;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    static const std::vector<loomtide::NumberFormatKind> formats = {
        loomtide::NumberFormatKind::number, loomtide::NumberFormatKind::date, loomtide::NumberFormatKind::time_of_day,
        loomtide::NumberFormatKind::date, loomtide::NumberFormatKind::elapsed};
    const std::size_t piece = data[0] % 2 == 0 ? std::size_t{1} << 20 : std::size_t{1} + data[0] / 2;
    PieceSource source(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1), piece);
    // Every sheet shares the workbook's pool, as the reader does; a copy keeps inputs apart.
    loomtide::WorkbookStrings shared = strings();
    shared.pool = std::make_shared<loomtide::StringPool>(*strings().pool);
    const loomtide::SheetContext context{shared, formats, data[0] % 3 == 0};
    try {
        (void)loomtide::read_sheet_xml(source, context);
    } catch (const loomtide::ReadFailure&) {
        // Malformed XML or a cell that is not what it says: the reader's could-not-read message.
    } catch (const loomtide::FileReadError&) {
        // A limit: too many rows, columns or empty cells.
    }
    return 0;
}
