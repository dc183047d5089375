// Saving a result from the real window: the suggested name, the suffix rule, the replacement
// question, the source guard and the protection notice, with scripted dialog answers.
#include <QFile>
#include <QPushButton>
#include <QStatusBar>
#include <QtTest>

#include "support/table_builder.h"
#include "ui/paths.h"
#include "window_harness.h"

using loomtide::testing::ScriptedWindow;
using namespace loomtide;
using namespace loomtide::testing;

namespace {

// Builds a two-row table with a Region text column and a Qty integer column. Each slot that
// publishes it has a result to save, and its "North" cell is what a written file is searched for
// after a replacement.
Table small_result() {
    return make_table({{"Region", {T("North"), T("South")}}, {"Qty", {I(3), I(5)}}});
}

// Reads the whole file as UTF-8. A file that cannot be opened gives an empty string rather than
// failing the test, so a missing file makes a comparison against "old" or a contains check fail on
// its own.
QString file_text(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace

// Each slot builds its own ScriptedWindow and queues the dialog answers before it calls
// save_result. It then checks the calls the scripted service recorded, the session's saved output
// and the files on disk.
class SavingTest : public QObject {
    Q_OBJECT

private slots:
    // root_ is a member, so the isolated user folders it holds last for the whole run and not only
    // for this slot.
    void initTestCase() { isolate_user_folders(root_); }

    // QtTest runs init before every slot. Replacing folder_ drops the previous temporary folder,
    // so a file written earlier (Weekly.xlsx, Report.csv) cannot already exist and bring up the
    // replacement question in a later slot.
    void init() {
        folder_ = std::make_unique<QTemporaryDir>();
        source_ = QDir(folder_->path()).filePath(QStringLiteral("Orders.csv"));
        QFile file(source_);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The source holds one data row. The refusal slot compares it byte for byte at its end to
        // show that nothing wrote to it.
        file.write("Region,Qty\nNorth,3\n");
    }

    // With no published result, save_result must return before any dialog. An empty call list
    // means not even the file dialog was shown.
    void without_a_result_nothing_is_asked() {
        ScriptedWindow scripted;
        scripted.window->workbench().save_result();
        QVERIFY(scripted.dialogs->calls.empty());
    }

    void suggests_a_workbook_beside_the_source_and_appends_xlsx() {
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        // Setting file_path gives the suggestion a folder and a stem: Orders.csv in this folder is
        // suggested as Orders_Loomtide.xlsx beside it.
        window.session().file_path = ui::to_path(source_);
        window.workbench().publish_result(small_result(), {});
        const QString typed = QDir(folder_->path()).filePath(QStringLiteral("Weekly"));
        // The CSV filter was selected, yet a name without suffix becomes a workbook.
        scripted.dialogs->save_file_answers.push_back({typed, QStringLiteral("CSV (*.csv)")});

        window.workbench().save_result();

        // calls_of keeps only the recorded calls of one kind. For the file dialog, text holds the
        // suggested path and items holds the filter string, with Excel first.
        const auto asked = scripted.dialogs->calls_of(QStringLiteral("save_file_name"));
        QCOMPARE(asked.size(), std::size_t{1});
        QCOMPARE(asked.front().title, QStringLiteral("Save result"));
        QCOMPARE(asked.front().text, QDir(folder_->path()).filePath(QStringLiteral("Orders_Loomtide.xlsx")));
        QCOMPARE(asked.front().items, QStringList{QStringLiteral("Excel (*.xlsx);;CSV (*.csv)")});
        // Typing "Weekly" with the CSV filter selected still yields Weekly.xlsx. The suffix comes
        // from the name, not from the chosen filter.
        const QString saved = typed + QStringLiteral(".xlsx");
        QVERIFY2(QFileInfo::exists(saved), qPrintable(saved));
        QVERIFY(scripted.dialogs->calls_of(QStringLiteral("question")).empty());
        QVERIFY(scripted.dialogs->calls_of(QStringLiteral("warning")).empty());
        QVERIFY(scripted.dialogs->calls_of(QStringLiteral("information")).empty());
        // saved_output holds the final path, including the appended suffix. Recording it is what
        // enables the open buttons checked next.
        QCOMPARE(ui::to_qstring(*window.session().saved_output()), saved);
        QVERIFY(workspace_page(window).open_saved_btn->isEnabled());
        QVERIFY(workspace_page(window).open_folder_btn->isEnabled());
        QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("Saved Weekly.xlsx"));
        QVERIFY(window.session().result().has_value());

        // Both buttons go through the dialog service as open_url calls. The first URL must name
        // the saved file and the second its folder.
        workspace_page(window).open_saved_file();
        workspace_page(window).open_saved_folder();
        const auto opened = scripted.dialogs->calls_of(QStringLiteral("open_url"));
        QCOMPARE(opened.size(), std::size_t{2});
        QCOMPARE(QUrl(opened[0].text).toLocalFile(), saved);
        QCOMPARE(QUrl(opened[1].text).toLocalFile(), folder_->path());
    }

    // In ".report" the only point is the first character, so the name counts as having no suffix.
    // The save appends .xlsx and writes ".report.xlsx" instead of refusing the name.
    void a_name_whose_only_point_leads_gets_xlsx() {
        ScriptedWindow scripted;
        scripted.window->workbench().publish_result(small_result(), {});
        const QString typed = QDir(folder_->path()).filePath(QStringLiteral(".report"));
        scripted.dialogs->save_file_answers.push_back({typed, QString()});
        scripted.window->workbench().save_result();
        QVERIFY(scripted.dialogs->calls_of(QStringLiteral("warning")).empty());
        QVERIFY(QFileInfo::exists(typed + QStringLiteral(".xlsx")));
        QCOMPARE(scripted.window->statusBar()->currentMessage(), QStringLiteral("Saved .report.xlsx"));
    }

    void without_a_source_the_suggestion_is_a_bare_name() {
        ScriptedWindow scripted;
        scripted.window->workbench().publish_result(small_result(), {});
        scripted.window->workbench().save_result();  // cancelled: no answer queued
        const auto asked = scripted.dialogs->calls_of(QStringLiteral("save_file_name"));
        QCOMPARE(asked.size(), std::size_t{1});
        // Without a source file the suggestion is a bare file name with no folder. The cancelled
        // dialog leaves saved_output empty and the open button disabled.
        QCOMPARE(asked.front().text, QStringLiteral("Result_Loomtide.xlsx"));
        QVERIFY(!scripted.window->session().saved_output());
        QVERIFY(!workspace_page(*scripted.window).open_saved_btn->isEnabled());
    }

    void asks_before_replacing_and_no_writes_nothing() {
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        window.session().file_path = ui::to_path(source_);
        window.workbench().publish_result(small_result(), {});
        const QString target = QDir(folder_->path()).filePath(QStringLiteral("Report.csv"));
        {
            // The block closes the QFile before saving, so "old" is on disk when the save checks
            // whether the target exists.
            QFile existing(target);
            QVERIFY(existing.open(QIODevice::WriteOnly));
            existing.write("old");
        }
        scripted.dialogs->save_file_answers.push_back({target, QString()});
        // Answers are used in queue order. This No is the answer to the replacement question, so
        // the existing file must stay exactly "old".
        scripted.dialogs->question_answers.push_back(QMessageBox::No);
        window.workbench().save_result();

        const auto asked = scripted.dialogs->calls_of(QStringLiteral("question"));
        QCOMPARE(asked.size(), std::size_t{1});
        QCOMPARE(asked.front().title, QStringLiteral("Replace existing file?"));
        QCOMPARE(asked.front().text, QStringLiteral("\u201cReport.csv\u201d already exists. Replace it?"));
        QCOMPARE(file_text(target), QStringLiteral("old"));
        QCOMPARE(scripted.dialogs->calls.size(), std::size_t{2});  // the file dialog and the question only
        QVERIFY(!window.session().saved_output());

        // Each save_result call uses up its own file-dialog answer and question answer, so the
        // second pass queues both again. The Yes then replaces "old" with CSV text that contains
        // North.
        scripted.dialogs->save_file_answers.push_back({target, QString()});
        scripted.dialogs->question_answers.push_back(QMessageBox::Yes);
        window.workbench().save_result();
        QVERIFY(file_text(target).contains(QStringLiteral("North")));
        QVERIFY(scripted.dialogs->calls_of(QStringLiteral("warning")).empty());
        QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("Saved Report.csv"));
    }

