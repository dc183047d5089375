#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/models.h"

namespace loomtide::ui {

/// One guided task: its key, and the title and description that its card and its set-up dialog show.
struct TaskTemplate {
    const char* kind;
    const char* title;
    const char* description;
};

/// The eight guided tasks in display order; the home page lays its cards out in this order.
inline constexpr std::array<TaskTemplate, 8> TEMPLATES{{
    {"clean", "Clean my data", "Tidy empty rows, duplicates and messy text"},
    {"compare", "Compare two exports", "See what was added, removed or changed"},
    {"merge", "Add information", "Bring useful columns in from another file"},
    {"monthly", "Prepare a monthly report", "Clean, filter and organize your report"},
    {"split", "Split a file", "Create a separate file or sheet for each group"},
    {"latest", "Keep the latest records", "Keep one up-to-date row per person or item"},
    {"sales", "Create a sales report", "Calculate totals and a simple summary"},
    {"combine", "Combine several files", "Bring matching monthly files together"},
}};

/// The task of a key, or nothing for a key that names no task.
constexpr std::optional<TaskTemplate> find_template(std::string_view kind) {
    for (const TaskTemplate& task : TEMPLATES) {
        if (kind == task.kind) {
            return task;
        }
    }
    return std::nullopt;
}

/// A remembered guided task: its settings, no steps.
inline Workflow guided_workflow(std::string name, std::string kind, SettingValue config) {
    Workflow workflow;
    workflow.name = std::move(name);
    workflow.kind = std::move(kind);
    workflow.config = std::move(config);
    return workflow;
}

}  // namespace loomtide::ui
