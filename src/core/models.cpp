/*
 * Checks automations and their steps against fixed rules and converts them to and from the stored
 * JSON object form. Small helpers each enforce one rule (text, name, name list, key set, choice,
 * boolean) and throw WorkflowError with a fixed message at the first failure; check_params and
 * check_config combine them by step type or automation kind. to_dict validates before building
 * anything, and from_dict checks the stored shape, builds the record and then validates it in
 * full. No message carries any part of the offending input. parse_stored_settings turns raw text
 * into setting values while capping how deep it nests.
 */
#include "core/models.h"

#include <cstddef>
#include <initializer_list>
#include <string_view>

#include "core/errors.h"
#include "core/formula_syntax.h"
#include "core/limits.h"
#include "core/text.h"

namespace loomtide {

// validate_action tests membership here before check_params, which has one branch per type; a type
// listed here without a branch would accept any params mapping.
const std::set<std::string> ACTION_TYPES = {
    "filter",       "remove_duplicates", "remove_empty_rows", "delete_column", "rename_column",    "sort",
    "keep_columns", "replace_values",    "fill_empty",        "clean_text",    "calculate_column", "keep_latest",
};

const std::set<std::string> WORKFLOW_KINDS = {"steps", "compare", "merge", "split", "sales", "combine"};

const std::set<std::string> FILTER_CONDITIONS = {
    "equals",    "not_equals", "contains", "does_not_contain", "greater_than", "greater_equal",
    "less_than", "less_equal", "empty",    "not_empty",
};

namespace {

// Fixed texts shown to the user, so nothing read from the file reaches a message.
constexpr const char* kInvalidSettings = "This workflow contains invalid action settings.";
constexpr const char* kUnsupportedAction = "This workflow contains an unsupported action.";
constexpr const char* kInvalidName = "A saved workflow has an invalid name.";
constexpr const char* kInvalidAutomationSettings = "A saved automation has invalid settings.";
constexpr const char* kGuidedWithSteps = "A guided automation cannot contain custom actions.";
constexpr const char* kInvalidStructure = "A saved workflow has an invalid structure.";
constexpr const char* kUnsupportedVersion = "This workflow uses an unsupported schema version.";
constexpr const char* kInvalidActionList = "A saved workflow has an invalid action list.";

// Bounds count code points, not bytes.
constexpr std::size_t kNameBound = 512;
constexpr std::size_t kListBound = 500;
constexpr std::size_t kWorkflowNameBound = 200;
constexpr std::size_t kConditionBound = 20;

// Marked noreturn so callers can fail inside a branch without a following return.
[[noreturn]] void fail(const char* message) {
    throw WorkflowError(message);
}

// Text that is not valid UTF-8 could neither be measured nor written back to the automation
// file, so it breaks the text rule like any other malformed value.
bool is_text(const SettingValue& value) {
    return value.is_string() && is_valid_utf8(value.get_ref<const std::string&>());
}

// The text rule: text, non-blank unless empty text is allowed, at most `bound` characters.
void require_text(const SettingValue& value, bool allow_empty = false, std::size_t bound = MAX_TEXT_SETTING,
                  const char* message = kInvalidSettings) {
    if (!is_text(value)) {
        fail(message);
    }
    const auto& text = value.get_ref<const std::string&>();
    // With empty text allowed, blank text such as "   " passes too. Counting code points means
    // 32,767 two-byte characters (65,534 bytes) pass while 32,768 fail.
    if ((!allow_empty && is_blank_text(text)) || codepoint_count(text) > bound) {
        fail(message);
    }
}

void require_name(const SettingValue& value) {
    require_text(value, false, kNameBound);
}

// The list rule: a list (non-empty unless allowed) of at most 500 non-blank names of at most
// 512 characters; the list itself is tested before its entries.
void require_name_list(const SettingValue& value, bool allow_empty) {
    // The list's type and size are tested first, so a list of 501 entries fails before any entry
    // is read.
    if (!value.is_array() || (!allow_empty && value.empty()) || value.size() > kListBound) {
        fail(kInvalidSettings);
    }
    for (const auto& entry : value) {
        require_name(entry);
    }
}

// The key rule: no key outside `allowed` and every `required` key present.
void require_keys(const SettingValue& mapping, std::initializer_list<std::string_view> required,
                  std::initializer_list<std::string_view> optional, const char* message = kInvalidSettings) {
    // Each key must match one of the required or optional names. With both lists empty, only an
    // empty mapping passes, as for remove_empty_rows and the "steps" config.
    for (const auto& [key, value] : mapping.items()) {
        bool known = false;
        for (std::string_view allowed : required) {
            known = known || key == allowed;
        }
        for (std::string_view allowed : optional) {
            known = known || key == allowed;
        }
        if (!known) {
            fail(message);
        }
    }
    // Presence is checked after the unknown-key test, so both must pass with the same message.
    for (std::string_view key : required) {
        if (!mapping.contains(key)) {
            fail(message);
        }
    }
}

void require_one_of(const SettingValue& value, std::initializer_list<std::string_view> choices) {
    // Comparison is exact and case-sensitive: "and" fails where "AND" is expected, and any
    // non-text value fails.
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        for (std::string_view choice : choices) {
            if (text == choice) {
                return;
            }
        }
    }
    fail(kInvalidSettings);
}

void require_boolean(const SettingValue& value, const char* message = kInvalidSettings) {
    if (!value.is_boolean()) {
        fail(message);
    }
}

// The column, condition and value of one filter condition (the mapping's keys already checked).
void check_condition_values(const SettingValue& condition) {
    require_name(condition.at("column"));
    const auto& name = condition.at("condition");
    if (!name.is_string() || !FILTER_CONDITIONS.contains(name.get_ref<const std::string&>())) {
        fail(kInvalidSettings);
    }
    // The value is optional and may be empty text, but it must be text; a number here fails.
    if (condition.contains("value")) {
        require_text(condition.at("value"), true);
    }
}

void check_filter(const SettingValue& params) {
    // A mapping without "conditions" is itself a single condition. With "conditions" present, the
    // key rule refuses any top-level "column" or "condition".
    if (!params.contains("conditions")) {
        require_keys(params, {"column", "condition"}, {"value"});
        check_condition_values(params);
        return;
    }
    require_keys(params, {"conditions"}, {"logic"});
    if (params.contains("logic")) {
        require_one_of(params.at("logic"), {"AND", "OR"});
    }
    const auto& conditions = params.at("conditions");
    // From 1 to 20 conditions, each an object under the single-condition rules.
    if (!conditions.is_array() || conditions.empty() || conditions.size() > kConditionBound) {
        fail(kInvalidSettings);
    }
    for (const auto& condition : conditions) {
        if (!condition.is_object()) {
            fail(kInvalidSettings);
        }
        require_keys(condition, {"column", "condition"}, {"value"});
        check_condition_values(condition);
    }
}

// A fill value: text, a whole or real number, or a boolean, written in at most 32,767 characters.
void check_fill_value(const SettingValue& value) {
    if (value.is_string()) {
        require_text(value, true);
    } else if (!value.is_number() && !value.is_boolean()) {
        fail(kInvalidSettings);
    } else if (value.dump().size() > MAX_TEXT_SETTING) {
        fail(kInvalidSettings);
    }
}

void check_clean_text(const SettingValue& params) {
    require_keys(params, {"operation"}, {"column", "columns"});
    const bool single = params.contains("column");
    const bool several = params.contains("columns");
    // Exactly one of "column" and "columns" must be present; both or neither fails.
    if (single == several) {
        fail(kInvalidSettings);
    }
    if (single) {
        require_name(params.at("column"));
    } else {
        require_name_list(params.at("columns"), false);
    }
    require_one_of(params.at("operation"), {"trim", "lowercase", "uppercase"});
}

void check_calculate_column(const SettingValue& params) {
    require_keys(params, {"name", "formula"}, {});
    require_name(params.at("name"));
    require_text(params.at("formula"), false, MAX_FORMULA_LENGTH);
    // The formula syntax check runs only after the length check, so it never sees more than 2,000
    // code points.
    _validate_formula_setting(params.at("formula").get_ref<const std::string&>());
}

// A type with no branch passes with any params; callers check ACTION_TYPES first.
void check_params(const std::string& type, const SettingValue& params) {
    if (type == "filter") {
        check_filter(params);
    } else if (type == "remove_duplicates") {
        require_keys(params, {}, {"columns"});
        if (params.contains("columns")) {
            require_name_list(params.at("columns"), true);
        }
    } else if (type == "remove_empty_rows") {
        require_keys(params, {}, {});
    } else if (type == "delete_column") {
        require_keys(params, {"column"}, {});
        require_name(params.at("column"));
    } else if (type == "rename_column") {
        require_keys(params, {"column", "new_name"}, {});
        require_name(params.at("column"));
        require_name(params.at("new_name"));
    } else if (type == "sort") {
        require_keys(params, {"column"}, {"ascending"});
        require_name(params.at("column"));
        if (params.contains("ascending")) {
            require_boolean(params.at("ascending"));
        }
    } else if (type == "keep_columns") {
        require_keys(params, {"columns"}, {});
        require_name_list(params.at("columns"), false);
    } else if (type == "replace_values") {
        require_keys(params, {"column", "find", "replace"}, {"mode"});
        require_name(params.at("column"));
        require_text(params.at("find"), true);
        require_text(params.at("replace"), true);
        if (params.contains("mode")) {
            require_one_of(params.at("mode"), {"exact", "contains"});
        }
    } else if (type == "fill_empty") {
        require_keys(params, {"column", "value"}, {});
        require_name(params.at("column"));
        check_fill_value(params.at("value"));
    } else if (type == "clean_text") {
        check_clean_text(params);
    } else if (type == "calculate_column") {
        check_calculate_column(params);
    } else if (type == "keep_latest") {
        require_keys(params, {"key", "date_column"}, {"most_recent"});
        require_name(params.at("key"));
        require_name(params.at("date_column"));
        if (params.contains("most_recent")) {
            require_boolean(params.at("most_recent"));
        }
    }
}

// The configuration of a guided kind: the kind's keys, then each entry by its key's rule.
void check_config(const std::string& kind, const SettingValue& config) {
    // Every config key is optional. Booleans and name lists use their own rules; any other
    // permitted key (key, column, quantity, price, discount, group) must be text of at most 512
    // code points and may be empty. Boolean failures give the automation-settings message, the
    // rest the action-settings message.
    if (kind == "steps") {
        require_keys(config, {}, {});
    } else if (kind == "compare") {
        require_keys(config, {}, {"key", "include"});
    } else if (kind == "merge") {
        require_keys(config, {}, {"key", "columns"});
    } else if (kind == "split") {
        require_keys(config, {}, {"column", "files"});
    } else if (kind == "sales") {
        require_keys(config, {}, {"quantity", "price", "discount", "group"});
    } else if (kind == "combine") {
        require_keys(config, {}, {"source", "dedup"});
    }
    for (const auto& [key, value] : config.items()) {
        if (key == "dedup" || key == "files" || key == "source") {
            require_boolean(value, kInvalidAutomationSettings);
        } else if (key == "columns" || key == "include") {
            require_name_list(value, true);
            if (key == "include") {
                for (const auto& entry : value) {
                    require_one_of(entry, {"added", "changed", "removed"});
                }
            }
        } else {
            require_text(value, true, kNameBound);
        }
    }
}

}  // namespace

