// The set-up dialog of the guided tasks on its own: the rows of every kind with their start
// states, the word-based pre-selection, the file pickers with the pair analysis, and the checks
// of OK. Dialogs are answered by a script.
#include <optional>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "core/logging_setup.h"
#include "file_io/export.h"
#include "guided_harness.h"
#include "support/table_builder.h"
#include "ui/paths.h"
#include "ui/scripted_dialog_service.h"
#include "ui/widgets/checked_list.h"

using namespace loomtide;
using namespace loomtide::testing;

namespace {

// Collects the box's item texts in index order. A test can then compare the whole list of choices,
// including a leading "None", in one QCOMPARE.
QStringList texts_of(const QComboBox& box) {
    QStringList texts;
    for (int i = 0; i < box.count(); ++i) {
        texts << box.itemText(i);
    }
    return texts;
}

/// One row of a set-up dialog as the user reads it: its field key, its row label (none when the
/// widget spans the row) and the widget's own text.
QString describe_row(const QString& key, const std::optional<QString>& label, const QString& text) {
    // A nullopt label prints "(whole row)", which keeps a spanning widget apart from a row whose
    // label is empty. For example, key "old", label "" and text "Oldest record" give "old |  |
    // Oldest record".
    return key + QStringLiteral(" | ") + label.value_or(QStringLiteral("(whole row)")) + QStringLiteral(" | ") + text;
}

/// The words a widget shows of its own: a box's text, a line's placeholder, a file picker's
/// placeholder and button.
QString own_text(QWidget& widget) {
    // A picker is tested first and described by its line's placeholder and its button's text, for
    // example "Older file + Choose…". Check boxes and radio buttons give their own text. A line
    // edit gives its placeholder, so typed text never enters the description. Combo boxes, lists
    // and any other widget give an empty string.
    if (auto* picker = qobject_cast<ui::FilePicker*>(&widget)) {
        return picker->line->placeholderText() + QStringLiteral(" + ") + picker->button->text();
    }
    if (auto* box = qobject_cast<QAbstractButton*>(&widget)) {
        return box->text();
    }
    if (auto* line = qobject_cast<QLineEdit*>(&widget)) {
        return line->placeholderText();
    }
    return QString();
}

/// Every row of the dialog's form, top to bottom, as describe_row puts it.
QStringList rows_of(const ui::TemplateDialog& dialog) {
    QStringList rows;
    for (int row = 0; row < dialog.form->rowCount(); ++row) {
        // A row holds either a spanning item or a field with its label. The spanning item is
        // preferred, and its presence later decides that no label is read.
        const QLayoutItem* spanning = dialog.form->itemAt(row, QFormLayout::SpanningRole);
        const QLayoutItem* field = spanning ? spanning : dialog.form->itemAt(row, QFormLayout::FieldRole);
        const QLayoutItem* label_item = dialog.form->itemAt(row, QFormLayout::LabelRole);
        QWidget* widget = field ? field->widget() : nullptr;
        // The key stays "?" when no entry of dialog.fields holds the row's widget. The loop visits
        // every entry, so a widget registered twice would take the last name.
        QString key = QStringLiteral("?");
        for (const auto& [name, held] : dialog.fields) {
            if (held == widget) {
                key = QString::fromStdString(name);
            }
        }
        std::optional<QString> label;
        // Only rows without a spanning item get a label. A missing label slot, or one that is not
        // a QLabel, gives an empty string rather than nullopt, so it still differs from "(whole
        // row)".
        if (!spanning) {
            const auto* shown = label_item ? qobject_cast<QLabel*>(label_item->widget()) : nullptr;
            label = shown ? shown->text() : QString();
        }
        // A row with no widget is described with "?" instead of its own text.
        rows << describe_row(key, label, widget ? own_text(*widget) : QStringLiteral("?"));
    }
    return rows;
}

// Customer and Note hold text cells and Qty holds integers. The clean dialog's text-column list is
// expected to check Customer and Note but not Qty.
Table orders() {
    return make_table({{"Customer", {T("Ann"), T("Bob")}}, {"Qty", {I(1), I(2)}}, {"Note", {T("x"), M()}}});
}

}  // namespace

