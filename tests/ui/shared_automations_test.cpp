// The window beside other windows and command-line runs that save the same automation file: it
// follows the file when another process replaces it, and a change of an automation that was
// changed elsewhere is refused with the user's edit kept.
#include <QComboBox>
#include <QListWidget>
#include <QtTest>

#include "core/logging_setup.h"
#include "storage/workflow_change.h"
#include "storage/workflow_store.h"
#include "window_harness.h"

using loomtide::testing::ScriptedWindow;
using namespace loomtide;
using namespace loomtide::testing;

namespace {

Workflow automation(const std::string& name, std::size_t steps = 1) {
    Workflow workflow;
    workflow.name = name;
    workflow.actions.assign(steps, Action{"remove_empty_rows", SettingValue::object()});
    return workflow;
}

std::filesystem::path automation_file() {
    return data_directory() / "workflows.json";
}

/// Another process's change: a store of its own over the same file.
void change_elsewhere(const WorkflowChange& change) {
    WorkflowStore(automation_file()).apply(change);
}

QStringList list_texts(ui::MainWindow& window) {
    QStringList texts;
    const QListWidget* list = automation_list(window).automation_list;
    for (int row = 0; row < list->count(); ++row) {
        texts << list->item(row)->text();
    }
    return texts;
}

QString conflict_message(const char* name) {
    return QStringLiteral(
               "\u201c%1\u201d was changed in another Loomtide window, so your change was not saved. Your "
               "version is still here.")
        .arg(QString::fromUtf8(name));
}

}  // namespace

class SharedAutomationsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { isolate_user_folders(root_); }

    void init() {
        std::filesystem::remove_all(data_directory());
        QSettings settings;
        settings.clear();
        settings.setValue(QStringLiteral("welcome_0_2_shown"), true);
        WorkflowStore(automation_file()).save_all({automation("Monday"), automation("Friday")});
    }

    void a_file_replaced_elsewhere_is_shown_with_the_selection_and_the_edit_kept() {
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        ui::AdvancedPage& editor = editor_page(window);
        automation_list(window).automation_list->setCurrentRow(1);
        editor.workflow_combo->setCurrentIndex(2);
        window.session().actions.push_back(Action{"remove_empty_rows", SettingValue::object()});
        editor.mark_dirty();

        change_elsewhere(WorkflowChange::add(automation("Tuesday")));
        change_elsewhere(WorkflowChange::remove(automation("Monday")));
        QTRY_COMPARE(list_texts(window), (QStringList{QStringLiteral("Friday"), QStringLiteral("Tuesday")}));
        QCOMPARE(window.session().workflows().size(), std::size_t{2});
        // Friday is still listed, so it stays selected and chosen; the editor's steps stay unsaved.
        QCOMPARE(automation_list(window).automation_list->currentRow(), 0);
        QCOMPARE(editor.workflow_combo->currentText(), QStringLiteral("Friday"));
        QCOMPARE(window.session().actions.size(), std::size_t{2});
        QVERIFY(window.session().dirty());

        // Once Friday is gone too, nothing stays selected and the editor offers a new automation.
        change_elsewhere(WorkflowChange::remove(automation("Friday")));
        QTRY_COMPARE(list_texts(window), QStringList{QStringLiteral("Tuesday")});
        QCOMPARE(automation_list(window).automation_list->currentRow(), -1);
        QCOMPARE(editor.workflow_combo->currentIndex(), 0);
        QCOMPARE(window.session().actions.size(), std::size_t{2});
        QVERIFY(scripted.dialogs->calls.empty());
    }

    void the_window_s_own_changes_merge_with_those_made_elsewhere() {
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        // Saved elsewhere while the window had not yet read it again: the window's rename of
        // Monday keeps it.
        change_elsewhere(WorkflowChange::add(automation("Tuesday")));
        automation_list(window).automation_list->setCurrentRow(0);
        scripted.dialogs->text_answers.push_back(QStringLiteral("Weekday"));
        automation_list(window).rename_selected();
        const QStringList merged{QStringLiteral("Weekday"), QStringLiteral("Friday"), QStringLiteral("Tuesday")};
        QCOMPARE(list_texts(window), merged);
        QCOMPARE(WorkflowStore(automation_file()).load().size(), std::size_t{3});
        QVERIFY(scripted.dialogs->calls_of(QStringLiteral("warning")).empty());
    }

    void a_change_of_an_automation_changed_elsewhere_is_refused_and_the_edit_kept() {
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        ui::AdvancedPage& editor = editor_page(window);

        // A rename of an automation another process has just deleted.
        change_elsewhere(WorkflowChange::remove(automation("Friday")));
        automation_list(window).automation_list->setCurrentRow(1);
        scripted.dialogs->text_answers.push_back(QStringLiteral("Weekend"));
        automation_list(window).rename_selected();
        auto warnings = scripted.dialogs->calls_of(QStringLiteral("warning"));
        QCOMPARE(warnings.size(), std::size_t{1});
        QCOMPARE(warnings.back().title, QStringLiteral("Unable to save automation"));
        QCOMPARE(warnings.back().text, conflict_message("Friday"));
        // The window's version stays shown until it reads the file again; nothing was written.
        QCOMPARE(list_texts(window), (QStringList{QStringLiteral("Monday"), QStringLiteral("Friday")}));
        QCOMPARE(WorkflowStore(automation_file()).load().size(), std::size_t{1});
        QVERIFY(!window.session().store.has_pending_changes());
        QTRY_COMPARE(list_texts(window), QStringList{QStringLiteral("Monday")});

        // The editor's save of an automation another process has just changed.
        editor.workflow_combo->setCurrentIndex(1);
        window.session().actions.push_back(Action{"remove_empty_rows", SettingValue::object()});
        editor.mark_dirty();
        change_elsewhere(WorkflowChange::replace(automation("Monday"), automation("Monday", 3)));
        editor.save_advanced();
        warnings = scripted.dialogs->calls_of(QStringLiteral("warning"));
        QCOMPARE(warnings.size(), std::size_t{2});
        QCOMPARE(warnings.back().text, conflict_message("Monday"));
        QCOMPARE(window.session().actions.size(), std::size_t{2});
        QVERIFY(window.session().dirty());
        QCOMPARE(editor.unsaved->text(), QStringLiteral("\u25cf Unsaved changes"));
        QCOMPARE(WorkflowStore(automation_file()).load().front().actions.size(), std::size_t{3});

        // Once the window has read the file again, the same save replaces the new version.
        QTRY_COMPARE(window.session().workflows().front().actions.size(), std::size_t{3});
        editor.save_advanced();
        QCOMPARE(scripted.dialogs->calls_of(QStringLiteral("warning")).size(), std::size_t{2});
        QVERIFY(!window.session().dirty());
        QCOMPARE(WorkflowStore(automation_file()).load().front().actions.size(), std::size_t{2});
    }

private:
    QTemporaryDir root_;
};

QTEST_MAIN(SharedAutomationsTest)
#include "shared_automations_test.moc"
