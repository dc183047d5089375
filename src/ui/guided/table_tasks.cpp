/*
 * Runs four guided tasks straight from the choices in an accepted TemplateDialog: sales totals,
 * export comparison, information look-up and file combination. Each method reads the dialog's
 * fields by key and calls the task's operation. It then hands the result and its summary lines to
 * the window's workbench, and returns a guided workflow recording the settings so the setup can be
 * remembered. Tasks that read their own files pass one of them to take_file only after the
 * operation has returned, so an exception from reading or from the operation leaves the current
 * file as it was.
 */
#include "ui/guided/table_tasks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "core/format.h"
#include "file_io/reading.h"
#include "templates/combine_files.h"
#include "templates/compare_exports.h"
#include "templates/lookup_merge.h"
#include "templates/sales_report_file.h"
#include "templates/sales_summary.h"
#include "ui/guided/template_dialog.h"
#include "ui/paths.h"
#include "ui/task_templates.h"
#include "ui/widgets/file_picker.h"
#include "ui/window_frame.h"
#include "ui/workbench.h"

namespace loomtide::ui {

namespace {

// Row count of a table with thousands grouped, for the "Output contains … rows" summary lines.
std::string rows_of(const Table& table) {
    return group_thousands(static_cast<std::int64_t>(table.row_count()));
}

// The first path held by the picker under `key`; front() needs a non-empty list, which
// accept_if_complete ensures for the keys these tasks read before the dialog can be accepted.
std::filesystem::path first_path(const TemplateDialog& dialog, const std::string& key) {
    return to_path(dialog.field<FilePicker>(key)->paths.front());
}

}  // namespace

TableTasks::TableTasks(WindowFrame& window) : window_(window) {}

// A task that reads files of its own makes one of them the current file only once its work has
// succeeded, so a failure leaves the workspace as it was.
Workflow TableTasks::run_sales(const TemplateDialog& dialog, const Table& table) {
    // A combo left on "None" gives an empty name; that empty name is passed to sales_summary and
    // recorded in the workflow as it is.
    const auto column_of = [&](const std::string& key) {
        const QComboBox& box = *dialog.field<QComboBox>(key);
        return column_chosen(box) ? box.currentText().toStdString() : std::string();
    };
    const std::string quantity = column_of("quantity");
    const std::string price = column_of("price");
    const std::string discount = column_of("discount");
    const std::string group = column_of("group");
    const Table result = sales_summary(table, quantity, price, discount, group);
    window_.workbench().publish_result(result,
                                       {"Calculated sales totals", "Output contains " + rows_of(result) + " rows"},
                                       sales_report_chart(result, group));
    return guided_workflow("Sales report", "sales",
                           {{"quantity", quantity}, {"price", price}, {"discount", discount}, {"group", group}});
}

Workflow TableTasks::run_compare(const TemplateDialog& dialog) {
    // The newer file's path is kept so that, once the comparison has succeeded, it can become the
    // current file.
    const std::filesystem::path newer_path = first_path(dialog, "second");
    const Table older = read_table(first_path(dialog, "first"));
    const Table newer = read_table(newer_path);
    // The typed identifier, possibly empty, goes to choose_identifier with both tables; the name
    // it returns is the one compared on and the one the workflow records.
    const std::string key = choose_identifier(older, newer, dialog.field<QLineEdit>("key")->text().toStdString());
    std::vector<std::string> include;
    // Each ticked change kind is listed by its field key, which is also the name given to
    // compare_exports; unticking "removed" gives {"added", "changed"}.
    for (const char* change : {"added", "removed", "changed"}) {
        if (dialog.field<QCheckBox>(change)->isChecked()) {
            include.emplace_back(change);
        }
    }
    const CompareResult result = compare_exports(older, newer, key, include);
    window_.workbench().take_file(newer_path, newer);
    // The three counts cover every kind of change, also those left out of the table.
    window_.workbench().publish_result(
        result.dataframe, {std::to_string(result.added) + " added", std::to_string(result.removed) + " removed",
                           std::to_string(result.changed) + " changed"});
    return guided_workflow("Compare exports", "compare", {{"key", key}, {"include", include}});
}

Workflow TableTasks::run_merge(const TemplateDialog& dialog) {
    const std::filesystem::path main_path = first_path(dialog, "first");
    const Table main = read_table(main_path);
    const Table information = read_table(first_path(dialog, "second"));
    const std::string key = choose_identifier(main, information, dialog.field<QLineEdit>("key")->text().toStdString());
    const std::vector<std::string> columns =
        requested_information_columns(main, information, dialog.field<QLineEdit>("columns")->text().toStdString());
    const Table result = lookup_merge(main, information, key, columns);
    // Made current only after lookup_merge has returned.
    window_.workbench().take_file(main_path, main);
    window_.workbench().publish_result(
        result, {"Added " + std::to_string(result.column_count() - main.column_count()) + " information columns"});
    return guided_workflow("Add information", "merge", {{"key", key}, {"columns", columns}});
}

Workflow TableTasks::run_combine(const TemplateDialog& dialog) {
    std::vector<std::filesystem::path> paths;
    // Paths are taken in the order the picker holds them.
    for (const QString& path : dialog.field<FilePicker>("files")->paths) {
        paths.push_back(to_path(path));
    }
    const bool source = dialog.field<QCheckBox>("source")->isChecked();
    const bool dedup = dialog.field<QCheckBox>("dedup")->isChecked();
    // combine_files reads the files itself; the first one is read again below only so it can
    // become current once combining has succeeded.
    const Table result = combine_files(paths, source, dedup);
    // front() relies on accept_if_complete refusing a combination of fewer than two files.
    const Table first = read_table(paths.front());
    window_.workbench().take_file(paths.front(), first);
    window_.workbench().publish_result(result, {"Combined " + std::to_string(paths.size()) + " files",
                                                "Output contains " + rows_of(result) + " rows"});
    return guided_workflow("Combine files", "combine", {{"source", source}, {"dedup", dedup}});
}

}  // namespace loomtide::ui
