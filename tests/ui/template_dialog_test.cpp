// The set-up dialog of the guided tasks on its own: the rows of every kind with their start
// states, the word-based pre-selection, the file pickers with the pair analysis, and the checks
// of OK. Dialogs are answered by a script.
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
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

QStringList texts_of(const QComboBox& box) {
    QStringList texts;
    for (int i = 0; i < box.count(); ++i) {
        texts << box.itemText(i);
    }
    return texts;
}

QString label_of(const ui::TemplateDialog& dialog, const std::string& key) {
    auto* label = qobject_cast<QLabel*>(dialog.form->labelForField(dialog.fields.at(key)));
    return label != nullptr ? label->text() : QStringLiteral("<no label>");
}

Table orders() {
    return make_table({{"Customer", {T("Ann"), T("Bob")}}, {"Qty", {I(1), I(2)}}, {"Note", {T("x"), M()}}});
}

}  // namespace

class TemplateDialogTest : public QObject {
    Q_OBJECT

private slots:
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

    void every_kind_has_its_rows_title_and_button() {
        struct Case {
            std::string kind;
            QString title;
            QString button;
            std::vector<std::string> keys;  // in row order
        };
        const std::vector<Case> cases = {
            {"clean",
             "Clean my data",
             "Preview changes",
             {"empty", "duplicates", "trim", "fill", "standardize", "duplicate_columns", "fill_column", "fill_value",
              "text_columns", "case"}},
            {"monthly",
             "Prepare a monthly report",
             "Generate report",
             {"empty", "duplicates", "keep", "filter_col", "filter_value", "sort_col", "descending"}},
            {"split", "Split a file", "Split file", {"column", "files", "sheets"}},
            {"latest", "Keep the latest records", "Keep records", {"key", "date", "recent", "old"}},
            {"sales", "Create a sales report", "Create sales report", {"quantity", "price", "discount", "group"}},
            {"compare",
             "Compare two exports",
             "Compare files",
             {"first", "second", "key", "added", "removed", "changed"}},
            {"merge", "Add information", "Add information", {"first", "second", "key", "columns"}},
            {"combine", "Combine several files", "Combine files", {"files", "source", "dedup"}},
        };
        for (const Case& c : cases) {
            const bool on_file = c.kind != "compare" && c.kind != "merge" && c.kind != "combine";
            ui::TemplateDialog dialog(c.kind, on_file ? std::optional<Table>(orders()) : std::nullopt, std::nullopt,
                                      dialogs_);
            QCOMPARE(dialog.windowTitle(), c.title);
            QCOMPARE(dialog.button_text(), c.button);
            QCOMPARE(dialog.buttons->button(QDialogButtonBox::Ok)->text(), c.button);
            QCOMPARE(dialog.form->rowCount(), static_cast<int>(c.keys.size()));
            for (std::size_t row = 0; row < c.keys.size(); ++row) {
                QVERIFY2(dialog.fields.count(c.keys[row]) == 1, c.keys[row].c_str());
                int at = -1;
                QFormLayout::ItemRole role{};
                dialog.form->getWidgetPosition(dialog.fields.at(c.keys[row]), &at, &role);
                QCOMPARE(at, static_cast<int>(row));
            }
            QCOMPARE(dialog.fields.size(), c.keys.size());
            QCOMPARE(dialog.findChild<QLabel*>()->text(), QStringLiteral("GUIDED SETUP"));
        }
    }

