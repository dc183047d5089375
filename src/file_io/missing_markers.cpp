#include "file_io/missing_markers.h"

namespace loomtide {

bool is_missing_marker(std::string_view text) noexcept {
    // Most fields are longer than any marker or start with a character no marker starts with.
    if (text.size() > 8) {
        return false;
    }
    if (!text.empty()) {
        switch (text.front()) {
            case '#':
            case '-':
            case '1':
            case '<':
            case 'N':
            case 'n':
                break;
            default:
                return false;
        }
    }
    for (std::string_view marker : MISSING_MARKERS) {
        if (marker == text) {
            return true;
        }
    }
    return false;
}

}  // namespace loomtide