void validate_action(const Action& action) {
    // Type and params shape are checked before the type's own rules.
    if (!ACTION_TYPES.contains(action.type) || !action.params.is_object()) {
        fail(kUnsupportedAction);
    }
    check_params(action.type, action.params);
}

void validate_workflow_definition(const Workflow& workflow) {
    // Name length is capped at 200 code points, after the UTF-8 test.
    if (!is_valid_utf8(workflow.name) || is_blank_text(workflow.name) ||
        codepoint_count(workflow.name) > kWorkflowNameBound) {
        fail(kInvalidName);
    }
    if (!WORKFLOW_KINDS.contains(workflow.kind) || !workflow.config.is_object()) {
        fail(kInvalidAutomationSettings);
    }
    // The count is checked before any step, so an oversized list fails without its steps being
    // read.
    if (workflow.actions.size() > MAX_ACTIONS) {
        throw WorkflowError("An automation cannot contain more than " + std::to_string(MAX_ACTIONS) + " actions.");
    }
    // A guided kind is described only by its config; it must have no steps.
    if (workflow.kind != "steps" && !workflow.actions.empty()) {
        fail(kGuidedWithSteps);
    }
    check_config(workflow.kind, workflow.config);
    for (const Action& action : workflow.actions) {
        validate_action(action);
    }
}

