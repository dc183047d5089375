/*
 * Builds the set-up dialog of a guided task. The constructor lays out a heading, a scrolling form
 * and OK/Cancel buttons, and collects the column names of the given table; build then adds the
 * rows for the kind. Each row a task reads is registered in `fields` under a key, either through
 * add_field or by assigning a combo directly, and callers fetch it with field<Widget>. For compare
 * and merge, a change in either file picker runs analyze_pair, which reads both files to propose
 * an identifier and columns. accept_if_complete guards OK, so the dialog closes only with the
 * files those kinds need.
 */
#include "ui/guided/template_dialog.h"

#include <exception>
#include <utility>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/cell_ops.h"
#include "core/errors.h"
#include "core/logging_setup.h"
#include "core/text.h"
#include "file_io/reading.h"
#include "templates/compare_exports.h"
#include "templates/lookup_merge.h"
#include "ui/busy_cursor.h"
#include "ui/dialog_service.h"
#include "ui/paths.h"
#include "ui/task_templates.h"
#include "ui/widgets/checked_list.h"
#include "ui/widgets/file_picker.h"
#include "ui/widgets/wrapped_label.h"

namespace loomtide::ui {

TemplateDialog::TemplateDialog(std::string task_kind, std::optional<Table> task_table,
                               std::optional<std::filesystem::path> task_path, DialogService& dialogs, QWidget* parent)
    : QDialog(parent),
      kind(std::move(task_kind)),
      table(std::move(task_table)),
      path(std::move(task_path)),
      dialogs_(dialogs) {
    // An unknown kind finds no template and leaves the title and description empty.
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

    buttons = new QDialogButtonBox(QDialogButtonBox::Cancel | QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText(button_text());
    // OK goes through accept_if_complete rather than straight to accept, so incomplete choices
    // keep the dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, &TemplateDialog::accept_if_complete);
    connect(buttons, &QDialogButtonBox::rejected, this, &TemplateDialog::reject);
    layout->addWidget(buttons);

    // columns_ must be filled before build(), since the build methods offer it in their lists and
    // combos; without a table it stays empty, and so do those rows.
    if (table) {
        for (const std::string& name : table->names()) {
            columns_ << QString::fromStdString(name);
        }
    }
    build();
}

QString TemplateDialog::button_text() const {
    // A kind missing from the map gets the plain "OK" text.
    static const std::map<std::string, const char*> texts = {
        {"clean", "Preview changes"},     {"compare", "Compare files"}, {"merge", "Add information"},
        {"monthly", "Generate report"},   {"split", "Split file"},      {"latest", "Keep records"},
        {"sales", "Create sales report"}, {"combine", "Combine files"}};
    const auto found = texts.find(kind);
    return found == texts.end() ? QStringLiteral("OK") : QString::fromUtf8(found->second);
}

// The "None" entry carries an empty string as item data, while column entries carry no data;
// column_chosen tells them apart by this. The box is not put into `fields`, so callers register it
// themselves.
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

bool column_chosen(const QComboBox& combo) {
    // "None" carries the empty text as item data; a column's entry carries none.
    const QVariant data = combo.currentData();
    // An empty box has index -1 and counts as not chosen. On "None" the data is valid and empty,
    // giving false; on a column entry the data is invalid, giving true.
    return combo.currentIndex() >= 0 && !(data.isValid() && data.toString().isEmpty());
}

void TemplateDialog::analyze_pair() {
    const FilePicker* first = field<FilePicker>("first");
    const FilePicker* second = field<FilePicker>("second");
    // Runs whenever either picker changes; nothing is read until both hold a file.
    if (first == nullptr || second == nullptr || first->paths.isEmpty() || second->paths.isEmpty()) {
        return;
    }
    try {
        std::optional<Table> left;
        std::optional<Table> right;
        {
            BusyCursor busy;
            left = read_table(to_path(first->paths.front()));
            right = read_table(to_path(second->paths.front()));
        }
        // Without a recommendation, the key text is left as the user typed it.
        if (const std::optional<std::string> recommended = recommend_identifier(*left, *right)) {
            auto* key = field<QLineEdit>("key");
            key->setText(QString::fromStdString(*recommended));
            key->setToolTip(QStringLiteral("Recommended because its values appear unique in both files."));
        }
        if (kind == "merge") {
            // With nothing listed, the request is every column the main file lacks.
            QStringList missing_from_main;
            for (const std::string& name : requested_information_columns(*left, *right, "")) {
                missing_from_main << QString::fromStdString(name);
            }
            field<QLineEdit>("columns")->setText(missing_from_main.join(QStringLiteral(", ")));
        }
    } catch (const LoomtideError&) {
        // The same file fails again, with its message, when the task runs.
    } catch (const std::exception& failure) {
        log_sanitized_exception("template_analysis_unexpected", failure);
    }
}

void TemplateDialog::accept_if_complete() {
    // These pickers are dereferenced without a null check because build_pair creates them for both
    // of these kinds.
    if (kind == "compare" || kind == "merge") {
        const FilePicker* first = field<FilePicker>("first");
        const FilePicker* second = field<FilePicker>("second");
        if (first->paths.isEmpty() || second->paths.isEmpty()) {
            dialogs_.warning(this, QStringLiteral("Choose two files"), QStringLiteral("Both files are needed."));
            return;
        }
    }
    if (kind == "combine" && field<FilePicker>("files")->paths.size() < 2) {
        dialogs_.warning(this, QStringLiteral("Choose files"), QStringLiteral("Choose at least two files to combine."));
        return;
    }
    accept();
}

// The rows of each kind of set-up dialog, top to bottom, with their start states.
namespace {

// The first entry from the top whose text contains `word`, compared case-insensitively, becomes
// current; without one the first entry stays.
void preselect_by_word(QComboBox& box, std::string_view word) {
    // Both sides are case-folded, so the word "price" matches an entry "Unit Price". The search
    // runs from index 0, so with several matches the topmost one wins.
    const std::string folded_word = case_fold(word);
    for (int index = 0; index < box.count(); ++index) {
        if (case_fold(box.itemText(index).toStdString()).find(folded_word) != std::string::npos) {
            box.setCurrentIndex(index);
            return;
        }
    }
}

}  // namespace

template <typename Widget>
Widget* TemplateDialog::add_field(const std::string& key, Widget* widget, const std::optional<QString>& label) {
    // Without a row label a check box or radio button takes the row's whole width.
    if (label) {
        form->addRow(*label, widget);
    } else {
        form->addRow(widget);
    }
    // Registration is what lets field<Widget>(key) and the tasks find the row later.
    fields[key] = widget;
    return widget;
}

// A kind not listed here leaves the form with no rows.
void TemplateDialog::build() {
    if (kind == "clean") {
        build_clean();
    } else if (kind == "monthly") {
        build_monthly();
    } else if (kind == "split") {
        build_split();
    } else if (kind == "latest") {
        build_latest();
    } else if (kind == "sales") {
        build_sales();
    } else if (kind == "compare" || kind == "merge") {
        build_pair();
    } else if (kind == "combine") {
        build_combine();
    }
}

void TemplateDialog::build_clean() {
    const auto check = [this](const std::string& key, const QString& text, bool on) {
        auto* box = add_field(key, new QCheckBox(text, this));
        box->setChecked(on);
    };
    check("empty", QStringLiteral("Remove completely empty rows"), true);
    check("duplicates", QStringLiteral("Remove duplicate rows"), true);
    check("trim", QStringLiteral("Remove extra spaces"), true);
    check("fill", QStringLiteral("Fill missing values"), false);
    check("standardize", QStringLiteral("Standardize text"), false);
    // Starts with no column ticked; the label tells the user that none means the whole row.
    add_field("duplicate_columns", checked_list(columns_, QStringList(), this),
              QStringLiteral("Check duplicates using\n(none = entire row)"));
    // This combo has no "None" entry, so with any columns present the first column is current.
    fields["fill_column"] = combo(columns_, QStringLiteral("Fill values in"));
    add_field("fill_value", new QLineEdit(QStringLiteral("Unassigned"), this), QStringLiteral("Use this value"));
    QStringList text_columns;
    if (table) {
        // columns_[c] is taken as the name of column c, in the order names() gave them; columns
        // that is_text_column accepts start ticked.
        for (std::size_t c = 0; c < table->column_count(); ++c) {
            if (is_text_column(*table->column(c))) {
                text_columns << columns_[static_cast<qsizetype>(c)];
            }
        }
    }
    add_field("text_columns", checked_list(columns_, text_columns, this), QStringLiteral("Text columns"));
    auto* letter_case = new QComboBox(this);
    // The item data, not the display text, carries the case setting.
    letter_case->addItem(QStringLiteral("Lowercase"), QStringLiteral("lowercase"));
    letter_case->addItem(QStringLiteral("UPPERCASE"), QStringLiteral("uppercase"));
    add_field("case", letter_case, QStringLiteral("Standardize as"));
}

void TemplateDialog::build_monthly() {
    add_field("empty", new QCheckBox(QStringLiteral("Remove completely empty rows"), this))->setChecked(true);
    add_field("duplicates", new QCheckBox(QStringLiteral("Remove exact duplicates"), this))->setChecked(true);
    add_field("keep", checked_list(columns_, std::nullopt, this), QStringLiteral("Keep columns"));
    // The filter and sort combos offer "None", so either can be left unset.
    fields["filter_col"] = combo(columns_, QStringLiteral("Filter column"), true);
    add_field("filter_value", new QLineEdit(this), QStringLiteral("Keep value"));
    fields["sort_col"] = combo(columns_, QStringLiteral("Sort by"), true);
    add_field("descending", new QCheckBox(QStringLiteral("Descending"), this));
}

void TemplateDialog::build_split() {
    fields["column"] = combo(columns_, QStringLiteral("Split using"));
    // The button group makes the two radio buttons exclusive; with no row label each takes the
    // full width, and per-file starts selected.
    auto* group = new QButtonGroup(this);
    auto* files = add_field("files", new QRadioButton(QStringLiteral("One Excel file per value"), this));
    auto* sheets = add_field("sheets", new QRadioButton(QStringLiteral("One workbook with one sheet per value"), this));
    group->addButton(files);
    group->addButton(sheets);
    files->setChecked(true);
}

void TemplateDialog::build_latest() {
    fields["key"] = combo(columns_, QStringLiteral("Identify the same record using"));
    fields["date"] = combo(columns_, QStringLiteral("Column containing the date"));
    auto* group = new QButtonGroup(this);
    auto* recent =
        add_field("recent", new QRadioButton(QStringLiteral("Most recent record"), this), QStringLiteral("Keep"));
    // An empty QString, rather than no label, keeps "Oldest record" in the field column under
    // "Keep".
    auto* old = add_field("old", new QRadioButton(QStringLiteral("Oldest record"), this), QString());
    group->addButton(recent);
    group->addButton(old);
    recent->setChecked(true);
}

void TemplateDialog::build_sales() {
    // Builds the combo with its label, preselects the first entry containing `word`, then
    // registers it under `key`.
    const auto column_box = [this](const std::string& key, const QString& label, bool allow_none,
                                   std::string_view word) {
        QComboBox* box = combo(columns_, label, allow_none);
        preselect_by_word(*box, word);
        fields[key] = box;
    };
    // Quantity and price have no "None", so a column is always current when the table has any.
    // Discount and the grouping can be left at "None", and the grouping is preselected from a
    // column mentioning "country".
    column_box("quantity", QStringLiteral("Quantity column"), false, "quantity");
    column_box("price", QStringLiteral("Price column"), false, "price");
    column_box("discount", QStringLiteral("Discount column"), true, "discount");
    column_box("group", QStringLiteral("Summarize by"), true, "country");
}

void TemplateDialog::build_pair() {
    // Compare and merge share these rows; only the picker titles and the last rows differ.
    const bool compare = kind == "compare";
    const QString first_title = compare ? QStringLiteral("Older file") : QStringLiteral("Main file");
    const QString second_title = compare ? QStringLiteral("Newer file") : QStringLiteral("Information file");
    auto* first = add_field("first", new FilePicker(first_title, false, dialogs_, this), first_title);
    auto* second = add_field("second", new FilePicker(second_title, false, dialogs_, this), second_title);
    auto* key = add_field("key", new QLineEdit(this), QStringLiteral("Same record identifier"));
    key->setPlaceholderText(QStringLiteral("For example: EmployeeID or CustomerID"));
    if (compare) {
        // These keys are the change names that run_compare reads back and passes on.
        add_field("added", new QCheckBox(QStringLiteral("New records"), this))->setChecked(true);
        add_field("removed", new QCheckBox(QStringLiteral("Removed records"), this))->setChecked(true);
        add_field("changed", new QCheckBox(QStringLiteral("Changed records"), this))->setChecked(true);
    } else {
        auto* columns =
            add_field("columns", new QLineEdit(this), QStringLiteral("Information to add\n(comma separated)"));
        columns->setPlaceholderText(QStringLiteral("Region, AccountManager, CustomerType"));
    }
    // Both pickers run analyze_pair, so the proposal follows whichever file was chosen last.
    connect(first, &FilePicker::paths_changed, this, &TemplateDialog::analyze_pair);
    connect(second, &FilePicker::paths_changed, this, &TemplateDialog::analyze_pair);
}

void TemplateDialog::build_combine() {
    add_field("files", new FilePicker(QStringLiteral("Choose files"), true, dialogs_, this), QStringLiteral("Files"));
    // The source-name column starts ticked; removing duplicates starts unticked.
    add_field("source", new QCheckBox(QStringLiteral("Add source filename column"), this))->setChecked(true);
    add_field("dedup", new QCheckBox(QStringLiteral("Remove duplicates after combining"), this));
}

}  // namespace loomtide::ui