    void clean_starts_with_its_boxes_and_the_text_columns_checked() {
        ui::TemplateDialog dialog("clean", orders(), std::nullopt, dialogs_);
        const std::vector<std::pair<std::string, bool>> boxes = {
            {"empty", true}, {"duplicates", true}, {"trim", true}, {"fill", false}, {"standardize", false}};
        for (const auto& [key, on] : boxes) {
            QCOMPARE(dialog.field<QCheckBox>(key)->isChecked(), on);
        }
        QCOMPARE(label_of(dialog, "duplicate_columns"), QStringLiteral("Check duplicates using\n(none = entire row)"));
        QVERIFY(ui::checked_values(*dialog.field<QListWidget>("duplicate_columns")).isEmpty());
        QCOMPARE(ui::checked_values(*dialog.field<QListWidget>("text_columns")),
                 (QStringList{QStringLiteral("Customer"), QStringLiteral("Note")}));
        QCOMPARE(dialog.field<QComboBox>("fill_column")->currentText(), QStringLiteral("Customer"));
        QCOMPARE(dialog.field<QLineEdit>("fill_value")->text(), QStringLiteral("Unassigned"));
        const QComboBox& letter_case = *dialog.field<QComboBox>("case");
        QCOMPARE(texts_of(letter_case), (QStringList{QStringLiteral("Lowercase"), QStringLiteral("UPPERCASE")}));
        QCOMPARE(letter_case.itemData(1).toString(), QStringLiteral("uppercase"));
        QCOMPARE(letter_case.currentData().toString(), QStringLiteral("lowercase"));
        // Entries can be checked but not selected.
        const QListWidgetItem* entry = dialog.field<QListWidget>("text_columns")->item(0);
        QVERIFY(entry->flags().testFlag(Qt::ItemIsUserCheckable));
        QVERIFY(!entry->flags().testFlag(Qt::ItemIsSelectable));

        ui::TemplateDialog numbers("clean", make_table({{"Qty", {I(1)}}, {"Price", {R(2.5)}}}), std::nullopt, dialogs_);
        QVERIFY(ui::checked_values(*numbers.field<QListWidget>("text_columns")).isEmpty());
    }

