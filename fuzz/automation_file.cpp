// The automation file's bytes through the store's loader. What loads must be written back by the
// store and load again unchanged, or a user's list would be lost at the next save.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "core/errors.h"
#include "storage/workflow_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<loomtide::Workflow> loaded;
    try {
        loaded = loomtide::workflows_from_text(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const loomtide::WorkflowError&) {
        return 0;
    } catch (const std::runtime_error&) {
        return 0;  // not UTF-8, not JSON, not a list: the damaged-file message
    }
    const std::string written = loomtide::workflows_json_text(loaded);
    if (loomtide::workflows_from_text(written) != loaded) {
        __builtin_trap();
    }
    return 0;
}
