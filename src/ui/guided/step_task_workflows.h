#pragma once

#include <cstddef>

#include "core/models.h"

namespace loomtide::ui {

class TemplateDialog;

/// The automations of steps that the cleaning, monthly report and latest records tasks build from
/// their dialogs; `column_count` is that of the current table.
Workflow clean_workflow(const TemplateDialog& dialog);
Workflow monthly_workflow(const TemplateDialog& dialog, std::size_t column_count);
Workflow latest_workflow(const TemplateDialog& dialog);

}  // namespace loomtide::ui
