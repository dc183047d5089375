/*
 * Builds the modal dialog that creates or edits one step. A combo lists every step kind; choosing
 * one rebuilds a form from that kind's field specs, and each input widget is stored in `fields`
 * under its setting key. When editing, the stored step's settings are copied into those widgets.
 * On accept, required text fields are checked, and `action()` reads the widgets back into a fresh
 * settings object for the kind now selected.
 */
#include "ui/dialogs/action_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/common.h"
#include "ui/dialog_service.h"
#include "ui/dialogs/condition_table.h"
#include "ui/dialogs/step_forms.h"
#include "ui/trimmed.h"
#include "ui/widgets/checked_list.h"

namespace loomtide::ui {

namespace {

/// The column names a stored step ticks: its "columns" list, or the single "column" of the
/// one-column form of "Clean text".
QStringList ticked_columns(const SettingValue& params) {
    // Example: {"columns": ["A", "B"]} ticks A and B, while {"column": "A"} ticks only A; a step
    // with neither ticks nothing.
    QStringList names;
    const SettingValue& listed = setting(params, "columns");
    if (listed.is_array()) {
        for (const SettingValue& name : listed) {
            names << QString::fromStdString(setting_as_text(name));
        }
    } else if (setting(params, "column").is_string()) {
        names << QString::fromStdString(setting(params, "column").get<std::string>());
    }
    return names;
}

// Picks the option whose stored value equals the step's setting. A missing key selects the first
// option; a value matching no option selects the field's `fallback`.
int option_index(const FieldSpec& field, const SettingValue& params) {
    if (!params.contains(field.key)) {
        return 0;
    }
    const SettingValue& stored = setting(params, field.key);
    for (std::size_t i = 0; i < field.options.size(); ++i) {
        if (field.options[i].value == stored) {
            return static_cast<int>(i);
        }
    }
    return field.fallback;
}

}  // namespace

ActionDialog::ActionDialog(QStringList columns, std::optional<Action> existing, DialogService& dialogs, QWidget* parent)
    : QDialog(parent), columns_(std::move(columns)), existing_(std::move(existing)), dialogs_(dialogs) {
    setWindowTitle(existing_ ? QStringLiteral("Edit step") : QStringLiteral("Add something"));
    setMinimumSize(620, 520);
    resize(660, 600);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(26, 24, 26, 22);
    layout->setSpacing(12);
    auto* eyebrow = new QLabel(QStringLiteral("ADD A STEP"), this);
    eyebrow->setObjectName(QStringLiteral("eyebrow"));
    layout->addWidget(eyebrow);
    auto* title = new QLabel(QStringLiteral("What should happen to your file?"), this);
    title->setObjectName(QStringLiteral("dialogTitle"));
    layout->addWidget(title);

    kind_combo = new QComboBox(this);
    for (const StepLabel& kind : ACTION_LABELS) {
        kind_combo->addItem(kind.label, QString::fromStdString(kind.type));
    }
    layout->addWidget(kind_combo);

    auto* form_area = new QWidget(this);
    form_ = new QFormLayout(form_area);
    form_->setContentsMargins(0, 0, 0, 0);
    form_->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(form_area, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    save_button = buttons->button(QDialogButtonBox::Ok);
    save_button->setText(QStringLiteral("Save step"));
    connect(buttons, &QDialogButtonBox::accepted, this, &ActionDialog::save_step);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // The stored kind is selected before the form is built, so the rows match the step; a kind the
    // combo lacks falls back to its first entry.
    if (existing_) {
        const int kind = kind_combo->findData(QString::fromStdString(existing_->type));
        kind_combo->setCurrentIndex(kind < 0 ? 0 : kind);
    }
    build_form();
    if (existing_) {
        fill_from(*existing_);
    }
    // Connected only now, so that opening builds the form once.
    connect(kind_combo, &QComboBox::currentIndexChanged, this, &ActionDialog::build_form);
}

// Called after the constructor has connected the combo, so a change of kind rebuilds the form;
// selecting the kind already shown changes no index and rebuilds nothing.
void ActionDialog::select_kind(const std::string& type) {
    const int kind = kind_combo->findData(QString::fromStdString(type));
    kind_combo->setCurrentIndex(kind < 0 ? 0 : kind);
}

// A conditions field adds two rows (table and button), so rows are removed until none remain
// rather than one per field.
void ActionDialog::build_form() {
    // Values entered for the previous kind are lost with its rows.
    while (form_->rowCount() > 0) {
        form_->removeRow(0);
    }
    // The removed rows' widgets are gone, so their pointers must leave `fields` before the new
    // rows are added.
    fields.clear();
    for (const FieldSpec& field : step_form(kind_combo->currentData().toString().toStdString()).fields) {
        add_row(field);
    }
}

void ActionDialog::add_row(const FieldSpec& field) {
    switch (field.kind) {
        case FieldKind::column: {
            // Filled with the table's columns, so the first column is preselected; with no columns
            // the step stores an empty name.
            auto* combo = new QComboBox(this);
            combo->addItems(columns_);
            form_->addRow(field.label, combo);
            fields[field.key] = combo;
            break;
        }
        case FieldKind::checked_columns: {
            QListWidget* list = checked_list(
                columns_, field.all_ticked ? std::nullopt : std::optional<QStringList>(QStringList()), this);
            form_->addRow(field.label, list);
            fields[field.key] = list;
            break;
        }
        case FieldKind::choice: {
            auto* combo = new QComboBox(this);
            for (const ChoiceOption& option : field.options) {
                combo->addItem(option.label);
            }
            form_->addRow(field.label, combo);
            fields[field.key] = combo;
            break;
        }
        case FieldKind::text: {
            auto* line = new QLineEdit(this);
            line->setPlaceholderText(field.placeholder);
            form_->addRow(field.label, line);
            fields[field.key] = line;
            break;
        }
        // A note gets no entry in `fields`, so filling and reading the form skip it.
        case FieldKind::note: {
            auto* words = new QLabel(field.label, this);
            words->setWordWrap(true);
            form_->addRow(words);
            break;
        }
        case FieldKind::conditions: {
            auto* table = new ConditionTable(columns_, this);
            form_->addRow(table);
            auto* add = new QPushButton(QStringLiteral("+ Add condition"), this);
            connect(add, &QPushButton::clicked, table, &ConditionTable::add_condition);
            form_->addRow(add);
            fields[field.key] = table;
            break;
        }
    }
}

void ActionDialog::fill_from(const Action& stored) {
    // A step whose settings are not an object is read as having none, so every field keeps its
    // starting value.
    const SettingValue params = stored.params.is_object() ? stored.params : SettingValue::object();
    for (const FieldSpec& field : step_form(stored.type).fields) {
        switch (field.kind) {
            case FieldKind::column: {
                auto* combo = static_cast<QComboBox*>(fields.at(field.key));
                const int found = combo->findText(QString::fromStdString(setting_text(params, field.key)),
                                                  Qt::MatchExactly | Qt::MatchCaseSensitive);
                // A stored column the table lacks leaves the combo on its first column.
                if (found >= 0) {
                    combo->setCurrentIndex(found);
                }
                break;
            }
            case FieldKind::checked_columns: {
                // Names the table lacks are dropped: only the table's own columns are listed.
                auto* list = static_cast<QListWidget*>(fields.at(field.key));
                const QStringList ticked = ticked_columns(params);
                for (int row = 0; row < list->count(); ++row) {
                    list->item(row)->setCheckState(ticked.contains(list->item(row)->text()) ? Qt::Checked
                                                                                            : Qt::Unchecked);
                }
                break;
            }
            case FieldKind::choice:
                static_cast<QComboBox*>(fields.at(field.key))->setCurrentIndex(option_index(field, params));
                break;
            case FieldKind::text:
                static_cast<QLineEdit*>(fields.at(field.key))
                    ->setText(QString::fromStdString(setting_text(params, field.key)));
                break;
            case FieldKind::note:
                break;
            case FieldKind::conditions: {
                // A step in the single-condition form holds its one condition in its own settings.
                const SettingValue& listed = setting(params, "conditions");
                static_cast<ConditionTable*>(fields.at(field.key))
                    ->set_conditions(listed.is_array() ? listed : SettingValue::array({params}));
                break;
            }
        }
    }
}

Action ActionDialog::action() const {
    const std::string type = kind_combo->currentData().toString().toStdString();
    // The settings are rebuilt from the current form alone, so any stored setting without a field
    // in this kind's form is not carried into the edited step.
    Action built{type, SettingValue::object()};
    for (const FieldSpec& field : step_form(type).fields) {
        switch (field.kind) {
            case FieldKind::column:
                built.params[field.key] = static_cast<QComboBox*>(fields.at(field.key))->currentText().toStdString();
                break;
            case FieldKind::checked_columns: {
                SettingValue names = SettingValue::array();
                for (const QString& name : checked_values(*static_cast<QListWidget*>(fields.at(field.key)))) {
                    names.push_back(name.toStdString());
                }
                built.params[field.key] = std::move(names);
                break;
            }
            case FieldKind::choice: {
                const int index = static_cast<QComboBox*>(fields.at(field.key))->currentIndex();
                // A combo with no current item (index -1) stores the first option's value.
                built.params[field.key] = field.options.at(static_cast<std::size_t>(index < 0 ? 0 : index)).value;
                break;
            }
            case FieldKind::text: {
                const QString text = static_cast<QLineEdit*>(fields.at(field.key))->text();
                // Fields marked `trimmed` drop leading and trailing spaces, so " x " is stored as
                // "x"; other text fields keep spaces as typed.
                built.params[field.key] = (field.trimmed ? trimmed(text) : text).toStdString();
                break;
            }
            case FieldKind::note:
                break;
            case FieldKind::conditions:
                built.params[field.key] = static_cast<ConditionTable*>(fields.at(field.key))->conditions();
                break;
        }
    }
    return built;
}

void ActionDialog::save_step() {
    const StepForm& form = step_form(kind_combo->currentData().toString().toStdString());
    for (const FieldSpec& field : form.fields) {
        // A required field is read as a line of text and trimmed first, so a value of only spaces
        // counts as empty and keeps the dialog open with the form's message.
        if (field.required && trimmed(static_cast<QLineEdit*>(fields.at(field.key))->text()).isEmpty()) {
            dialogs_.warning(this, QStringLiteral("Complete this step"), form.incomplete_message);
            return;
        }
    }
    // Reached only when every required field has text; the caller then reads the step through
    // `action()`.
    accept();
}

}  // namespace loomtide::ui
