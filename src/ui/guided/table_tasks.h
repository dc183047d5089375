#pragma once

#include "core/models.h"
#include "core/table.h"

namespace loomtide::ui {

class TemplateDialog;
class WindowFrame;

/// The guided tasks that call their operation directly and publish its result themselves: sales,
/// compare, add information and combine. Each returns the automation that remembers it.
class TableTasks {
public:
    explicit TableTasks(WindowFrame& window);

    /// Totals of the current table.
    Workflow run_sales(const TemplateDialog& dialog, const Table& table);
    Workflow run_compare(const TemplateDialog& dialog);
    Workflow run_merge(const TemplateDialog& dialog);
    Workflow run_combine(const TemplateDialog& dialog);

private:
    WindowFrame& window_;
};

}  // namespace loomtide::ui