std::optional<SettingValue> parse_stored_settings(std::string_view text) {
    // Thrown from the callback to abort parsing at once; it is caught below and turned into
    // nothing.
    struct TooDeep {};
    // The root list or mapping starts at depth 0.
    const auto limit_depth = [](int depth, SettingValue::parse_event_t event, SettingValue&) {
        // A start event at depth 32 is refused, so at most 32 nested levels are accepted.
        if ((event == SettingValue::parse_event_t::object_start || event == SettingValue::parse_event_t::array_start) &&
            depth >= MAX_SETTING_DEPTH) {
            throw TooDeep{};
        }
        return true;
    };
    try {
        // The false argument turns syntax errors into a discarded value rather than an exception.
        SettingValue parsed = SettingValue::parse(text, limit_depth, false);
        if (parsed.is_discarded()) {
            return std::nullopt;
        }
        return parsed;
    } catch (const TooDeep&) {
        return std::nullopt;
    }
}

SettingValue Action::to_dict() const {
    // An invalid step throws here instead of being returned.
    validate_action(*this);
    SettingValue stored = SettingValue::object();
    stored["type"] = type;
    stored["params"] = params;
    return stored;
}

Action Action::from_dict(const SettingValue& stored) {
    if (!stored.is_object()) {
        fail(kUnsupportedAction);
    }
    // "params" may be missing, leaving the default empty mapping; an unknown key or missing "type"
    // gives the unsupported-action message.
    require_keys(stored, {"type"}, {"params"}, kUnsupportedAction);
    const auto& type = stored.at("type");
    if (!type.is_string() || !ACTION_TYPES.contains(type.get_ref<const std::string&>())) {
        fail(kUnsupportedAction);
    }
    Action action;
    action.type = type.get<std::string>();
    if (stored.contains("params")) {
        if (!stored.at("params").is_object()) {
            fail(kInvalidSettings);
        }
        action.params = stored.at("params");
    }
    validate_action(action);
    return action;
}