    // Both cases end in the same warning. Orders.csv is the source, so it is refused even after a
    // Yes to replacing it. Q1.2024 has a point that does not lead the name, so ".2024" is taken as
    // its suffix and refused instead of having .xlsx appended.
    void refusals_arrive_under_unable_to_save_result() {
        struct Case {
            const char* name;
            bool replace;
            const char* message;
        };
        const Case cases[] = {
            // The source is never written, even after the user agreed to replace it.
            {"Orders.csv", true, "Loomtide never overwrites the original file."},
            {"Q1.2024", false, "Save the result as an .xlsx or .csv file."},
        };
        for (const Case& refused : cases) {
            // A fresh window per case keeps an unused queued answer from one case out of the next.
            ScriptedWindow scripted;
            ui::MainWindow& window = *scripted.window;
            window.session().file_path = ui::to_path(source_);
            window.workbench().publish_result(small_result(), {});
            const QString target = QDir(folder_->path()).filePath(QString::fromLatin1(refused.name));
            scripted.dialogs->save_file_answers.push_back({target, QString()});
            scripted.dialogs->question_answers.push_back(refused.replace ? QMessageBox::Yes : QMessageBox::No);
            window.workbench().save_result();

            const auto warnings = scripted.dialogs->calls_of(QStringLiteral("warning"));
            QCOMPARE(warnings.size(), std::size_t{1});
            QCOMPARE(warnings.front().title, QStringLiteral("Unable to save result"));
            QCOMPARE(warnings.front().text, QString::fromUtf8(refused.message));
            // A refusal records no saved output, leaves the open button disabled and keeps the
            // result, so the user can save it again under another name.
            QVERIFY(!window.session().saved_output());
            QVERIFY(!workspace_page(window).open_saved_btn->isEnabled());
            QVERIFY(window.session().result().has_value());
        }
        // After both refusals the source still holds exactly what init wrote.
        QCOMPARE(file_text(source_), QStringLiteral("Region,Qty\nNorth,3\n"));
    }

