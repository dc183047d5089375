#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/models.h"

namespace loomtide::testing {

/// A step written briefly in a test: step("sort", R"({"column": "Amount"})").
inline Action step(const char* type, const char* params) {
    return Action{type, SettingValue::parse(params)};
}

/// An automation of kind "steps" named `name` with the given steps.
inline Workflow steps(std::vector<Action> actions, std::string name = "Test") {
    return Workflow{std::move(name), std::move(actions)};
}

}  // namespace loomtide::testing
