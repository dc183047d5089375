/*
 * Runs the split task. It reads the column and the per-file choice from the dialog, splits the
 * table into groups, publishes them stacked as the result, then saves them. save_groups either
 * writes one workbook per group into a chosen folder, asking once before replacing existing files,
 * or writes every group as a sheet of one workbook. A cancelled choice or a declined replacement
 * throws a WorkflowError, which ends the task after the result is already on screen.
 */
#include "ui/guided/split_task.h"

#include <QComboBox>
#include <QRadioButton>

#include "core/errors.h"
#include "file_io/export.h"
#include "file_io/file_extension.h"
#include "file_io/split_files.h"
#include "templates/split_data.h"
#include "ui/dialog_service.h"
#include "ui/guided/template_dialog.h"
#include "ui/paths.h"
#include "ui/session.h"
#include "ui/task_templates.h"
#include "ui/window_frame.h"
#include "ui/workbench.h"

namespace loomtide::ui {

SplitTask::SplitTask(WindowFrame& window) : window_(window) {}

Workflow SplitTask::run(const TemplateDialog& dialog, const Table& table) {
    const std::string column = dialog.field<QComboBox>("column")->currentText().toStdString();
    const bool per_file = dialog.field<QRadioButton>("files")->isChecked();
    // split_data gets the chosen column's header text as the dialog shows it.
    const std::vector<std::pair<std::string, Table>> groups = split_data(table, column);
    // A table without rows has no group to stack, which ends the task as an unexpected failure
    // before any folder or file name is asked for.
    const Table stacked = stack_split_groups(groups);
    // The result is shown before the save asks where to put it.
    window_.workbench().publish_result(stacked, {"Created " + std::to_string(groups.size()) + " groups"});
    // Saving follows publishing, so a cancelled save still leaves the stacked groups showing while
    // the task reports a failure.
    save_groups(groups, per_file);
    // The remembered settings are the column and the per-file flag, the same keys
    // apply_remembered_settings reads back for a split.
    return guided_workflow("Split file", "split", {{"column", column}, {"files", per_file}});
}

void SplitTask::save_groups(const std::vector<std::pair<std::string, Table>>& groups, bool per_file) {
    DialogService& dialogs = window_.dialogs();
    Workbench& workbench = window_.workbench();
    Session& session = window_.session();
    // The session's current file path is passed to the planner and to both writers along with each
    // target.
    const std::optional<std::filesystem::path>& source = session.file_path;
    // Set by whichever writer runs and reported once at the end.
    std::int64_t protected_cells = 0;
    if (per_file) {
        const QString folder =
            dialogs.existing_directory(window_.dialog_parent(), QStringLiteral("Choose output folder"), QString());
        if (folder.isEmpty()) {
            throw WorkflowError("Choose a folder for the split files.");
        }
        // Every target is checked, and the replacement asked, before the first file is written.
        const SplitFiles files = plan_split_files(groups, to_path(folder), source);
        // replace stays false when no planned file exists, and becomes true only after a Yes.
        bool replace = false;
        if (!files.existing.empty()) {
            const auto answer = dialogs.question(window_.dialog_parent(), QStringLiteral("Replace existing files?"),
                                                 QStringLiteral("%1 split file(s) already exist in this folder. "
                                                                "Replace them?")
                                                     .arg(files.existing.size()));
            // Any answer but Yes ends the task before a single file is written.
            if (answer != QMessageBox::Yes) {
                throw WorkflowError("No files were replaced.");
            }
            replace = true;
        }
        protected_cells = write_split_files(groups, files, source, replace);
        // The session records the folder from the plan as its saved output.
        session.set_saved_output(files.folder);
    } else {
        const QString chosen =
            dialogs.save_file_name(window_.dialog_parent(), QStringLiteral("Save split workbook"),
                                   QStringLiteral("Split_Loomtide.xlsx"), QStringLiteral("Excel (*.xlsx)"));
        if (chosen.isEmpty()) {
            throw WorkflowError("Choose a filename for the split workbook.");
        }
        // The overwrite check runs on the name after the default extension is applied, which is
        // the name the workbook is written to.
        const std::filesystem::path target = with_default_extension(to_path(chosen), ".xlsx");
        const Overwrite overwrite = workbench.confirm_overwrite(target);
        if (overwrite == Overwrite::declined) {
            throw WorkflowError("The existing file was not replaced.");
        }
        // Only the replace answer lets the writer replace a file; any other answer that is not
        // declined passes false.
        protected_cells = save_workbook_sheets(groups, target, source, overwrite == Overwrite::replace);
        session.set_saved_output(target);
    }
    // Called after either branch with the count that the writer returned.
    workbench.notify_protected_cells(protected_cells);
}

}  // namespace loomtide::ui