    void monthly_split_and_latest_start_states() {
        ui::TemplateDialog monthly("monthly", orders(), std::nullopt, dialogs_);
        QCOMPARE(ui::checked_values(*monthly.field<QListWidget>("keep")).size(), 3);
        for (const char* key : {"filter_col", "sort_col"}) {
            const QComboBox& box = *monthly.field<QComboBox>(key);
            QCOMPARE(texts_of(box), (QStringList{QStringLiteral("None"), QStringLiteral("Customer"),
                                                 QStringLiteral("Qty"), QStringLiteral("Note")}));
            QVERIFY(!ui::column_chosen(box));
        }
        QVERIFY(!monthly.field<QCheckBox>("descending")->isChecked());

        ui::TemplateDialog split("split", orders(), std::nullopt, dialogs_);
        QVERIFY(split.field<QRadioButton>("files")->isChecked());
        split.field<QRadioButton>("sheets")->setChecked(true);
        QVERIFY(!split.field<QRadioButton>("files")->isChecked());

        ui::TemplateDialog latest("latest", orders(), std::nullopt, dialogs_);
        QCOMPARE(label_of(latest, "recent"), QStringLiteral("Keep"));
        // The second choice has an empty row label: it lines up under the first, not across the row.
        int row = -1;
        QFormLayout::ItemRole role{};
        latest.form->getWidgetPosition(latest.fields.at("old"), &row, &role);
        QCOMPARE(role, QFormLayout::FieldRole);
        split.form->getWidgetPosition(split.fields.at("sheets"), &row, &role);
        QCOMPARE(role, QFormLayout::SpanningRole);
        QVERIFY(latest.field<QRadioButton>("recent")->isChecked());
        latest.field<QRadioButton>("old")->setChecked(true);
        QVERIFY(!latest.field<QRadioButton>("recent")->isChecked());
        QCOMPARE(latest.field<QComboBox>("date")->currentText(), QStringLiteral("Customer"));
    }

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
        QCOMPARE(plain.field<QComboBox>("quantity")->currentText(), QStringLiteral("Customer"));
    }

    void picking_both_files_recommends_an_identifier_every_time() {
        ui::ScriptedDialogService dialogs;
        ui::TemplateDialog dialog("compare", std::nullopt, std::nullopt, dialogs);
        auto* key = dialog.field<QLineEdit>("key");
        QCOMPARE(key->placeholderText(), QStringLiteral("For example: EmployeeID or CustomerID"));
        pick(dialogs, dialog, "first", {path("old.csv")});
        QVERIFY(key->text().isEmpty());  // one file alone is not analysed
        pick(dialogs, dialog, "second", {path("new.csv")});
        QCOMPARE(key->text(), QStringLiteral("CustomerID"));
        QCOMPARE(key->toolTip(), QStringLiteral("Recommended because its values appear unique in both files."));
        QCOMPARE(dialog.field<ui::FilePicker>("second")->line->text(), QStringLiteral("new.csv"));

        // Another choice analyses again and overwrites what the user typed.
        key->setText(QStringLiteral("Typed"));
        pick(dialogs, dialog, "second", {path("names.csv")});
        QCOMPARE(key->text(), QStringLiteral("Name"));

        // A cancelled file dialog keeps the choice and analyses nothing; an unreadable file
        // changes nothing and says nothing.
        key->setText(QStringLiteral("Typed"));
        pick(dialogs, dialog, "first", {QString()});
        QCOMPARE(dialog.field<ui::FilePicker>("first")->paths, QStringList{path("old.csv")});
        pick(dialogs, dialog, "second", {path("broken.xlsx")});
        QCOMPARE(key->text(), QStringLiteral("Typed"));
        QVERIFY(dialogs.calls_of(QStringLiteral("warning")).empty());
        const auto asked = dialogs.calls_of(QStringLiteral("open_file_name"));
        QCOMPARE(asked.front().title, QStringLiteral("Choose spreadsheet"));
        QCOMPARE(asked.front().items, QStringList{QStringLiteral("Spreadsheets (*.xlsx *.csv)")});
    }

    void adding_information_proposes_the_columns_the_main_file_lacks() {
        ui::ScriptedDialogService dialogs;
        ui::TemplateDialog dialog("merge", std::nullopt, std::nullopt, dialogs);
        QCOMPARE(label_of(dialog, "columns"), QStringLiteral("Information to add\n(comma separated)"));
        pick(dialogs, dialog, "first", {path("old.csv")});
        pick(dialogs, dialog, "second", {path("info.csv")});
        QCOMPARE(dialog.field<QLineEdit>("key")->text(), QStringLiteral("CustomerID"));
        QCOMPARE(dialog.field<QLineEdit>("columns")->text(), QStringLiteral("Region, AccountManager"));
        // An information file whose columns the main file all has leaves the field empty.
        pick(dialogs, dialog, "second", {path("same.csv")});
        QCOMPARE(dialog.field<QLineEdit>("columns")->text(), QString());
    }

    void ok_refuses_missing_files_and_keeps_the_dialog_open() {
        ui::ScriptedDialogService dialogs;
        ui::TemplateDialog pair("merge", std::nullopt, std::nullopt, dialogs);
        pick(dialogs, pair, "second", {path("info.csv")});
        QCOMPARE(press_ok(pair), static_cast<int>(QDialog::Rejected));
        ui::TemplateDialog combine("combine", std::nullopt, std::nullopt, dialogs);
        pick(dialogs, combine, "files", {path("old.csv")});
        QCOMPARE(combine.field<ui::FilePicker>("files")->line->text(), QStringLiteral("1 files selected"));
        QCOMPARE(press_ok(combine), static_cast<int>(QDialog::Rejected));
        QCOMPARE(combine.field<ui::FilePicker>("files")->paths, QStringList{path("old.csv")});

        const auto warnings = dialogs.calls_of(QStringLiteral("warning"));
        QCOMPARE(warnings.size(), std::size_t{2});
        QCOMPARE(warnings[0].title, QStringLiteral("Choose two files"));
        QCOMPARE(warnings[0].text, QStringLiteral("Both files are needed."));
        QCOMPARE(warnings[1].title, QStringLiteral("Choose files"));
        QCOMPARE(warnings[1].text, QStringLiteral("Choose at least two files to combine."));
        QCOMPARE(dialogs.calls_of(QStringLiteral("open_file_names")).front().title,
                 QStringLiteral("Choose spreadsheets"));

        pick(dialogs, combine, "files", {path("old.csv"), path("new.csv")});
        QCOMPARE(combine.field<ui::FilePicker>("files")->line->text(), QStringLiteral("2 files selected"));
        QCOMPARE(press_ok(combine), static_cast<int>(QDialog::Accepted));
    }

private:
    QString path(const char* name) const { return QDir(folder_).filePath(QString::fromLatin1(name)); }

    QTemporaryDir root_;
    QString folder_;
    ui::ScriptedDialogService dialogs_;
};

QTEST_MAIN(TemplateDialogTest)
#include "template_dialog_test.moc"
