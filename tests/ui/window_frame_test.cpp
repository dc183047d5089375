// The window's frame, the style and the close question, driven headless with scripted answers.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QtTest>

#include "core/logging_setup.h"
#include "core/table.h"
#include "ui/frame/style.h"
#include "ui/widgets/data_frame_model.h"
#include "window_harness.h"

using loomtide::testing::ScriptedWindow;
using namespace loomtide;
using namespace loomtide::testing;

class WindowFrameTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { loomtide::testing::isolate_user_folders(root_); }

    void style_sets_fusion_font_and_all_rules() {
        ui::apply_style(*qApp);
        // No Windows fonts in the temporary Windows folder: the fallback family at point size 10.
        QCOMPARE(QApplication::font().family(), QStringLiteral("Sans Serif"));
        QCOMPARE(QApplication::font().pointSize(), 10);
        const QString sheet = qApp->styleSheet();
        QCOMPARE(sheet.count(QLatin1Char('{')), 57);
        QCOMPARE(sheet.count(QLatin1Char('}')), 57);
        const QStringList rules = sheet.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(rules.size(), 57);
        QCOMPARE(rules.first(),
                 QStringLiteral("QMainWindow,QDialog,QWidget#appRoot{background:#fbfaf7;color:#26243a}"));
        // The hover rule of the task cards follows the eight tone rules, so its border wins.
        QCOMPARE(rules.indexOf(QStringLiteral("QPushButton#template:hover{border-color:#9b93df;color:#4f47a7}")), 42);
        QVERIFY(rules.at(41).startsWith(QStringLiteral("QPushButton#template[tone=\"periwinkle\"]")));
        QCOMPARE(rules.last(),
                 QStringLiteral("QStatusBar{background:#f4f1eb;color:#777283;border-top:1px solid #e8e3da}"));
        // Under a style sheet the application's style is a wrapper; without it, the base shows.
        qApp->setStyleSheet(QString());
        QCOMPARE(qApp->style()->name(), QStringLiteral("fusion"));
        qApp->setStyleSheet(sheet);
    }

    void frame_shows_header_menus_subtitle_pages_and_status() {
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        QCOMPARE(window.windowTitle(), QStringLiteral("Loomtide Beta 0.2.2"));
        QCOMPARE(window.minimumSize(), QSize(900, 650));
        QCOMPARE(window.size(), QSize(1120, 790));
        QVERIFY(window.acceptDrops());
        QCOMPARE(window.session().store.path, data_directory() / "workflows.json");
        QVERIFY(!std::filesystem::exists(window.session().store.path));
        QCOMPARE(window.centralWidget()->objectName(), QStringLiteral("appRoot"));

        const auto label = [&](const char* name) { return window.findChild<QLabel*>(QString::fromLatin1(name)); };
        QVERIFY(label("logoMark") && label("title") && label("badge") && label("subtitle"));
        QCOMPARE(label("logoMark")->text(), QStringLiteral("L"));
        QCOMPARE(label("logoMark")->size(), QSize(36, 36));
        QCOMPARE(label("title")->text(), QStringLiteral("Loomtide"));
        QCOMPARE(label("badge")->text(), QStringLiteral("BETA 0.2.2"));
        QCOMPARE(label("subtitle")->text(),
                 QStringLiteral("Turn the spreadsheet steps you repeat into a one-click routine."));

        QStringList header_texts;
        for (QPushButton* button : window.findChildren<QPushButton*>(QStringLiteral("headerButton"))) {
            header_texts << button->text();
        }
        QCOMPARE(header_texts, (QStringList{QStringLiteral("Share feedback"), QStringLiteral("Privacy"),
                                            QStringLiteral("Help and logs")}));

        QStringList menus;
        for (QAction* menu : window.menuBar()->actions()) {
            QStringList entries;
            for (QAction* entry : menu->menu()->actions()) {
                entries << entry->text();
            }
            menus << menu->text() + QStringLiteral(": ") + entries.join(QStringLiteral(", "));
        }
        QCOMPARE(menus, (QStringList{QStringLiteral("Settings: Privacy"),
                                     QStringLiteral("Help: Privacy, Open logs folder, Share feedback")}));

        QCOMPARE(window.pages->count(), 3);
        QCOMPARE(window.pages->currentIndex(), 0);
        QCOMPARE(window.statusBar()->currentMessage(),
                 QStringLiteral("Your spreadsheet contents stay on this computer and are not uploaded to Loomtide."));

        // The workspace starts empty: no file, no result, every result button disabled.
        QCOMPARE(workspace_page(window).file_info->text(), QStringLiteral("No file loaded"));
        QCOMPARE(workspace_page(window).summary->text(),
                 QStringLiteral("Your result and a simple summary will appear here."));
        QVERIFY(!workspace_page(window).preview_tabs->isTabEnabled(1));
        for (QPushButton* button : {workspace_page(window).save_result_btn, workspace_page(window).save_auto_btn,
                                    workspace_page(window).open_saved_btn, workspace_page(window).open_folder_btn}) {
            QVERIFY2(!button->isEnabled(), qPrintable(button->text()));
        }
        QVERIFY(workspace_page(window).quick_clean_btn->isEnabled());
        QVERIFY(scripted.dialogs->calls.empty());
    }

    void closing_without_unsaved_changes_asks_nothing() {
        ScriptedWindow scripted;
        scripted.window->show();
        QVERIFY(scripted.window->close());
        QVERIFY(scripted.dialogs->calls.empty());
        QVERIFY(!scripted.window->isVisible());
    }

    void answering_no_keeps_the_window_and_every_field() {
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        window.show();
        window.session().set_dirty(true);
        window.session().file_path = std::filesystem::path("/somewhere/Orders.csv");
        window.session().dataframe = Table(3);
        window.session().set_result(Table(2));
        window.session().actions.push_back(Action{"remove_empty_rows", SettingValue::object()});
        window.pages->setCurrentIndex(1);
        scripted.dialogs->question_answers.push_back(QMessageBox::No);

        QVERIFY(!window.close());

        QCOMPARE(scripted.dialogs->calls.size(), std::size_t{1});
        const ui::DialogCall& asked = scripted.dialogs->calls.front();
        QCOMPARE(asked.kind, QStringLiteral("question"));
        QCOMPARE(asked.title, QStringLiteral("Unsaved changes"));
        QCOMPARE(asked.text, QStringLiteral("Close Loomtide and lose unsaved changes?"));
        QVERIFY(window.isVisible());
        QVERIFY(window.session().dirty());
        QVERIFY(window.session().file_path.has_value());
        QCOMPARE(window.session().dataframe->row_count(), std::size_t{3});
        QVERIFY(window.session().result().has_value());
        QCOMPARE(window.session().actions.size(), std::size_t{1});
        QCOMPARE(window.pages->currentIndex(), 1);
    }

    void answering_yes_closes_and_forgets_everything() {
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        window.show();
        window.session().set_dirty(true);
        window.session().file_path = std::filesystem::path("/somewhere/Orders.csv");
        window.session().dataframe = Table(3);
        window.session().set_saved_output(std::filesystem::path("/somewhere/Orders_Loomtide.xlsx"));
        window.workbench().publish_result(Table(2), {"Removed 1 empty row"});
        workspace_page(window).save_auto_btn->setEnabled(true);
        workspace_page(window).open_saved_btn->setEnabled(true);
        workspace_page(window).file_info->setText(QStringLiteral("Orders.csv"));
        workspace_page(window).findings->setText(QStringLiteral("A quick look at your file"));
        scripted.dialogs->question_answers.push_back(QMessageBox::Yes);

        QVERIFY(window.close());

        QVERIFY(!window.isVisible());
        QVERIFY(!window.session().dirty());
        QVERIFY(!window.session().file_path && !window.session().dataframe && !window.session().result() &&
                !window.session().saved_output());
        QVERIFY(!window.session().pending_workflow);
        QVERIFY(window.session().actions.empty() && window.session().workflows().empty());
        QCOMPARE(workspace_page(window).file_info->text(), QStringLiteral("No file loaded"));
        QCOMPARE(editor_page(window).file_bar->advanced_file->text(), QStringLiteral("No file loaded"));
        QVERIFY(workspace_page(window).findings->text().isEmpty());
        QCOMPARE(workspace_page(window).summary->text(),
                 QStringLiteral("Your result and a simple summary will appear here."));
        QCOMPARE(editor_page(window).preview->adv_summary->text(), QStringLiteral("Load a file to begin."));
        QVERIFY(!workspace_page(window).preview_tabs->isTabEnabled(1));
        QVERIFY(!editor_page(window).preview->advanced_tabs->isTabEnabled(1));
        for (QPushButton* button : {workspace_page(window).save_result_btn, workspace_page(window).save_auto_btn,
                                    workspace_page(window).open_saved_btn, workspace_page(window).open_folder_btn}) {
            QVERIFY2(!button->isEnabled(), qPrintable(button->text()));
        }
        QVERIFY(!editor_page(window).advanced_run->isEnabled());
        QCOMPARE(workspace_page(window).result_model->rowCount(), 0);
        QCOMPARE(window.pages->currentIndex(), 0);
    }

    void help_and_logs_recreates_the_log_folder_and_opens_it() {
        ScriptedWindow scripted;
        const QString logs = QDir(root_.path()).filePath(QStringLiteral("appdata/Loomtide/logs"));
        QDir(logs).removeRecursively();
        scripted.window->open_logs();
        QVERIFY(QFileInfo(logs).isDir());
        const auto opened = scripted.dialogs->calls_of(QStringLiteral("open_url"));
        QCOMPARE(opened.size(), std::size_t{1});
        QCOMPARE(QUrl(opened.front().text).toLocalFile(), logs);
    }

    void feedback_opens_the_questionnaire_or_says_whom_to_ask() {
        const QString questionnaire =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("BETA_FEEDBACK.md"));
        QFile::remove(questionnaire);
        {
            ScriptedWindow scripted;
            scripted.window->send_feedback();
            const auto warnings = scripted.dialogs->calls_of(QStringLiteral("warning"));
            QCOMPARE(warnings.size(), std::size_t{1});
            QCOMPARE(warnings.front().title, QStringLiteral("Feedback"));
            QCOMPARE(warnings.front().text,
                     QStringLiteral("Please share your feedback with the person who gave you Loomtide."));
            QVERIFY(scripted.dialogs->calls_of(QStringLiteral("open_url")).empty());
        }
        {
            QFile file(questionnaire);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("# Feedback\n");
            file.close();
            ScriptedWindow scripted;
            scripted.window->send_feedback();
            QFile::remove(questionnaire);
            const auto opened = scripted.dialogs->calls_of(QStringLiteral("open_url"));
            QCOMPARE(opened.size(), std::size_t{1});
            QCOMPARE(QUrl(opened.front().text).toLocalFile(), questionnaire);
            QVERIFY(scripted.dialogs->calls_of(QStringLiteral("warning")).empty());
        }
    }

private:
    QTemporaryDir root_;
};

QTEST_MAIN(WindowFrameTest)
#include "window_frame_test.moc"