    // Builds 1234 cells that start with "=" and one plain cell. The notice must count only the
    // 1234, printed with a group separator as "1,234".
    void reports_protected_cells_with_grouped_count() {
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        std::vector<Cell> formulas;
        for (int i = 0; i < 1234; ++i) {
            // Each text is "=SUM(A" plus the index plus ")", for example "=SUM(A0)". Every one of
            // them begins with "=".
            formulas.push_back(T("=SUM(A" + std::to_string(i) + ")"));
        }
        formulas.push_back(T("plain"));
        window.workbench().publish_result(make_table({{"Note", formulas}}), {});
        scripted.dialogs->save_file_answers.push_back(
            {QDir(folder_->path()).filePath(QStringLiteral("Protected.csv")), QString()});
        window.workbench().save_result();

        const auto notices = scripted.dialogs->calls_of(QStringLiteral("information"));
        QCOMPARE(notices.size(), std::size_t{1});
        QCOMPARE(notices.front().title, QStringLiteral("Potential formulas protected"));
        QCOMPARE(notices.front().text,
                 QStringLiteral("Loomtide protected 1,234 text value(s) that spreadsheet programs could otherwise "
                                "interpret as formulas. An apostrophe was added at export."));
        // The notice does not stop the save: the output is still recorded.
        QVERIFY(window.session().saved_output().has_value());
    }

private:
    QTemporaryDir root_;
    // Held by unique_ptr so init can replace the folder before each slot.
    std::unique_ptr<QTemporaryDir> folder_;
    // The path of Orders.csv inside the current slot's folder.
    QString source_;
};

QTEST_MAIN(SavingTest)
#include "saving_test.moc"
