#include <cstdio>
#include <cstring>

#include "core/logging_setup.h"

namespace {

void print_usage(std::FILE* out) {
    std::fprintf(out,
                 "usage: loomtide-cli COMMAND [ARGS]\n"
                 "       loomtide-cli --version\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s\n", loomtide::DISPLAY_VERSION);
        return 0;
    }
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        print_usage(stdout);
        return 0;
    }
    print_usage(stderr);
    return 2;
}