// Each slot builds TemplateDialog objects directly, without a main window, and reads their widgets
// through field<T>(key). The fixture files are written once for all slots.
class TemplateDialogTest : public QObject {
    Q_OBJECT

private slots:
    // Fixtures for the pair analysis. old.csv and new.csv share Name, CustomerID and City in a
    // different order. names.csv shares only Name with old.csv. info.csv adds Region and
    // AccountManager to old.csv's columns. same.csv has no column that old.csv lacks. broken.xlsx
    // is plain text under a workbook suffix.
    void initTestCase() {
        isolate_user_folders_and_log(root_);
        folder_ = fixture_folder(root_);
        write_text(path("old.csv"), "Name,CustomerID,City\nAnn,1,Oslo\nBob,2,Rome\n");
        write_text(path("new.csv"), "CustomerID,Name,City\n2,Bob,Paris\n3,Cy,Lima\n");
        write_text(path("names.csv"), "Name,Town\nAnn,Oslo\nBob,Rome\n");
        write_text(path("info.csv"), "CustomerID,Region,AccountManager,City\n1,North,Bo,Oslo\n");
        write_text(path("same.csv"), "Name,City\nAnn,Oslo\n");
        write_text(path("broken.xlsx"), "not a workbook");
    }

    // The test is table driven: for every kind it checks the window title, the three heading
    // labels, both button texts and every form row, top to bottom, as describe_row spells them.
    void every_kind_shows_its_texts_and_rows_word_for_word() {
        struct Row {
            const char* key;
            const char* label;  // nullptr: the widget spans the row
            const char* text;   // as own_text gives it
        };
        struct Case {
            std::string kind;
            QString title;
            QString description;
            QString button;
            std::vector<Row> rows;  // top to bottom
        };
        const std::vector<Case> cases = {
            {"clean",
             "Clean my data",
             "Tidy empty rows, duplicates and messy text",
             "Preview changes",
             {{"empty", nullptr, "Remove completely empty rows"},
              {"duplicates", nullptr, "Remove duplicate rows"},
              {"trim", nullptr, "Remove extra spaces"},
              {"fill", nullptr, "Fill missing values"},
              {"standardize", nullptr, "Standardize text"},
              {"duplicate_columns", "Check duplicates using\n(none = entire row)", ""},
              {"fill_column", "Fill values in", ""},
              {"fill_value", "Use this value", ""},
              {"text_columns", "Text columns", ""},
              {"case", "Standardize as", ""}}},
            {"monthly",
             "Prepare a monthly report",
             "Clean, filter and organize your report",
             "Generate report",
             {{"empty", nullptr, "Remove completely empty rows"},
              {"duplicates", nullptr, "Remove exact duplicates"},
              {"keep", "Keep columns", ""},
              {"filter_col", "Filter column", ""},
              {"filter_value", "Keep value", ""},
              {"sort_col", "Sort by", ""},
              {"descending", nullptr, "Descending"}}},
            {"split",
             "Split a file",
             "Create a separate file or sheet for each group",
             "Split file",
             {{"column", "Split using", ""},
              {"files", nullptr, "One Excel file per value"},
              {"sheets", nullptr, "One workbook with one sheet per value"}}},
            {"latest",
             "Keep the latest records",
             "Keep one up-to-date row per person or item",
             "Keep records",
             {{"key", "Identify the same record using", ""},
              {"date", "Column containing the date", ""},
              {"recent", "Keep", "Most recent record"},
              {"old", "", "Oldest record"}}},  // an empty label: lined up under the first choice
            {"sales",
             "Create a sales report",
             "Calculate totals and a simple summary",
             "Create sales report",
             {{"quantity", "Quantity column", ""},
              {"price", "Price column", ""},
              {"discount", "Discount column", ""},
              {"group", "Summarize by", ""}}},
            {"compare",
             "Compare two exports",
             "See what was added, removed or changed",
             "Compare files",
             {{"first", "Older file", "Older file + Choose\u2026"},
              {"second", "Newer file", "Newer file + Choose\u2026"},
              {"key", "Same record identifier", "For example: EmployeeID or CustomerID"},
              {"added", nullptr, "New records"},
              {"removed", nullptr, "Removed records"},
              {"changed", nullptr, "Changed records"}}},
            {"merge",
             "Add information",
             "Bring useful columns in from another file",
             "Add information",
             {{"first", "Main file", "Main file + Choose\u2026"},
              {"second", "Information file", "Information file + Choose\u2026"},
              {"key", "Same record identifier", "For example: EmployeeID or CustomerID"},
              {"columns", "Information to add\n(comma separated)", "Region, AccountManager, CustomerType"}}},
            {"combine",
             "Combine several files",
             "Bring matching monthly files together",
             "Combine files",
             {{"files", "Files", "Choose files + Choose\u2026"},
              {"source", nullptr, "Add source filename column"},
              {"dedup", nullptr, "Remove duplicates after combining"}}},
        };
        for (const Case& c : cases) {
            // Compare, merge and combine pick their own files, so they are built without a table.
            // Every other kind is built on orders(), which fills its column boxes and lists.
            const bool on_file = c.kind != "compare" && c.kind != "merge" && c.kind != "combine";
            ui::TemplateDialog dialog(c.kind, on_file ? std::optional<Table>(orders()) : std::nullopt, std::nullopt,
                                      dialogs_);
            QCOMPARE(dialog.windowTitle(), c.title);
            QStringList heading;
            // The heading labels are found by object name. A missing name would return null, and
            // the dereference would crash the test.
            for (const char* name : {"eyebrow", "dialogTitle", "muted"}) {
                heading << dialog.findChild<QLabel*>(QString::fromLatin1(name))->text();
            }
            QCOMPARE(heading, (QStringList{QStringLiteral("GUIDED SETUP"), c.title, c.description}));
            // Exactly two buttons: OK, carrying the kind's own wording, and Cancel.
            QCOMPARE(dialog.buttons->buttons().size(), 2);
            QCOMPARE(dialog.buttons->button(QDialogButtonBox::Ok)->text(), c.button);
            QCOMPARE(dialog.buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancel"));

            QStringList expected;
            for (const Row& row : c.rows) {
                const std::optional<QString> label =
                    row.label ? std::optional<QString>(QString::fromUtf8(row.label)) : std::nullopt;
                expected << describe_row(QString::fromUtf8(row.key), label, QString::fromUtf8(row.text));
            }
            QCOMPARE(rows_of(dialog), expected);
            // Every row's key was matched, and the number of fields equals the number of rows. So
            // each registered field sits on exactly one form row.
            QCOMPARE(dialog.fields.size(), c.rows.size());
        }
    }

    // Expects the first three clean-up boxes checked and the fill and standardize boxes unchecked.
    void clean_starts_with_its_boxes_and_the_text_columns_checked() {
        ui::TemplateDialog dialog("clean", orders(), std::nullopt, dialogs_);
        const std::vector<std::pair<std::string, bool>> boxes = {
            {"empty", true}, {"duplicates", true}, {"trim", true}, {"fill", false}, {"standardize", false}};
        for (const auto& [key, on] : boxes) {
            QCOMPARE(dialog.field<QCheckBox>(key)->isChecked(), on);
        }
        // No duplicate column starts checked. The label's "(none = entire row)" means the whole
        // row is compared.
        QVERIFY(ui::checked_values(*dialog.field<QListWidget>("duplicate_columns")).isEmpty());
        // Only the text columns start checked. The dialog at 760 is built on numeric columns only,
        // so none of its entries is checked.
        QCOMPARE(ui::checked_values(*dialog.field<QListWidget>("text_columns")),
                 (QStringList{QStringLiteral("Customer"), QStringLiteral("Note")}));
        QCOMPARE(dialog.field<QComboBox>("fill_column")->currentText(), QStringLiteral("Customer"));
        QCOMPARE(dialog.field<QLineEdit>("fill_value")->text(), QStringLiteral("Unassigned"));
        const QComboBox& letter_case = *dialog.field<QComboBox>("case");
        QCOMPARE(texts_of(letter_case), (QStringList{QStringLiteral("Lowercase"), QStringLiteral("UPPERCASE")}));
        // The shown text and the stored data differ: "UPPERCASE" carries "uppercase", and the
        // default choice carries "lowercase".
        QCOMPARE(letter_case.itemData(1).toString(), QStringLiteral("uppercase"));
        QCOMPARE(letter_case.currentData().toString(), QStringLiteral("lowercase"));
        // Entries can be checked but not selected.
        const QListWidgetItem* entry = dialog.field<QListWidget>("text_columns")->item(0);
        // Entries can be checked but not selected, so a click toggles the check mark instead of a
        // selection.
        QVERIFY(entry->flags().testFlag(Qt::ItemIsUserCheckable));
        QVERIFY(!entry->flags().testFlag(Qt::ItemIsSelectable));

        ui::TemplateDialog numbers("clean", make_table({{"Qty", {I(1)}}, {"Price", {R(2.5)}}}), std::nullopt, dialogs_);
        QVERIFY(ui::checked_values(*numbers.field<QListWidget>("text_columns")).isEmpty());
    }

    void monthly_split_and_latest_start_states() {
        ui::TemplateDialog monthly("monthly", orders(), std::nullopt, dialogs_);
        // Every column of orders() starts kept, three in all.
        QCOMPARE(ui::checked_values(*monthly.field<QListWidget>("keep")).size(), 3);
        for (const char* key : {"filter_col", "sort_col"}) {
            const QComboBox& box = *monthly.field<QComboBox>(key);
            // Both boxes list "None" before the columns in table order and start on it, so
            // column_chosen reports no choice.
            QCOMPARE(texts_of(box), (QStringList{QStringLiteral("None"), QStringLiteral("Customer"),
                                                 QStringLiteral("Qty"), QStringLiteral("Note")}));
            QVERIFY(!ui::column_chosen(box));
        }
        QVERIFY(!monthly.field<QCheckBox>("descending")->isChecked());

        ui::TemplateDialog split("split", orders(), std::nullopt, dialogs_);
        // Checking "sheets" clears "files", so the two radio buttons act as one exclusive pair.
        // The same holds for "recent" and "old" below.
        QVERIFY(split.field<QRadioButton>("files")->isChecked());
        split.field<QRadioButton>("sheets")->setChecked(true);
        QVERIFY(!split.field<QRadioButton>("files")->isChecked());

        ui::TemplateDialog latest("latest", orders(), std::nullopt, dialogs_);
        QVERIFY(latest.field<QRadioButton>("recent")->isChecked());
        latest.field<QRadioButton>("old")->setChecked(true);
        QVERIFY(!latest.field<QRadioButton>("recent")->isChecked());
        // The date box starts on the first column, Customer.
        QCOMPARE(latest.field<QComboBox>("date")->currentText(), QStringLiteral("Customer"));
    }

    // Each box's start is checked against a table with Country, Qty, Unit Price and Discount %. A
    // column whose name contains the word, such as "Unit Price" or "Discount %", is chosen. The
    // quantity box does not start on Qty.
    void sales_boxes_start_at_the_first_column_holding_their_word() {
        const Table table =
            make_table({{"Country", {T("FR")}}, {"Qty", {I(1)}}, {"Unit Price", {R(2.5)}}, {"Discount %", {I(10)}}});
        ui::TemplateDialog dialog("sales", table, std::nullopt, dialogs_);
        QCOMPARE(dialog.field<QComboBox>("quantity")->currentText(), QStringLiteral("Country"));
        QCOMPARE(dialog.field<QComboBox>("price")->currentText(), QStringLiteral("Unit Price"));
        QCOMPARE(dialog.field<QComboBox>("discount")->currentText(), QStringLiteral("Discount %"));
        QCOMPARE(dialog.field<QComboBox>("group")->currentText(), QStringLiteral("Country"));
        // Without the word the first entry stays: "None" for the optional boxes.
        ui::TemplateDialog plain("sales", orders(), std::nullopt, dialogs_);
        QCOMPARE(plain.field<QComboBox>("discount")->currentText(), QStringLiteral("None"));
        // The quantity box has no "None" entry, so without a match it starts on Customer, the
        // first column.
        QCOMPARE(plain.field<QComboBox>("quantity")->currentText(), QStringLiteral("Customer"));
    }

    // The key field is filled from the analysis of both chosen files. Each new choice runs the
    // analysis again.
    void picking_both_files_recommends_an_identifier_every_time() {
        ui::ScriptedDialogService dialogs;
        ui::TemplateDialog dialog("compare", std::nullopt, std::nullopt, dialogs);
        auto* key = dialog.field<QLineEdit>("key");
        pick(dialogs, dialog, "first", {path("old.csv")});
        QVERIFY(key->text().isEmpty());  // one file alone is not analysed
        pick(dialogs, dialog, "second", {path("new.csv")});
        // CustomerID is recommended for old.csv and new.csv, and the tooltip gives the reason.
        QCOMPARE(key->text(), QStringLiteral("CustomerID"));
        QCOMPARE(key->toolTip(), QStringLiteral("Recommended because its values appear unique in both files."));
        // The picker's line shows only the file name, not the full path.
        QCOMPARE(dialog.field<ui::FilePicker>("second")->line->text(), QStringLiteral("new.csv"));

        // Another choice analyses again and overwrites what the user typed.
        key->setText(QStringLiteral("Typed"));
        // names.csv shares only Name with old.csv, so the analysis replaces the typed "Typed" with
        // Name.
        pick(dialogs, dialog, "second", {path("names.csv")});
        QCOMPARE(key->text(), QStringLiteral("Name"));

        // A cancelled file dialog keeps the choice and analyses nothing; an unreadable file
        // changes nothing and says nothing.
        key->setText(QStringLiteral("Typed"));
        // An empty answer stands for a cancelled file dialog. The picker keeps old.csv as its only
        // path.
        pick(dialogs, dialog, "first", {QString()});
        QCOMPARE(dialog.field<ui::FilePicker>("first")->paths, QStringList{path("old.csv")});
        // The unreadable workbook leaves the key at "Typed" and raises no warning.
        pick(dialogs, dialog, "second", {path("broken.xlsx")});
        QCOMPARE(key->text(), QStringLiteral("Typed"));
        QVERIFY(dialogs.calls_of(QStringLiteral("warning")).empty());
        // The first single-file dialog gives the title and filter that every pick in this slot
        // used.
        const auto asked = dialogs.calls_of(QStringLiteral("open_file_name"));
        QCOMPARE(asked.front().title, QStringLiteral("Choose spreadsheet"));
        QCOMPARE(asked.front().items, QStringList{QStringLiteral("Spreadsheets (*.xlsx *.csv)")});
    }

    void adding_information_proposes_the_columns_the_main_file_lacks() {
        ui::ScriptedDialogService dialogs;
        ui::TemplateDialog dialog("merge", std::nullopt, std::nullopt, dialogs);
        pick(dialogs, dialog, "first", {path("old.csv")});
        pick(dialogs, dialog, "second", {path("info.csv")});
        // info.csv shares CustomerID with old.csv and adds Region and AccountManager. These two
        // are proposed, joined by a comma and a space, in info.csv's column order.
        QCOMPARE(dialog.field<QLineEdit>("key")->text(), QStringLiteral("CustomerID"));
        QCOMPARE(dialog.field<QLineEdit>("columns")->text(), QStringLiteral("Region, AccountManager"));
        // An information file whose columns the main file all has leaves the field empty.
        pick(dialogs, dialog, "second", {path("same.csv")});
        // same.csv has only Name and City, both already in old.csv, so nothing is left to propose
        // and the field is emptied.
        QCOMPARE(dialog.field<QLineEdit>("columns")->text(), QString());
    }

    void ok_refuses_missing_files_and_keeps_the_dialog_open() {
        ui::ScriptedDialogService dialogs;
        ui::TemplateDialog pair("merge", std::nullopt, std::nullopt, dialogs);
        pick(dialogs, pair, "second", {path("info.csv")});
        // With only the second file chosen, OK is refused with the warning checked below.
        QCOMPARE(press_ok(pair), static_cast<int>(QDialog::Rejected));
        ui::TemplateDialog combine("combine", std::nullopt, std::nullopt, dialogs);
        pick(dialogs, combine, "files", {path("old.csv")});
        // The picker's line shows a count instead of the file names.
        QCOMPARE(combine.field<ui::FilePicker>("files")->line->text(), QStringLiteral("1 files selected"));
        // One file is not enough to combine. The refusal keeps the chosen path so the user can add
        // more.
        QCOMPARE(press_ok(combine), static_cast<int>(QDialog::Rejected));
        QCOMPARE(combine.field<ui::FilePicker>("files")->paths, QStringList{path("old.csv")});

        const auto warnings = dialogs.calls_of(QStringLiteral("warning"));
        QCOMPARE(warnings.size(), std::size_t{2});
        QCOMPARE(warnings[0].title, QStringLiteral("Choose two files"));
        QCOMPARE(warnings[0].text, QStringLiteral("Both files are needed."));
        QCOMPARE(warnings[1].title, QStringLiteral("Choose files"));
        QCOMPARE(warnings[1].text, QStringLiteral("Choose at least two files to combine."));
        // Combine uses the multi-file dialog, which has its own title.
        QCOMPARE(dialogs.calls_of(QStringLiteral("open_file_names")).front().title,
                 QStringLiteral("Choose spreadsheets"));

        // Two files satisfy the check, and OK now accepts the dialog.
        pick(dialogs, combine, "files", {path("old.csv"), path("new.csv")});
        QCOMPARE(combine.field<ui::FilePicker>("files")->line->text(), QStringLiteral("2 files selected"));
        QCOMPARE(press_ok(combine), static_cast<int>(QDialog::Accepted));
    }

private:
    QString path(const char* name) const { return QDir(folder_).filePath(QString::fromLatin1(name)); }

    QTemporaryDir root_;
    QString folder_;
    // Shared by the slots that never read its calls. Slots that read calls build their own
    // service, so calls from earlier slots are not counted.
    ui::ScriptedDialogService dialogs_;
};

QTEST_MAIN(TemplateDialogTest)
#include "template_dialog_test.moc"