SettingValue Workflow::to_dict() const {
    validate_workflow_definition(*this);
    SettingValue stored = SettingValue::object();
    stored["schema_version"] = SCHEMA_VERSION;
    stored["name"] = name;
    SettingValue steps = SettingValue::array();
    for (const Action& action : actions) {
        SettingValue step = SettingValue::object();
        step["type"] = action.type;
        step["params"] = action.params;  // a deep copy: later edits of the step leave this alone
        steps.push_back(std::move(step));
    }
    stored["actions"] = std::move(steps);
    stored["kind"] = kind;
    stored["config"] = config;
    return stored;
}

Workflow Workflow::from_dict(const SettingValue& stored) {
    if (!stored.is_object()) {
        fail(kInvalidStructure);
    }
    require_keys(stored, {}, {"schema_version", "name", "actions", "kind", "config"}, kInvalidStructure);
    if (stored.contains("schema_version")) {
        const auto& version = stored.at("schema_version");
        // Compared as a number, so 1.0 matches; text such as "1" fails. A missing version is
        // accepted.
        if (!version.is_number() || version.get<double>() != SCHEMA_VERSION) {
            fail(kUnsupportedVersion);
        }
    }
    // Only presence, text and non-blankness are checked here; the length rule runs in the final
    // validation, after trimming.
    if (!stored.contains("name") || !is_text(stored.at("name")) ||
        is_blank_text(stored.at("name").get_ref<const std::string&>())) {
        fail(kInvalidName);
    }
    const SettingValue no_actions = SettingValue::array();
    // A missing action list reads as the local empty array, which the reference may bind to.
    const SettingValue& actions = stored.contains("actions") ? stored.at("actions") : no_actions;
    if (!actions.is_array()) {
        fail(kInvalidActionList);
    }
    if (stored.contains("config") && !stored.at("config").is_object()) {
        fail(kInvalidAutomationSettings);
    }
    if (stored.contains("kind") && !stored.at("kind").is_string()) {
        fail(kInvalidAutomationSettings);
    }

    Workflow workflow;
    workflow.name = std::string(trim_whitespace(stored.at("name").get_ref<const std::string&>()));
    // The reservation is capped, so a huge stored list cannot force a large allocation up front; a
    // list longer than MAX_ACTIONS still fails in the final validation.
    workflow.actions.reserve(actions.size() < MAX_ACTIONS ? actions.size() : MAX_ACTIONS + 1);
    for (const auto& step : actions) {
        // Each step is validated as it is read, so a bad step fails before the kind and count
        // rules.
        workflow.actions.push_back(Action::from_dict(step));
    }
    // Without these keys the kind stays "steps" and the config an empty mapping.
    if (stored.contains("kind")) {
        workflow.kind = stored.at("kind").get<std::string>();
    }
    if (stored.contains("config")) {
        workflow.config = stored.at("config");
    }
    // The full check last covers name length, kind, step count, guided kinds without steps and the
    // config rules.
    validate_workflow_definition(workflow);
    return workflow;
}

}  // namespace loomtide
