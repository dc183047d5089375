#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include <QObject>

#include "core/models.h"
#include "core/table.h"
#include "file_io/xlsx_chart.h"
#include "storage/workflow_store.h"

namespace loomtide::ui {

/// The window's working state, one object for every page. State that only its owner page uses is
/// a plain member; state that other pages follow changes through a setter that emits a signal, so a
/// page never has to know which other pages show it.
class Session : public QObject {
    Q_OBJECT

public:
    explicit Session(WorkflowStore store, QObject* parent = nullptr);

    /// Where automations are loaded from and saved to; set once, at construction.
    WorkflowStore store;
    /// The current source spreadsheet and the table read from it.
    std::optional<std::filesystem::path> file_path;
    std::optional<Table> dataframe;
    /// The automation that produced the shown result; "Remember this setup…" stores it.
    std::optional<Workflow> pending_workflow;
    /// The steps being edited in the advanced editor.
    std::vector<Action> actions;

    /// The saved automations in display order.
    const std::vector<Workflow>& workflows() const noexcept { return workflows_; }
    /// Replaces the list in memory (writing it is the caller's business) and tells every page.
    void set_workflows(std::vector<Workflow> workflows);

    /// The latest result, or absent.
    const std::optional<Table>& result() const noexcept { return result_; }
    /// The chart that belongs to the latest result (a grouped sales report's), or absent.
    const std::optional<SheetChart>& result_chart() const noexcept { return result_chart_; }
    /// Takes `table` as the result with its `chart`, if it has one, so that a result never keeps the
    /// chart of the one before; the page that shows it draws it, the others follow the signal.
    void set_result(Table table, std::optional<SheetChart> chart = std::nullopt);
    /// Forgets the result with its chart, the pending automation and the saved output.
    void clear_result();

    /// The file or folder where the current result was last saved, or absent.
    const std::optional<std::filesystem::path>& saved_output() const noexcept { return saved_output_; }
    void set_saved_output(std::optional<std::filesystem::path> output);

    /// The advanced editor holds changes that are not saved.
    bool dirty() const noexcept { return dirty_; }
    void set_dirty(bool dirty);

    /// Forgets every loaded table, result, path and list; the store stays.
    void clear_all();

signals:
    void workflows_changed();
    void result_changed();
    /// The result, the pending automation and the saved output were forgotten.
    void result_cleared();
    void saved_output_changed();
    void dirty_changed(bool dirty);

private:
    std::vector<Workflow> workflows_;
    std::optional<Table> result_;
    std::optional<SheetChart> result_chart_;
    std::optional<std::filesystem::path> saved_output_;
    bool dirty_ = false;
};

}  // namespace loomtide::ui
