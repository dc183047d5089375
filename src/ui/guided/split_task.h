#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/models.h"
#include "core/table.h"

namespace loomtide::ui {

class TemplateDialog;
class WindowFrame;

/// The split task: the groups shown stacked as the result, then saved as one workbook per group
/// in a folder or as the sheets of one workbook.
class SplitTask {
public:
    explicit SplitTask(WindowFrame& window);

    /// Splits `table` as the dialog says, publishes the stacked groups and saves them; returns
    /// the automation that remembers it.
    Workflow run(const TemplateDialog& dialog, const Table& table);

private:
    /// Saves the groups, as one workbook each in a folder (`per_file`) or as the sheets of one
    /// workbook.
    void save_groups(const std::vector<std::pair<std::string, Table>>& groups, bool per_file);

    WindowFrame& window_;
};

}  // namespace loomtide::ui
