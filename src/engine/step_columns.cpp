#include "engine/step_columns.h"

#include "core/text.h"
#include "engine/common.h"

namespace loomtide {

// Each new name as its step takes it: a calculated column's "name" only when it is text, a
// rename's "new_name" turned into text.
std::string column_made_by(const Action& action) {
    if (action.type == "calculate_column") {
        const SettingValue& name = setting(action.params, "name");
        return name.is_string() ? std::string(trim_whitespace(name.get_ref<const std::string&>())) : std::string();
    }
    if (action.type == "rename_column") {
        return std::string(trim_whitespace(setting_text(action.params, "new_name")));
    }
    return {};
}

}  // namespace loomtide
