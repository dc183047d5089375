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
            case '<':
            case 'N':
            case 'n':
                break;
            // Numbers start like this too: only 1.# and -1.#, -N and -n can begin a marker.
            case '1':
                if (text.size() < 3 || text[1] != '.' || text[2] != '#') {
                    return false;
                }
                break;
            case '-':
                if (text.size() < 2 || (text[1] != '1' && text[1] != 'N' && text[1] != 'n')) {
                    return false;
                }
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
