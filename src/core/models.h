#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

// Automations ("workflows") and their steps ("actions"): the records, the vocabularies, the
// definition rules and the stored object form.
namespace loomtide {

/// Setting values follow the JSON value model; mappings keep their keys in insertion order.
using SettingValue = nlohmann::ordered_json;

inline constexpr int SCHEMA_VERSION = 1;

/// How deep lists and mappings may nest in a stored automation file. Real ones use seven levels
/// (the list of automations down to a filter condition); copying, checking and writing settings
/// recurse, so a file nested deeper is refused while it is parsed, before it can exhaust the stack.
inline constexpr int MAX_SETTING_DEPTH = 32;

/// JSON text as setting values, or nothing when the text is not JSON or nests deeper than
/// MAX_SETTING_DEPTH.
std::optional<SettingValue> parse_stored_settings(std::string_view text);

/// The twelve step types.
extern const std::set<std::string> ACTION_TYPES;
/// "steps" and the guided kinds "compare", "merge", "split", "sales", "combine".
extern const std::set<std::string> WORKFLOW_KINDS;
/// The ten filter conditions.
extern const std::set<std::string> FILTER_CONDITIONS;

/// One step: its type and its parameter mapping.
struct Action {
    std::string type;
    SettingValue params = SettingValue::object();

    /// The stored step object: "type" then "params" (validated first).
    SettingValue to_dict() const;
    /// A new valid step from a stored step object, or WorkflowError.
    static Action from_dict(const SettingValue& stored);

    friend bool operator==(const Action&, const Action&) = default;
};

/// A saved automation: a name, steps (kind "steps" only), a kind and a guided kind's settings.
struct Workflow {
    std::string name;
    std::vector<Action> actions;
    std::string kind = "steps";
    SettingValue config = SettingValue::object();

    /// The stored object form, keys in the order schema_version, name, actions, kind, config.
    /// Validates first and raises the validation error instead of returning.
    SettingValue to_dict() const;
    /// A new valid automation from a stored object (name trimmed), or WorkflowError.
    static Workflow from_dict(const SettingValue& stored);

    friend bool operator==(const Workflow&, const Workflow&) = default;
};

/// Checks one step against the rules of its type; raises WorkflowError.
void validate_action(const Action& action);

/// Checks a whole automation, stopping at the first failure; raises WorkflowError.
void validate_workflow_definition(const Workflow& workflow);

}  // namespace loomtide
