/*
 * Guided set-up dialog for one task kind. It builds a common frame (heading, description, a
 * scrolling form, and OK and Cancel buttons), collects the given table's column names, then calls
 * _build to add the task's own fields. Fields are looked up later through field<T>. _analyze_pair
 * reads the two chosen files to prefill the key and, for merge, the columns. OK goes through
 * _accept, which checks the file choices before the dialog closes. A kind with no template gets an
 * empty title and description and an "OK" button.
 */
#include "ui/template_dialog.h"

#include <exception>
#include <utility>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/errors.h"
#include "core/logging_setup.h"
#include "file_io/reading.h"
#include "templates/compare_exports.h"
#include "templates/lookup_merge.h"
#include "ui/busy_cursor.h"
#include "ui/dialog_service.h"
#include "ui/file_picker.h"
#include "ui/paths.h"
#include "ui/task_templates.h"
#include "ui/wrapped_label.h"

namespace loomtide::ui {

TemplateDialog::TemplateDialog(std::string task_kind, std::optional<Table> task_table,
                               std::optional<std::filesystem::path> task_path, DialogService& dialogs, QWidget* parent)
    : QDialog(parent),
      kind(std::move(task_kind)),
      table(std::move(task_table)),
      path(std::move(task_path)),
      dialogs_(dialogs) {
    // A kind that names no task gives empty title and description texts rather than failing.
    const std::optional<TaskTemplate> task = find_template(kind);
    const QString title = task ? QString::fromUtf8(task->title) : QString();
    const QString description = task ? QString::fromUtf8(task->description) : QString();
    setWindowTitle(title);
    setMinimumSize(560, 520);
    resize(640, 680);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(26, 24, 26, 22);
    layout->setSpacing(12);
    auto* eyebrow = new QLabel(QStringLiteral("GUIDED SETUP"), this);
    eyebrow->setObjectName(QStringLiteral("eyebrow"));
    layout->addWidget(eyebrow);
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    layout->addWidget(heading);
    layout->addWidget(wrapped_label(description, "muted", this));

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    auto* rows = new QWidget(scroll);
    form = new QFormLayout(rows);
    scroll->setWidget(rows);
    layout->addWidget(scroll, 1);

    // OK is wired to _accept so that failed checks can keep the dialog open; Cancel goes straight
    // to reject.
    buttons = new QDialogButtonBox(QDialogButtonBox::Cancel | QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText(_button_text());
    connect(buttons, &QDialogButtonBox::accepted, this, &TemplateDialog::_accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TemplateDialog::reject);
    layout->addWidget(buttons);

    // Filled before _build, so fields built there can offer the table's column names; without a
    // table the list stays empty.
    if (table) {
        for (const std::string& name : table->names()) {
            columns_ << QString::fromStdString(name);
        }
    }
    _build();
}

QString TemplateDialog::_button_text() const {
    // Built once on first use; a kind missing from the map gets "OK".
    static const std::map<std::string, const char*> texts = {
        {"clean", "Preview changes"},     {"compare", "Compare files"}, {"merge", "Add information"},
        {"monthly", "Generate report"},   {"split", "Split file"},      {"latest", "Keep records"},
        {"sales", "Create sales report"}, {"combine", "Combine files"}};
    const auto found = texts.find(kind);
    return found == texts.end() ? QStringLiteral("OK") : QString::fromUtf8(found->second);
}

// With allow_none, "None" is the first entry and carries an empty string as its data; rows appear
// in the form in the order they are created.
QComboBox* TemplateDialog::combo(const QStringList& items, const QString& label, bool allow_none) {
    auto* box = new QComboBox(this);
    if (allow_none) {
        box->addItem(QStringLiteral("None"), QString(""));
    }
    for (const QString& item : items) {
        box->addItem(item);
    }
    form->addRow(label, box);
    return box;
}

// Example: with "None" selected, the data is valid and empty, so the result is false; with a
// column such as "Region" the data is invalid, so it is true; an empty box has index -1, so it is
// false.
bool column_chosen(const QComboBox& combo) {
    // "None" carries the empty text as item data; a column's entry carries none.
    const QVariant data = combo.currentData();
    return combo.currentIndex() >= 0 && !(data.isValid() && data.toString().isEmpty());
}

void TemplateDialog::_analyze_pair() {
    const FilePicker* first = field<FilePicker>("first");
    const FilePicker* second = field<FilePicker>("second");
    // Until both pickers hold a file, nothing is read and the fields keep whatever text they have.
    if (first == nullptr || second == nullptr || first->paths.isEmpty() || second->paths.isEmpty()) {
        return;
    }
    try {
        std::optional<Table> left;
        std::optional<Table> right;
        {
            // Only the first path of each picker is read, and both reads happen under one busy
            // cursor.
            BusyCursor busy;
            left = read_table(to_path(first->paths.front()));
            right = read_table(to_path(second->paths.front()));
        }
        // The key is overwritten only when a recommendation exists; otherwise the typed text
        // stays.
        if (const std::optional<std::string> recommended = recommend_identifier(*left, *right)) {
            auto* key = field<QLineEdit>("key");
            key->setText(QString::fromStdString(*recommended));
            key->setToolTip(QStringLiteral("Recommended because its values appear unique in both files."));
        }
        if (kind == "merge") {
            // With nothing listed, the request is every column the main file lacks.
            QStringList missing_from_main;
            // The empty string passed here is the "nothing listed" request.
            for (const std::string& name : requested_information_columns(*left, *right, "")) {
                missing_from_main << QString::fromStdString(name);
            }
            field<QLineEdit>("columns")->setText(missing_from_main.join(QStringLiteral(", ")));
        }
    } catch (const LoomtideError&) {
        // The same file fails again, with its message, when the task runs.
    } catch (const std::exception& failure) {
        // An unexpected failure is logged and swallowed, so prefilling fails silently and the
        // dialog stays usable.
        log_sanitized_exception("template_analysis_unexpected", failure);
    }
}

void TemplateDialog::_accept() {
    // Both files are required; the warning leaves the dialog open for another choice.
    if (kind == "compare" || kind == "merge") {
        const FilePicker* first = field<FilePicker>("first");
        const FilePicker* second = field<FilePicker>("second");
        if (first->paths.isEmpty() || second->paths.isEmpty()) {
            dialogs_.warning(this, QStringLiteral("Choose two files"), QStringLiteral("Both files are needed."));
            return;
        }
    }
    // Combining needs at least two files.
    if (kind == "combine" && field<FilePicker>("files")->paths.size() < 2) {
        dialogs_.warning(this, QStringLiteral("Choose files"), QStringLiteral("Choose at least two files to combine."));
        return;
    }
    // Reached only after every check for the kind has passed.
    accept();
}

}  // namespace loomtide::ui
