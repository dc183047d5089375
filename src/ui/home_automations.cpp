#include <algorithm>
#include <string>
#include <unordered_set>
#include <utility>

#include <QListWidget>

#include "core/errors.h"
#include "core/text.h"
#include "storage/workflow_store.h"
#include "ui/column_matching.h"
#include "ui/home_page.h"
#include "ui/main_window.h"
#include "ui/paths.h"
#include "ui/session.h"
#include "ui/workspace_page.h"

namespace loomtide::ui {

namespace {

constexpr const char* SAVE_FAILED_TITLE = "Unable to save automation";

/// A name typed into a dialog without white space at both ends, or nothing when only white
/// space (or nothing) was typed.
std::optional<std::string> trimmed_name(const QString& typed) {
    const std::string text = typed.toStdString();
    const std::string_view trimmed = trim_whitespace(text);
    if (trimmed.empty()) {
        return std::nullopt;
    }
    return std::string(trimmed);
}

}  // namespace

void HomePage::_load_workflows() {
    std::vector<Workflow> loaded;
    try {
        loaded = session_.store.load();
    } catch (const LoomtideError& failure) {
        // The program goes on with an empty list; the store has kept a copy of the damaged file.
        window_.error(QStringLiteral("Unable to load automations"), QString::fromStdString(failure.what()));
    }
    session_.set_workflows(std::move(loaded));
}

void HomePage::refresh_automations() {
    session_.announce_workflows();
}

void HomePage::_write_workflows(std::vector<Workflow> workflows) {
    // The change stays in memory even when the write fails; the rows keep showing the list as it
    // was last written until a write succeeds.
    session_.replace_workflows_quietly(std::move(workflows));
    session_.store.save_all(session_.workflows());
    refresh_automations();
}

void HomePage::_upsert(const Workflow& workflow) {
    std::vector<Workflow> workflows = session_.workflows();
    const std::string folded = case_fold(workflow.name);
    const auto same_name = std::find_if(workflows.begin(), workflows.end(),
                                        [&](const Workflow& saved) { return case_fold(saved.name) == folded; });
    if (same_name != workflows.end()) {
        *same_name = workflow;
    } else {
        workflows.push_back(workflow);
    }
    _write_workflows(std::move(workflows));
}

std::string HomePage::_unique_name(const std::string& base) const {
    std::unordered_set<std::string> taken;
    for (const Workflow& workflow : session_.workflows()) {
        taken.insert(case_fold(workflow.name));
    }
    std::string candidate = base;
    // At most MAX_WORKFLOWS names are taken, so a free number is found within that many tries.
    for (std::size_t number = 2; taken.contains(case_fold(candidate)); ++number) {
        candidate = base + " " + std::to_string(number);
    }
    return candidate;
}

std::optional<std::size_t> HomePage::_selected_row() const {
    const QList<QListWidgetItem*> selected = automation_list->selectedItems();
    if (selected.isEmpty()) {
        return std::nullopt;
    }
    const int row = automation_list->row(selected.first());
    if (row < 0 || static_cast<std::size_t>(row) >= session_.workflows().size()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(row);
}

void HomePage::save_pending_automation() {
    window_.guarded("save_automation_unexpected", QString::fromUtf8(SAVE_FAILED_TITLE), [this] {
        if (!session_.pending_workflow) {
            return;
        }
        const Workflow& pending = *session_.pending_workflow;
        const std::optional<QString> typed =
            window_.dialogs().text_input(&window_, QStringLiteral("Save automation"), QStringLiteral("Automation name"),
                                         QString::fromStdString(pending.name));
        if (!typed) {
            return;
        }
        const std::optional<std::string> name = trimmed_name(*typed);
        if (!name) {
            return;
        }
        Workflow remembered = pending;
        remembered.name = *name;
        _upsert(remembered);
        window_.show_status(QStringLiteral("Automation \u201c%1\u201d saved for next time.").arg(*typed), 6000);
    });
}

void HomePage::run_selected() {
    window_.guarded("run_automation_unexpected", QStringLiteral("This automation can't run"), [this] {
        const std::optional<std::size_t> row = _selected_row();
        if (!row) {
            window_.error(QStringLiteral("Choose an automation"), QStringLiteral("Select an automation to run."));
            return;
        }
        // A copy: the list may change while the run asks its questions.
        const Workflow workflow = session_.workflows()[*row];
        if (workflow.kind != "steps") {
            run_special(workflow);
            return;
        }
        WorkspacePage& workspace = window_.workspace();
        const std::optional<QString> chosen = workspace.choose_file(QStringLiteral("Choose this week's file"));
        if (!chosen) {
            return;
        }
        const std::filesystem::path path = to_path(*chosen);
        const SheetChoice sheet = workspace._choose_sheet(path);
        if (sheet.cancelled) {
            return;
        }
        workspace._set_file(path, sheet.sheet);
        run_matching_columns(
            window_, QStringLiteral("This automation can't run"), workflow,
            {.run = [&workspace](const Workflow& run, std::size_t mapped) { workspace._run_steps(run, mapped); },
             .update = [this](const Workflow& matched) { _keep_matched(matched); }});
    });
}

void HomePage::_keep_matched(const Workflow& matched) {
    // The run has already shown its result; a failed write is reported on its own.
    try {
        _upsert(matched);
    } catch (const LoomtideError& failure) {
        window_.error(QString::fromUtf8(SAVE_FAILED_TITLE), QString::fromStdString(failure.what()));
        return;
    }
    window_.show_status(QStringLiteral("Automation \u201c%1\u201d now reads the matched columns.")
                            .arg(QString::fromStdString(matched.name)),
                        6000);
}

void HomePage::rename_selected() {
    window_.guarded("rename_automation_unexpected", QString::fromUtf8(SAVE_FAILED_TITLE), [this] {
        const std::optional<std::size_t> row = _selected_row();
        if (!row) {
            return;
        }
        const std::optional<QString> typed =
            window_.dialogs().text_input(&window_, QStringLiteral("Rename automation"), QStringLiteral("New name"),
                                         QString::fromStdString(session_.workflows()[*row].name));
        const std::optional<std::string> name = typed ? trimmed_name(*typed) : std::nullopt;
        if (!name) {
            return;
        }
        // Two automations may share a name: remembering under it later replaces the first one.
        std::vector<Workflow> workflows = session_.workflows();
        workflows[*row].name = *name;
        _write_workflows(std::move(workflows));
    });
}

void HomePage::duplicate_selected() {
    window_.guarded("copy_automation_unexpected", QString::fromUtf8(SAVE_FAILED_TITLE), [this] {
        const std::optional<std::size_t> row = _selected_row();
        if (!row) {
            return;
        }
        const Workflow& source = session_.workflows()[*row];
        // The copy passes through the stored form, so an automation that fails its definition
        // check raises here and nothing is appended.
        Workflow copy = duplicate_workflow(source, _unique_name(source.name + " copy"));
        std::vector<Workflow> workflows = session_.workflows();
        workflows.push_back(std::move(copy));
        _write_workflows(std::move(workflows));
    });
}

void HomePage::delete_selected() {
    window_.guarded("delete_automation_unexpected", QString::fromUtf8(SAVE_FAILED_TITLE), [this] {
        const std::optional<std::size_t> row = _selected_row();
        if (!row) {
            return;
        }
        const QString name = QString::fromStdString(session_.workflows()[*row].name);
        const auto answer = window_.dialogs().question(&window_, QStringLiteral("Delete automation"),
                                                       QStringLiteral("Delete \u201c%1\u201d?").arg(name));
        if (answer != QMessageBox::Yes) {
            return;
        }
        std::vector<Workflow> workflows = session_.workflows();
        workflows.erase(workflows.begin() + static_cast<std::ptrdiff_t>(*row));
        try {
            _write_workflows(std::move(workflows));
        } catch (...) {
            // The row is gone from memory: redraw so that every row still stands for the
            // automation at its position.
            refresh_automations();
            throw;
        }
    });
}

}  // namespace loomtide::ui
