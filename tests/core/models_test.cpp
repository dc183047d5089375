/*
 * Tests validation of workflow definitions and their stored form. validate_action checks one
 * step's type and params. validate_workflow_definition checks the name, kind, config, step count
 * and each step, and from_dict and to_dict convert between Workflow and SettingValue, running the
 * same checks. Each failure is a WorkflowError whose message names its rule group, so the tables
 * compare messages, with an empty string for a pass; parse_stored_settings is tested last for its
 * nesting bound.
 */
#include "core/models.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors.h"

namespace loomtide {
namespace {

// A case that is rejected with a message from a different group still fails, so these pin which
// rule fired.
const std::string kSettings = "This workflow contains invalid action settings.";
const std::string kUnsupported = "This workflow contains an unsupported action.";
const std::string kFormula = "This workflow contains an invalid calculation formula.";
const std::string kName = "A saved workflow has an invalid name.";
const std::string kAutomationSettings = "A saved automation has invalid settings.";
const std::string kTooMany = "An automation cannot contain more than 100 actions.";
const std::string kGuided = "A guided automation cannot contain custom actions.";
const std::string kStructure = "A saved workflow has an invalid structure.";
const std::string kVersion = "This workflow uses an unsupported schema version.";
const std::string kActionList = "A saved workflow has an invalid action list.";

template <typename Check>
std::string failure_of(Check&& check) {
    try {
        check();
    } catch (const WorkflowError& error) {
        return error.what();
    }
    return "";
}

// Counts repetitions, not bytes, so a multi-byte piece probes the character limits.
std::string text_of(std::size_t characters, const std::string& piece = "a") {
    std::string out;
    for (std::size_t i = 0; i < characters; ++i) {
        out += piece;
    }
    return out;
}

// Builds count copies of one valid condition, to probe the size limits of the list form.
SettingValue conditions(std::size_t count) {
    SettingValue list = SettingValue::array();
    for (std::size_t i = 0; i < count; ++i) {
        list.push_back({{"column", "A"}, {"condition", "equals"}, {"value", "x"}});
    }
    return list;
}

struct ActionCase {
    std::string label;
    std::string type;
    SettingValue params;
    std::string expected;  // empty: the step passes
};

// Each case runs validate_action alone and is labelled by the rule it probes. Type names match
// exactly, case included, and params that are not a mapping count as an unsupported action, not a
// settings fault.
TEST(ValidateAction, EveryRuleGivesItsMessage) {
    // Filter takes one column, condition and optional text value, or a list of 1 to 20 conditions
    // with upper-case logic, never both. Names allow 512 characters and values 32,767, counted as
    // characters. keep_columns needs 1 to 500 entries, fill_empty takes a number, boolean or text
    // but no list or null, and clean_text needs exactly one of column and columns. A formula over
    // 2000 characters is a settings fault; one within length that does not parse or uses powers
    // gives the formula message, while unknown names pass.
    const std::vector<ActionCase> cases = {
        {"unknown type", "pivot", SettingValue::object(), kUnsupported},
        {"type differs in case", "Filter", SettingValue::object(), kUnsupported},
        {"params not a mapping", "sort", SettingValue::array(), kUnsupported},
        // filter, single form
        {"filter single", "filter", {{"column", "Country"}, {"condition", "equals"}, {"value", "France"}}, ""},
        {"filter without value", "filter", {{"column", "Country"}, {"condition", "empty"}}, ""},
        {"filter blank value", "filter", {{"column", "C"}, {"condition", "equals"}, {"value", "  "}}, ""},
        {"filter value as number", "filter", {{"column", "C"}, {"condition", "greater_than"}, {"value", 3}}, kSettings},
        {"filter unknown condition", "filter", {{"column", "C"}, {"condition", "matches"}, {"value", "x"}}, kSettings},
        {"filter blank column", "filter", {{"column", " \u00a0"}, {"condition", "equals"}}, kSettings},
        {"filter column 512", "filter", {{"column", text_of(512, "\u00e9")}, {"condition", "empty"}}, ""},
        {"filter column 513", "filter", {{"column", text_of(513)}, {"condition", "empty"}}, kSettings},
        {"filter value 32767", "filter", {{"column", "C"}, {"condition", "equals"}, {"value", text_of(32767)}}, ""},
        {"filter value 32768",
         "filter",
         {{"column", "C"}, {"condition", "equals"}, {"value", text_of(32768)}},
         kSettings},
        {"filter extra key", "filter", {{"column", "C"}, {"condition", "equals"}, {"mode", "x"}}, kSettings},
        {"filter missing condition", "filter", {{"column", "C"}}, kSettings},
        // filter, list form
        {"filter 20 conditions", "filter", {{"conditions", conditions(20)}, {"logic", "OR"}}, ""},
        {"filter 21 conditions", "filter", {{"conditions", conditions(21)}}, kSettings},
        {"filter no conditions", "filter", {{"conditions", SettingValue::array()}}, kSettings},
        {"filter logic lower case", "filter", {{"conditions", conditions(1)}, {"logic", "and"}}, kSettings},
        {"filter column and conditions", "filter", {{"conditions", conditions(1)}, {"column", "A"}}, kSettings},
        {"filter condition not a mapping", "filter", {{"conditions", {"A"}}}, kSettings},
        {"filter condition extra key",
         "filter",
         {{"conditions", {{{"column", "A"}, {"condition", "empty"}, {"logic", "AND"}}}}},
         kSettings},
        // row and column steps
        {"remove_duplicates all columns", "remove_duplicates", SettingValue::object(), ""},
        {"remove_duplicates empty list", "remove_duplicates", {{"columns", SettingValue::array()}}, ""},
        {"remove_duplicates blank entry", "remove_duplicates", {{"columns", {"A", " "}}}, kSettings},
        {"remove_empty_rows", "remove_empty_rows", SettingValue::object(), ""},
        {"remove_empty_rows with a param", "remove_empty_rows", {{"columns", SettingValue::array()}}, kSettings},
        {"delete_column", "delete_column", {{"column", "A"}}, ""},
        {"delete_column number", "delete_column", {{"column", 1}}, kSettings},
        {"rename_column blank new name", "rename_column", {{"column", "A"}, {"new_name", ""}}, kSettings},
        {"sort ascending false", "sort", {{"column", "A"}, {"ascending", false}}, ""},
        {"sort ascending 1", "sort", {{"column", "A"}, {"ascending", 1}}, kSettings},
        {"keep_columns empty list", "keep_columns", {{"columns", SettingValue::array()}}, kSettings},
        {"keep_columns 500", "keep_columns", {{"columns", std::vector<std::string>(500, "A")}}, ""},
        {"keep_columns 501", "keep_columns", {{"columns", std::vector<std::string>(501, "A")}}, kSettings},
        {"replace_values blank find", "replace_values", {{"column", "A"}, {"find", " "}, {"replace", ""}}, ""},
        {"replace_values mode",
         "replace_values",
         {{"column", "A"}, {"find", "x"}, {"replace", "y"}, {"mode", "regex"}},
         kSettings},
        {"fill_empty 0", "fill_empty", {{"column", "A"}, {"value", 0}}, ""},
        {"fill_empty 2.5", "fill_empty", {{"column", "A"}, {"value", 2.5}}, ""},
        {"fill_empty false", "fill_empty", {{"column", "A"}, {"value", false}}, ""},
        {"fill_empty empty text", "fill_empty", {{"column", "A"}, {"value", ""}}, ""},
        {"fill_empty list", "fill_empty", {{"column", "A"}, {"value", {1}}}, kSettings},
        {"fill_empty null", "fill_empty", {{"column", "A"}, {"value", nullptr}}, kSettings},
        {"fill_empty 32768", "fill_empty", {{"column", "A"}, {"value", text_of(32768)}}, kSettings},
        {"clean_text column", "clean_text", {{"operation", "trim"}, {"column", "A"}}, ""},
        {"clean_text both", "clean_text", {{"operation", "trim"}, {"column", "A"}, {"columns", {"B"}}}, kSettings},
        {"clean_text neither", "clean_text", {{"operation", "trim"}}, kSettings},
        {"clean_text operation", "clean_text", {{"operation", "capitalize"}, {"column", "A"}}, kSettings},
        {"keep_latest", "keep_latest", {{"key", "ID"}, {"date_column", "When"}, {"most_recent", false}}, ""},
        {"keep_latest most_recent text",
         "keep_latest",
         {{"key", "ID"}, {"date_column", "When"}, {"most_recent", "true"}},
         kSettings},
        // calculate_column
        {"formula", "calculate_column", {{"name", "Total"}, {"formula", "Quantity * UnitPrice"}}, ""},
        {"formula blank", "calculate_column", {{"name", "Total"}, {"formula", "  "}}, kSettings},
        {"formula 2000 valid", "calculate_column", {{"name", "T"}, {"formula", text_of(1999, " ") + "1"}}, ""},
        {"formula 2000 invalid", "calculate_column", {{"name", "T"}, {"formula", text_of(1000, "1+") + ""}}, kFormula},
        {"formula 2001", "calculate_column", {{"name", "T"}, {"formula", text_of(2000, " ") + "1"}}, kSettings},
        {"formula power", "calculate_column", {{"name", "T"}, {"formula", "2 ** 3"}}, kFormula},
        {"formula unknown bare word", "calculate_column", {{"name", "T"}, {"formula", "Price * 2"}}, ""},
        {"formula bracketed", "calculate_column", {{"name", "T"}, {"formula", "[Unit Price] \u00d7 2"}}, ""},
        {"formula extra key", "calculate_column", {{"name", "T"}, {"formula", "1"}, {"x", 1}}, kSettings},
    };
    for (const auto& c : cases) {
        // A fresh Action is built from each case's type and params.
        EXPECT_EQ(failure_of([&] { validate_action(Action{c.type, c.params}); }), c.expected) << c.label;
    }
}

struct WorkflowCase {
    std::string label;
    Workflow workflow;
    std::string expected;
};

// A steps workflow of count identical parameterless steps, used to probe the 100-step limit.
Workflow steps_of(std::size_t count) {
    Workflow workflow{"Weekly", {}, "steps", SettingValue::object()};
    workflow.actions.assign(count, Action{"remove_empty_rows", SettingValue::object()});
    return workflow;
}

// Only the name is set; the other fields keep their defaults, which the name cases expect to pass.
Workflow named(std::string name) {
    Workflow workflow;
    workflow.name = std::move(name);
    return workflow;
}

Workflow guided(std::string kind, SettingValue config) {
    return Workflow{"Guided", {}, std::move(kind), std::move(config)};
}

TEST(ValidateWorkflowDefinition, RulesInOrder) {
    Workflow bad_step = steps_of(1);
    bad_step.actions.push_back(Action{"sort", {{"column", "A"}, {"ascending", 1}}});
    Workflow compare_with_step = steps_of(1);
    compare_with_step.kind = "compare";
    // A blank name together with 101 steps shows the name rule is applied before the step count.
    Workflow blank_and_too_many = steps_of(101);
    blank_and_too_many.name = " ";
    // Names allow 200 characters, counted as characters, and whitespace-only names fail. Unknown
    // kinds, a non-mapping config and, in the split and combine cases, a value of the wrong type
    // give the automation-settings message. An unknown config key, a disallowed include entry or
    // an over-long field name give the general settings message. A guided kind may not carry
    // steps, and a steps workflow may not carry config keys.
    const std::vector<WorkflowCase> cases = {
        {"name 200", named(text_of(200, "\u00fc")), ""},
        {"name 201", named(text_of(201)), kName},
        {"name blank", named("\t\u3000"), kName},
        {"name checked first", blank_and_too_many, kName},
        {"unknown kind", guided("pivot", SettingValue::object()), kAutomationSettings},
        {"config not a mapping", guided("merge", SettingValue::array()), kAutomationSettings},
        {"100 steps", steps_of(100), ""},
        {"101 steps", steps_of(101), kTooMany},
        {"guided with a step", compare_with_step, kGuided},
        {"steps with a config key", guided("steps", {{"key", "ID"}}), kSettings},
        {"empty steps", steps_of(0), ""},
        {"compare", guided("compare", {{"key", ""}, {"include", {"added", "removed"}}}), ""},
        {"compare include moved", guided("compare", {{"include", {"moved"}}}), kSettings},
        {"merge", guided("merge", {{"key", "ID"}, {"columns", SettingValue::array()}}), ""},
        {"split files number", guided("split", {{"column", "Region"}, {"files", 1}}), kAutomationSettings},
        {"sales empty discount and group",
         guided("sales", {{"quantity", "Q"}, {"price", "P"}, {"discount", ""}, {"group", ""}}), ""},
        {"sales long name", guided("sales", {{"quantity", text_of(513)}}), kSettings},
        {"combine dedup text", guided("combine", {{"source", true}, {"dedup", "true"}}), kAutomationSettings},
        {"combine unknown key", guided("combine", {{"files", true}}), kSettings},
        {"bad step reported", bad_step, kSettings},
    };
    for (const auto& c : cases) {
        // A faulty step is reported with its action message, so each step is validated as part of
        // the workflow check.
        EXPECT_EQ(failure_of([&] { validate_workflow_definition(c.workflow); }), c.expected) << c.label;
    }
}

TEST(ValidateWorkflowDefinition, ToDictRefusesAnInvalidAutomation) {
    // to_dict runs the definition check first, so an over-long name throws instead of being
    // written.
    EXPECT_EQ(failure_of([] { (void)named(text_of(201)).to_dict(); }), kName);
}

struct StoredCase {
    std::string label;
    std::string json;
    std::string expected;
};

TEST(WorkflowFromDict, StoredFormRules) {
    const std::string pad(150, ' ');
    // Unknown top-level keys are a structure fault, found before the version is looked at.
    // schema_version must be the number 1: 1.0 is accepted, text and booleans are not. The name is
    // trimmed before its length check, so 150 spaces either side of 200 characters pass. A step
    // that is not a mapping, lacks a type or has extra keys is unsupported, while list params are
    // a settings fault and missing params are allowed.
    const std::vector<StoredCase> cases = {
        {"minimal", R"({"name": "A"})", ""},
        {"version 1.0", R"({"schema_version": 1.0, "name": "A"})", ""},
        {"version 2", R"({"schema_version": 2, "name": "A"})", kVersion},
        {"version text", R"({"schema_version": "1", "name": "A"})", kVersion},
        {"version true", R"({"schema_version": true, "name": "A"})", kVersion},
        {"not a mapping", R"(["A"])", kStructure},
        {"extra key", R"({"name": "A", "id": 3})", kStructure},
        {"extra key before bad version", R"({"schema_version": 2, "id": 3})", kStructure},
        {"no name", R"({"actions": []})", kName},
        {"blank name", R"({"name": " \n "})", kName},
        {"name number", R"({"name": 5})", kName},
        {"padded name trimmed to 200", R"({"name": ")" + pad + text_of(200) + pad + R"("})", ""},
        {"actions not a list", R"({"name": "A", "actions": {}})", kActionList},
        {"config not a mapping", R"({"name": "A", "config": []})", kAutomationSettings},
        {"kind not text", R"({"name": "A", "kind": 1})", kAutomationSettings},
        {"step extra key", R"({"name": "A", "actions": [{"type": "remove_empty_rows", "id": 1}]})", kUnsupported},
        {"step without type", R"({"name": "A", "actions": [{"params": {}}]})", kUnsupported},
        {"step not a mapping", R"({"name": "A", "actions": ["sort"]})", kUnsupported},
        {"step params a list", R"({"name": "A", "actions": [{"type": "sort", "params": []}]})", kSettings},
        {"step without params", R"({"name": "A", "actions": [{"type": "remove_empty_rows"}]})", ""},
        {"guided with steps", R"({"name": "A", "kind": "split", "actions": [{"type": "remove_empty_rows"}]})", kGuided},
    };
    for (const auto& c : cases) {
        const SettingValue stored = SettingValue::parse(c.json);
        EXPECT_EQ(failure_of([&] { (void)Workflow::from_dict(stored); }), c.expected) << c.label;
    }
}

TEST(WorkflowFromDict, StepCountIsTestedAfterEveryStepIsRead) {
    SettingValue stored = {{"name", "A"}, {"actions", SettingValue::array()}};
    for (int i = 0; i < 101; ++i) {
        stored["actions"].push_back({{"type", "remove_empty_rows"}});
    }
    // All 101 valid steps are read before the count is tested, so the step-count message is
    // raised.
    EXPECT_EQ(failure_of([&] { (void)Workflow::from_dict(stored); }), kTooMany);
    stored["actions"].push_back({{"type", "pivot"}});
    // One more step of unknown type is reported instead, showing that each step is read and
    // checked before the count.
    EXPECT_EQ(failure_of([&] { (void)Workflow::from_dict(stored); }), kUnsupported);
}

Workflow starter_automation() {
    // Aggregate order is name, actions, kind, config.
    return Workflow{
        "Clean French Orders",
        {
            Action{"remove_empty_rows", SettingValue::object()},
            Action{"remove_duplicates", {{"columns", {"OrderID"}}}},
            Action{"filter", {{"column", "Country"}, {"condition", "equals"}, {"value", "France"}}},
            Action{"calculate_column", {{"name", "Total"}, {"formula", "Quantity * UnitPrice"}}},
            Action{"sort", {{"column", "OrderDate"}, {"ascending", true}}},
        },
        "steps",
        SettingValue::object(),
    };
}

TEST(StoredForm, StarterAutomationRoundTrips) {
    const SettingValue first = starter_automation().to_dict();
    const Workflow read = Workflow::from_dict(first);
    EXPECT_EQ(read, starter_automation());
    // Writing what was read gives identical text, so the round trip is stable.
    EXPECT_EQ(read.to_dict().dump(), first.dump());
    // Keys come out in a fixed order with no spaces, and schema_version 1 is added on writing.
    EXPECT_EQ(first.dump(),
              R"({"schema_version":1,"name":"Clean French Orders","actions":[)"
              R"({"type":"remove_empty_rows","params":{}},)"
              R"({"type":"remove_duplicates","params":{"columns":["OrderID"]}},)"
              R"({"type":"filter","params":{"column":"Country","condition":"equals","value":"France"}},)"
              R"({"type":"calculate_column","params":{"name":"Total","formula":"Quantity * UnitPrice"}},)"
              R"({"type":"sort","params":{"column":"OrderDate","ascending":true}}],"kind":"steps","config":{}})");
}

TEST(StoredForm, NameIsTrimmedOnReadingAndWrittenAsHeld) {
    Workflow padded = starter_automation();
    padded.name = "  Weekly  ";
    // The name is written unchanged; only reading trims it.
    EXPECT_EQ(padded.to_dict()["name"], "  Weekly  ");
    EXPECT_EQ(Workflow::from_dict(padded.to_dict()).name, "Weekly");
}

TEST(StoredForm, WrittenStepsDoNotFollowLaterEdits) {
    Workflow workflow = starter_automation();
    const SettingValue stored = workflow.to_dict();
    workflow.actions[1].params["columns"].push_back("Country");
    // The stored value does not follow the workflow, so later edits to its params leave it
    // unchanged.
    EXPECT_EQ(stored["actions"][1]["params"]["columns"].size(), 1u);
}

TEST(StoredForm, ActionFromDictKeepsParameterOrder) {
    const Action action = Action::from_dict(SettingValue::parse(
        R"({"type": "replace_values", "params": {"replace": "b", "find": "a", "column": "C", "mode": "contains"}})"));
    // Parameters keep their stored order on the way back out rather than being sorted.
    EXPECT_EQ(action.to_dict().dump(),
              R"({"type":"replace_values","params":{"replace":"b","find":"a","column":"C","mode":"contains"}})");
    // Non-mapping params here give the settings message, unlike validate_action, where they count
    // as an unsupported action.
    EXPECT_EQ(failure_of([] { (void)Action::from_dict(SettingValue::parse(R"({"type": "sort", "params": 3})")); }),
              kSettings);
}

TEST(ParseStoredSettings, NestingIsLimitedWhileParsing) {
    const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    // Exactly MAX_SETTING_DEPTH levels pass and one more fails.
    EXPECT_TRUE(parse_stored_settings(nested(MAX_SETTING_DEPTH)).has_value());
    EXPECT_FALSE(parse_stored_settings(nested(MAX_SETTING_DEPTH + 1)).has_value());
    // Brackets inside texts are no nesting.
    EXPECT_TRUE(parse_stored_settings("[\"" + std::string(1000, '[') + "\"]").has_value());
    // Deep enough to overflow the stack of a recursive copy, as a hostile file might be.
    EXPECT_FALSE(parse_stored_settings(R"({"params": )" + nested(1'000'000) + "}").has_value());
    // Truncated input yields no value either.
    EXPECT_FALSE(parse_stored_settings("[{").has_value());
}

}  // namespace
}  // namespace loomtide
