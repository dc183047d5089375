// The split task on the real window: the stacked result, the folder and workbook saves with their
// questions and refusals, a split without rows, and a remembered split opened again.
#include <QComboBox>
#include <QDirIterator>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "core/logging_setup.h"
#include "file_io/reading.h"
#include "guided_harness.h"
#include "support/temp_dir.h"
#include "ui/paths.h"

using namespace loomtide;
using namespace loomtide::testing;

namespace {

// Lists the plain files in a folder, hidden ones included and subfolders left out, sorted by name
// so that comparisons against fixed lists do not depend on the order the file system returns.
QStringList files_in(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    names.sort();
    return names;
}

// Reads a whole file. A file that cannot be opened gives an empty array, so a missing file still
// compares unequal to "old".
QByteArray bytes_of(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// The split set-up: per file or as sheets, split by `column` when given.
std::function<void(ui::TemplateDialog&)> split_by(const QString& column, bool per_file) {
    // Captures both arguments by value, because the set-up runs later, when the queued dialog
    // script meets the shown dialog. `per_file` picks the radio button key: "files" or "sheets".
    return [column, per_file](ui::TemplateDialog& dialog) {
        dialog.field<QComboBox>("column")->setCurrentText(column);
        dialog.field<QRadioButton>(per_file ? "files" : "sheets")->setChecked(true);
    };
}

}  // namespace

// Each test scripts the dialog answers first, then launches the split and checks what was asked,
// shown, written and remembered.
class GuidedSplitTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // root_ lives as long as the test object, so the isolated user folders and the log stay in
        // place across every test.
        isolate_user_folders_and_log(root_);
        QSettings().setValue(QStringLiteral("welcome_0_2_shown"), true);
    }

    // Runs before each test. It makes a fresh folder with orders.csv and an empty "out" subfolder.
    // Grouped by Country, the four rows give France (1, 3), Germany (2) and a blank group (4), so
    // later checks expect three groups.
    void init() {
        folder_ = std::make_unique<QTemporaryDir>();
        write_text(path("orders.csv"), "Country,Amount\nFrance,1\nGermany,2\nFrance,3\n,4\n");
        QVERIFY(QDir().mkpath(path("out")));
    }

    // No answer is queued for the replace question. The test expects the split to end with a
    // warning and leave both "old" files untouched.
    void per_file_split_asks_before_replacing_and_no_writes_nothing() {
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        write_text(path("out/France.xlsx"), "old");
        write_text(path("out/Germany.xlsx"), "old");
        scripted.dialogs->open_file_answers.push_back(path("orders.csv"));
        fill_next_dialog(scripted, split_by(QStringLiteral("Country"), true));
        scripted.dialogs->directory_answers.push_back(path("out"));
        bool busy_under_question = false;
        // Runs on every scripted dialog call. At each question it records whether a progress
        // dialog is visible, so the check below shows the question appears while the busy dialog
        // is up.
        scripted.dialogs->on_call = [&](const ui::DialogCall& call) {
            const auto* busy = window.findChild<QProgressDialog*>();
            if (call.kind == QStringLiteral("question")) {
                busy_under_question = busy != nullptr && busy->isVisible();
            }
        };
        guided_tasks(window).launch_template("split");

        // front() assumes at least one folder request was made; the launch must reach the save
        // step.
        QCOMPARE(scripted.dialogs->calls_of(QStringLiteral("existing_directory")).front().title,
                 QStringLiteral("Choose output folder"));
        const auto questions = scripted.dialogs->calls_of(QStringLiteral("question"));
        QCOMPARE(questions.size(), std::size_t{1});
        QCOMPARE(questions.front().title, QStringLiteral("Replace existing files?"));
        // The count is 2 because France.xlsx and Germany.xlsx match two of the three groups. The
        // blank group's file does not exist yet.
        QCOMPARE(questions.front().text, QStringLiteral("2 split file(s) already exist in this folder. Replace them?"));
        QVERIFY(busy_under_question);
        const auto warnings = scripted.dialogs->calls_of(QStringLiteral("warning"));
        QCOMPARE(warnings.size(), std::size_t{1});
        QCOMPARE(warnings.front().title, QStringLiteral("Loomtide couldn't complete this task"));
        QCOMPARE(warnings.front().text, QStringLiteral("No files were replaced."));
        // No Empty.xlsx appears, so refusing stops every write, not only the overwrites.
        QCOMPARE(files_in(path("out")), (QStringList{QStringLiteral("France.xlsx"), QStringLiteral("Germany.xlsx")}));
        QCOMPARE(bytes_of(path("out/France.xlsx")), QByteArray("old"));

        // The groups are shown stacked and can be saved, but there is nothing to remember.
        QCOMPARE(window.session().result()->row_count(), std::size_t{4});
        QVERIFY(workspace_page(window).save_result_btn->isEnabled());
        QVERIFY(!workspace_page(window).save_auto_btn->isEnabled());
        // Nothing was saved, so no workflow is pending to remember. This is also why the auto-save
        // button above stays disabled.
        QVERIFY(!window.session().pending_workflow);
        QCOMPARE(window.pages->currentIndex(), 0);
    }

    void per_file_split_replaces_when_allowed_and_remembers_its_setup() {
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        write_text(path("out/France.xlsx"), "old");
        scripted.dialogs->open_file_answers.push_back(path("orders.csv"));
        fill_next_dialog(scripted, split_by(QStringLiteral("Country"), true));
        scripted.dialogs->directory_answers.push_back(path("out"));
        // The Yes answer lets the existing France.xlsx be replaced. Only that one file exists
        // here, so the question reports 1.
        scripted.dialogs->question_answers.push_back(QMessageBox::Yes);
        guided_tasks(window).launch_template("split");

        QVERIFY(scripted.dialogs->calls_of(QStringLiteral("warning")).empty());
        QCOMPARE(scripted.dialogs->calls_of(QStringLiteral("question")).front().text,
                 QStringLiteral("1 split file(s) already exist in this folder. Replace them?"));
        // The blank-country group is written as Empty.xlsx beside the two named groups.
        QCOMPARE(files_in(path("out")), (QStringList{QStringLiteral("Empty.xlsx"), QStringLiteral("France.xlsx"),
                                                     QStringLiteral("Germany.xlsx")}));
        // France.xlsx now holds the two France rows (amounts 1 and 3), proving the "old" text was
        // replaced.
        QCOMPARE(read_table(ui::to_path(path("out/France.xlsx"))).row_count(), std::size_t{2});
        // The stacked result follows group order France, Germany, blank, so the amounts read 1, 3,
        // 2, 4 rather than the file's 1, 2, 3, 4.
        QCOMPARE(column_texts(*window.session().result(), "Amount"), (std::vector<std::string>{"1", "3", "2", "4"}));
        QCOMPARE(workspace_page(window).summary->text().split(QLatin1Char('\n')).last(),
                 QStringLiteral("\u2022 Created 3 groups"));
        // Compared against the canonical path because the saved folder is stored resolved, while
        // the temporary path may pass through a symbolic link.
        QCOMPARE(ui::to_qstring(*window.session().saved_output()), QDir(path("out")).canonicalPath());
        QVERIFY(workspace_page(window).open_folder_btn->isEnabled());
        QVERIFY(workspace_page(window).open_saved_btn->isEnabled());
        QVERIFY(workspace_page(window).save_auto_btn->isEnabled());
        const Workflow& pending = *window.session().pending_workflow;
        QCOMPARE(pending.name, std::string("Split file"));
        // The dump fixes the key order and spelling of the remembered set-up that a later run
        // reads back.
        QCOMPARE(pending.config.dump(), std::string(R"({"column":"Country","files":true})"));
        QCOMPARE(window.pages->currentIndex(), 1);
    }

    // The save answer "Parts" has no suffix. With the Excel filter chosen, the workbook is written
    // as Parts.xlsx.
    void one_workbook_takes_xlsx_when_the_name_has_no_suffix() {
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        scripted.dialogs->open_file_answers.push_back(path("orders.csv"));
        fill_next_dialog(scripted, split_by(QStringLiteral("Country"), false));
        scripted.dialogs->save_file_answers.push_back({path("out/Parts"), QStringLiteral("Excel (*.xlsx)")});
        guided_tasks(window).launch_template("split");

        const auto asked = scripted.dialogs->calls_of(QStringLiteral("save_file_name"));
        QCOMPARE(asked.front().title, QStringLiteral("Save split workbook"));
        QCOMPARE(asked.front().text, QStringLiteral("Split_Loomtide.xlsx"));
        QCOMPARE(asked.front().items, QStringList{QStringLiteral("Excel (*.xlsx)")});
        QCOMPARE(files_in(path("out")), QStringList{QStringLiteral("Parts.xlsx")});
        // Sheets follow the group order, and the blank group again takes the name "Empty".
        QCOMPARE(list_sheets(ui::to_path(path("out/Parts.xlsx"))),
                 (std::vector<std::string>{"France", "Germany", "Empty"}));
        QCOMPARE(ui::to_qstring(*window.session().saved_output()), path("out/Parts.xlsx"));
        QCOMPARE(window.session().pending_workflow->config.dump(),
                 std::string(R"({"column":"Country","files":false})"));
    }

    // Excel sheet names may not contain square brackets, so the "[A]" group cannot become a sheet.
    // The empty filter string also checks that a name that already ends in .xlsx needs no filter.
    void a_bracket_in_a_sheet_name_fails_the_workbook_and_writes_nothing() {
        ScriptedWindow scripted;
        write_text(path("teams.csv"), "Team,Score\n[A],1\nB,2\n");
        scripted.dialogs->open_file_answers.push_back(path("teams.csv"));
        fill_next_dialog(scripted, split_by(QStringLiteral("Team"), false));
        scripted.dialogs->save_file_answers.push_back({path("out/Teams.xlsx"), QString()});
        guided_tasks(*scripted.window).launch_template("split");

        const auto warnings = scripted.dialogs->calls_of(QStringLiteral("warning"));
        QCOMPARE(warnings.size(), std::size_t{1});
        QCOMPARE(warnings.front().title, QStringLiteral("Loomtide couldn't complete this task"));
        QCOMPARE(warnings.front().text,
                 QStringLiteral("Loomtide could not save \"Teams.xlsx\". Close it in Excel and try again."));
        QVERIFY(files_in(path("out")).isEmpty());
        // A failed save records no saved output, so nothing points at a file that was never
        // written.
        QVERIFY(!scripted.window->session().saved_output());
    }

    // A header-only file gives no groups. The task fails before asking for an output folder, as
    // the check on existing_directory shows.
    void a_split_without_rows_ends_as_an_unexpected_failure_and_logs_no_names() {
        ScriptedWindow scripted;
        write_text(path("Headers only.csv"), "Country,Amount\n");
        scripted.dialogs->open_file_answers.push_back(path("Headers only.csv"));
        fill_next_dialog(scripted, split_by(QStringLiteral("Country"), true));
        guided_tasks(*scripted.window).launch_template("split");

        const auto warnings = scripted.dialogs->calls_of(QStringLiteral("warning"));
        QCOMPARE(warnings.size(), std::size_t{1});
        QCOMPARE(warnings.front().title, QStringLiteral("Something went wrong"));
        QCOMPARE(warnings.front().text,
                 QStringLiteral("Loomtide could not finish this task. Your original files were not changed."));
        QVERIFY(scripted.dialogs->calls_of(QStringLiteral("existing_directory")).empty());
        const std::string log = read_file(*attached_log_file());
        const std::size_t line = log.find("event=template_split_unexpected");
        QVERIFY(line != std::string::npos);
        // Cuts out just the event's log line. If that line is the last one and has no newline,
        // find returns npos and substr takes the rest of the log.
        const std::string written = log.substr(line, log.find('\n', line) - line);
        // The file name, the column, the mode key and any path separator must all be absent from
        // the logged line.
        for (const char* private_text : {"Headers", "Country", "files", "/"}) {
            QVERIFY2(written.find(private_text) == std::string::npos, written.c_str());
        }
    }

    void a_remembered_split_reopens_with_its_column_and_mode() {
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        const Workflow remembered =
            ui::guided_workflow("Per country", "split", {{"column", "Amount"}, {"files", false}});
        scripted.dialogs->open_file_answers.push_back(path("orders.csv"));
        bool seen = false;
        // Captures `seen` by reference and rejects the dialog, so only the pre-filled state is
        // checked and no split runs.
        scripted.dialogs->dialog_scripts.push_back([&](QDialog& shown) {
            auto& dialog = dynamic_cast<ui::TemplateDialog&>(shown);
            seen = dialog.field<QComboBox>("column")->currentText() == QStringLiteral("Amount") &&
                   dialog.field<QRadioButton>("sheets")->isChecked();
            return static_cast<int>(QDialog::Rejected);
        });
        guided_tasks(window).run_special(remembered);
        QVERIFY(seen);

        // A column the new file lacks leaves the first column selected, for the user to see.
        write_text(path("other.csv"), "Region,Amount\nNorth,1\n");
        scripted.dialogs->open_file_answers.push_back(path("other.csv"));
        const Workflow by_country =
            ui::guided_workflow("Per country", "split", {{"column", "Country"}, {"files", true}});
        QString shown_column;
        scripted.dialogs->dialog_scripts.push_back([&](QDialog& shown) {
            shown_column = dynamic_cast<ui::TemplateDialog&>(shown).field<QComboBox>("column")->currentText();
            return static_cast<int>(QDialog::Rejected);
        });
        guided_tasks(window).run_special(by_country);
        QCOMPARE(shown_column, QStringLiteral("Region"));
    }

private:
    // Joins a name onto the current test's folder. It is only valid after init has made folder_.
    QString path(const char* name) const { return QDir(folder_->path()).filePath(QString::fromUtf8(name)); }

    QTemporaryDir root_;
    // Replaced by each init, which drops the previous temporary folder and its files.
    std::unique_ptr<QTemporaryDir> folder_;
};

QTEST_MAIN(GuidedSplitTest)
#include "guided_split_test.moc"
