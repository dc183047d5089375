#pragma once

#include <map>
#include <optional>
#include <string>

#include <QDialog>
#include <QStringList>

#include "core/models.h"

class QComboBox;
class QFormLayout;
class QPushButton;

namespace loomtide::ui {

class DialogService;
struct FieldSpec;

/// The step dialog: one step of a custom automation, added or edited in plain words. The kind
/// list picks one of the twelve step kinds and the form below shows that kind's settings, with
/// the loaded file's columns offered in drop-downs and checkable lists. Accepted means the user
/// saved the step; `action` then gives it.
class ActionDialog : public QDialog {
    Q_OBJECT

public:
    /// `columns` are the current table's column names in table order; `existing` is the step
    /// being edited, or nothing for a new step.
    ActionDialog(QStringList columns, std::optional<Action> existing, DialogService& dialogs,
                 QWidget* parent = nullptr);

    QComboBox* kind_combo = nullptr;
    /// The input widgets of the current form by setting key, rebuilt whenever the kind changes.
    std::map<std::string, QWidget*> fields;
    QPushButton* save_button = nullptr;

    /// Shows the form of `type` with its defaults (the first kind when the type is unknown).
    void select_kind(const std::string& type);
    /// The step of the current form.
    Action action() const;

public slots:
    /// "Save step": the one check (a calculated column needs a name and a formula), then accepts.
    void save_step();

private:
    void build_form();
    void add_row(const FieldSpec& field);
    void fill_from(const Action& action);

    QStringList columns_;
    std::optional<Action> existing_;
    DialogService& dialogs_;
    QFormLayout* form_ = nullptr;
};

}  // namespace loomtide::ui
