// The window's frame, the style and the close question, driven headless with scripted answers.
#include <algorithm>
#include <optional>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QtTest>

#include "core/logging_setup.h"
#include "core/table.h"
#include "ui/frame/style.h"
#include "ui/resource_folder.h"
#include "ui/widgets/data_frame_model.h"
#include "ui/widgets/line_capped_label.h"
#include "window_harness.h"

using loomtide::testing::ScriptedWindow;
using namespace loomtide;
using namespace loomtide::testing;

namespace {

// The sheet's rules in order; the focus rules follow the hover rules they win over, and the two
// after the plain disabled rule grey out disabled buttons of every named kind, whose own rules
// would otherwise win.
const QStringList EXPECTED_RULES = {
    R"(QMainWindow,QDialog,QWidget#appRoot{background:#fbfaf7;color:#26243a})",
    R"(QStackedWidget,QScrollArea,QScrollArea>QWidget>QWidget{background:transparent})",
    R"(QLabel{color:#26243a;background:transparent})",
    R"(QLabel#logoMark{background:#6f66d9;color:white;border-radius:12px;font-size:20px;font-weight:800})",
    R"(QLabel#title{font-size:27px;font-weight:750;color:#292640})",
    R"(QLabel#subtitle,QLabel#muted,QLabel#sectionHint{color:#747187})",
    R"(QLabel#subtitle{font-size:13px;margin-left:47px;margin-bottom:3px})",
    R"(QLabel#sectionHint{font-size:12px})",
    R"(QLabel#heading{font-size:18px;font-weight:650;color:#302d47;margin-top:2px})",
    R"(QLabel#eyebrow{font-size:10px;font-weight:750;color:#77708a;letter-spacing:1px})",
    R"(QLabel#badge{background:#eeebff;color:#655bd0;border-radius:10px;padding:4px 9px;font-size:10px;font-weight:750})",
    R"(QLabel#localPill{background:#ffffff;color:#696284;border:1px solid #ded9f2;border-radius:10px;padding:5px 9px;font-size:9px;font-weight:750})",
    R"(QLabel#heroTitle{font-size:18px;font-weight:700;color:#3a3556})",
    R"(QLabel#heroSubtitle{font-size:12px;color:#6f6986})",
    R"(QLabel#dialogTitle{font-size:23px;font-weight:700;color:#302d47})",
    R"(QLabel#welcomeText{font-size:13px;color:#5f5a70;line-height:1.4})",
    R"(QLabel#unsaved{color:#ab6120;font-weight:650})",
    R"(QLabel#findings{background:#fff5e8;border:1px solid #f4d8b7;border-radius:12px;padding:13px;color:#825834})",
    R"(QLabel#summary{background:#eef8f1;border:1px solid #cae8d2;border-radius:12px;padding:14px;color:#3b6650})",
    R"(QFrame#hero{background:#f0edff;border:1px solid #ded9fa;border-radius:14px})",
    R"(QPushButton{background:#ffffff;color:#403c55;border:1px solid #93909b;border-radius:10px;padding:9px 13px;text-align:center})",
    R"(QPushButton:hover{border-color:#8e86df;color:#554cbe;background:#faf9ff})",
    R"(QPushButton:pressed{background:#f0edff})",
    R"(QPushButton#headerButton,QPushButton#quietButton{background:transparent;border:1px solid transparent;color:#6e6980;padding:7px 10px})",
    R"(QPushButton#headerButton:hover,QPushButton#quietButton:hover{background:#f0edff;border-color:#e3dffc;color:#574fbb})",
    R"(QPushButton#primary{background:#7067db;color:white;border:none;font-weight:700;padding:11px 16px;border-radius:11px})",
    R"(QPushButton#primary:hover{background:#6258cc;color:white})",
    R"(QPushButton#softButton{background:#f1effc;color:#574f9f;border:1px solid #938ea6})",
    R"(QPushButton#softButton:hover{background:#e9e5fa;border-color:#948db1;color:#4d4597})",
    R"(QPushButton#warmButton{background:#fff2df;color:#8a5b2f;border:1px solid #a98d68;font-weight:650})",
    R"(QPushButton#warmButton:hover{background:#ffe9cc;border-color:#b28a58;color:#78491f})",
    R"(QPushButton#dangerQuiet{background:transparent;color:#a36161;border:1px solid transparent})",
    R"(QPushButton#dangerQuiet:hover{background:#fff0ef;border-color:#f1d1ce;color:#984e4e})",
    R"(QPushButton#template{text-align:left;padding:12px 16px;font-size:12px;font-weight:550;border-radius:13px;color:#39354e})",
    R"(QPushButton#template[tone="mint"]{background:#eaf8f1;border-color:#7b988b})",
    R"(QPushButton#template[tone="lavender"]{background:#f0edff;border-color:#938dae})",
    R"(QPushButton#template[tone="sky"]{background:#edf6fc;border-color:#8194a0})",
    R"(QPushButton#template[tone="peach"]{background:#fff0e8;border-color:#a68c7f})",
    R"(QPushButton#template[tone="butter"]{background:#fff8df;border-color:#9b9169})",
    R"(QPushButton#template[tone="rose"]{background:#fff0f3;border-color:#a58a92})",
    R"(QPushButton#template[tone="sage"]{background:#eef7e9;border-color:#86967d})",
    R"(QPushButton#template[tone="periwinkle"]{background:#eef1ff;border-color:#8b90a8})",
    R"(QPushButton#template:hover{border-color:#9088d4;color:#4f47a7})",
    R"(QPushButton:focus,QPushButton#softButton:focus,QPushButton#warmButton:focus,QPushButton#dangerQuiet:focus{border:2px solid #5d54c1;padding:8px 12px})",
    R"(QPushButton#headerButton:focus,QPushButton#quietButton:focus{border:2px solid #5d54c1;padding:6px 9px})",
    R"(QPushButton#template:focus{border:2px solid #5d54c1;padding:11px 15px})",
    R"(QPushButton#primary:focus{border:2px solid #1d1b31;padding:9px 14px})",
    R"(QPushButton:disabled{color:#aaa6b5;background:#f1f0ed;border-color:#e6e3dd})",
    R"(QPushButton#primary:disabled,QPushButton#softButton:disabled,QPushButton#warmButton:disabled,QPushButton#template:disabled{color:#aaa6b5;background:#f1f0ed;border:1px solid #e6e3dd})",
    R"(QPushButton#headerButton:disabled,QPushButton#quietButton:disabled,QPushButton#dangerQuiet:disabled{color:#b7b3c1;background:transparent;border-color:transparent})",
    R"(QLineEdit,QComboBox{background:#ffffff;border:1px solid #8a8691;border-radius:9px;padding:7px;selection-background-color:#9691b0;selection-color:#26243a})",
    R"(QLineEdit:focus,QComboBox:focus{border:2px solid #5d54c1;padding:6px})",
    R"(QListWidget{background:transparent;border:none;border-radius:10px;padding:2px;outline:none})",
    R"(QListWidget:focus{border:2px solid #5d54c1;padding:0px})",
    R"(QListWidget::item{background:#ffffff;color:#37334a;border:1px solid #e7e3eb;border-radius:10px;padding:10px 13px;margin:1px})",
    R"(QListWidget::item:hover{background:#f7f5ff;border-color:#d9d3f3})",
    R"(QListWidget::item:selected{background:#ece9ff;color:#4d45a1;border-color:#948cb6})",
    R"(QListWidget::item:focus{border:2px solid #26243a;padding:9px 12px})",
    R"(QTableView,QTableWidget{background:#ffffff;color:#39354b;border:1px solid #e2dee7;border-radius:10px;gridline-color:#eeebf0;padding:1px;selection-background-color:#928ea7;selection-color:#26243a})",
    R"(QTableView:focus,QTableWidget:focus{border:2px solid #5d54c1;padding:0px})",
    R"(QTableView::item:focus,QTableWidget::item:focus{border:2px solid #26243a})",
    R"(QHeaderView::section{background:#f5f2f8;color:#625d70;border:none;border-right:1px solid #e7e2ea;padding:8px;font-weight:650})",
    R"(QTabWidget::pane{border:1px solid #e1dce7;border-radius:10px;background:#ffffff;top:-1px})",
    R"(QTabBar::tab{background:#efedf2;color:#6e6a7a;border:none;padding:9px 20px;margin-right:2px;border-top-left-radius:8px;border-top-right-radius:8px})",
    R"(QTabBar::tab:selected{background:#ffffff;color:#5d54c1;font-weight:700;border-top:2px solid #5d54c1;padding-top:7px})",
    R"(QTabBar::tab:focus{border:2px solid #5d54c1;padding:7px 18px})",
    R"(QCheckBox,QRadioButton{spacing:8px;color:#4b475a;padding:3px})",
    R"(QCheckBox:focus,QRadioButton:focus{border:2px solid #5d54c1;border-radius:6px;padding:1px})",
    R"(QStatusBar{background:#f4f1eb;color:#6e6a7a;border-top:1px solid #e8e3da})",
};

/// The colours a widget's picture holds, drawn under the application's style.
QSet<QRgb> colours_of(QWidget& widget) {
    // grab() renders the widget with the application's style and sheet into a pixmap at its
    // current size, even if it was never shown. The pixmap is converted to a QImage so each pixel
    // can be read. A widget of zero size gives an empty image and so an empty set.
    const QImage picture = widget.grab().toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            // Each pixel's colour goes into the set, and repeats collapse. A colour counts as
            // present if even one pixel holds it, so thin text strokes and border pixels show up
            // as well as the fill.
            colours.insert(picture.pixel(x, y));
        }
    }
    // The callers only ask whether one exact colour is present or absent, so the set's order does
    // not matter.
    return colours;
}

/// The colour most of a widget's picture holds: its background.
QRgb commonest_colour(QWidget& widget) {
    // This takes its own grab, like colours_of, so each call reflects the widget's state at that
    // moment. That is how the button test reads a button before and after setEnabled(false).
    const QImage picture = widget.grab().toImage();
    QHash<QRgb, int> counts;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            // operator[] inserts a zero count the first time a colour is seen, so its first pixel
            // brings it to 1.
            ++counts[picture.pixel(x, y)];
        }
    }
    // The comparison looks at counts only, and the matching key is returned. For a 180×44 button,
    // 7920 pixels are counted, and the fill wins because it covers more of them than text and
    // border together. When two colours tie, the one returned depends on QHash's iteration order.
    return std::max_element(counts.keyValueBegin(), counts.keyValueEnd(),
                            [](const auto& a, const auto& b) { return a.second < b.second; })
        ->first;
}

}  // namespace

// QtTest runs each private slot as a test, in declaration order. The only state the slots share is
// root_, a temporary folder that lives as long as this object. Each test builds its own
// ScriptedWindow, and every dialog it would show is recorded in dialogs->calls instead.
class WindowFrameTest : public QObject {
    Q_OBJECT

private slots:
    // This runs once before every other slot. The user folders are moved under root_, so the later
    // tests look for the logs folder and the data store beneath root_.path().
    void initTestCase() { loomtide::testing::isolate_user_folders(root_); }

    void style_sets_fusion_font_and_all_rules() {
        // The test reads back what apply_style left on qApp: the application font, the sheet and,
        // once the sheet is cleared, the style underneath.
        ui::apply_style(*qApp);
        // No Windows fonts in the temporary Windows folder: the fallback family at point size 10.
        QCOMPARE(QApplication::font().family(), QStringLiteral("Sans Serif"));
        // Both the family and the point size must match. A font found with another size would fail
        // here, even if the family were right.
        QCOMPARE(QApplication::font().pointSize(), 10);
        // Every rule word for word and in its place: the order decides ties between equal selectors.
        const QString sheet = qApp->styleSheet();
        // Splitting on newlines with empty parts skipped means a trailing newline is tolerated.
        // Two rules on one line, a reworded rule or a changed order all make this list differ from
        // EXPECTED_RULES.
        QCOMPARE(sheet.split(QLatin1Char('\n'), Qt::SkipEmptyParts), EXPECTED_RULES);
        // The window takes its whole look from these rules. Two kinds of widget only narrow them: a
        // capped box's label, whose box is drawn by the box around it, and the row of result buttons,
        // which sit as low as the tabs beside them.
        {
            // The window lives only inside this block, so it is destroyed before the sheet is
            // cleared and restored below.
            ScriptedWindow scripted;
            // Building the window must leave the application-wide sheet exactly as apply_style set
            // it.
            QCOMPARE(qApp->styleSheet(), sheet);
            // The window itself carries no sheet of its own; all of its look comes from qApp.
            QVERIFY(scripted.window->styleSheet().isEmpty());
            QSet<const QWidget*> narrowing;
            // Each capped box contributes its inner label, not the box. The box itself is not in
            // the set, so its own sheet must stay empty.
            for (const ui::LineCappedLabel* box : scripted.window->findChildren<ui::LineCappedLabel*>()) {
                narrowing.insert(box->label());
            }
            // The row is found by its object name among all the window's descendants.
            narrowing.insert(scripted.window->findChild<QWidget*>(QStringLiteral("resultButtons")));
            // Three inner labels plus the row make 4 distinct widgets. Adding or removing a capped
            // box changes this count before the loop below runs.
            QCOMPARE(narrowing.size(), 4);  // findings, the workspace's summary, the editor's summary, the row
            for (const QWidget* widget : scripted.window->findChildren<QWidget*>()) {
                // This holds only when a widget has a sheet exactly when it is in narrowing. A
                // narrowing label with an empty sheet gives true != true, which fails. A plain
                // widget with its own sheet gives false != false, which also fails. The message
                // names the class and object name of the widget that broke the rule.
                QVERIFY2(widget->styleSheet().isEmpty() != narrowing.contains(widget),
                         qPrintable(widget->metaObject()->className() + QStringLiteral(" ") + widget->objectName()));
            }
        }
        // Under a style sheet the application's style is a wrapper; without it, the base shows:
        // Fusion, under the proxy that draws its indicators' edges.
        qApp->setStyleSheet(QString());
        // With the sheet cleared, qApp->style() is the installed proxy itself rather than the
        // sheet's wrapper, so the cast can succeed.
        const auto* base = qobject_cast<const QProxyStyle*>(qApp->style());
        QVERIFY(base != nullptr);
        // The proxy's base style must report the name "fusion".
        QCOMPARE(base->baseStyle()->name(), QStringLiteral("fusion"));
        // The sheet is put back so the tests that follow start from the same application state
        // that apply_style produced.
        qApp->setStyleSheet(sheet);
    }

    void a_disabled_button_of_every_named_kind_looks_disabled() {
        // The sheet is applied again, so this test does not depend on the previous slot restoring
        // it.
        ui::apply_style(*qApp);
        // A disabled button is drawn in the grey ink over the flat grey fill, or over nothing for
        // the kinds that have no fill; an unnamed button takes the plain disabled rule, a task card
        // loses its tone's fill.
        const QRgb grey_ink = qRgb(0xaa, 0xa6, 0xb5);
        // The two inks and the fill are the colours of the three disabled rules in EXPECTED_RULES.
        // quiet_ink belongs to the header, quiet and dangerQuiet kinds, which have no fill.
        const QRgb quiet_ink = qRgb(0xb7, 0xb3, 0xc1);
        const QRgb grey_fill = qRgb(0xf1, 0xf0, 0xed);
        // kind is the object name given to the button; the empty string stands for an unnamed
        // button, which only the plain disabled rule reaches.
        struct Case {
            const char* kind;
            QRgb ink;
            std::optional<QRgb> fill;  // none: the background stays as it was, transparent
        };
        // The five filled kinds must turn grey_fill. The three transparent kinds must keep the
        // commonest colour they had while enabled.
        const QList<Case> cases = {
            {"", grey_ink, grey_fill},
            {"primary", grey_ink, grey_fill},
            {"softButton", grey_ink, grey_fill},
            {"warmButton", grey_ink, grey_fill},
            {"template", grey_ink, grey_fill},
            {"quietButton", quiet_ink, std::nullopt},
            {"headerButton", quiet_ink, std::nullopt},
            {"dangerQuiet", quiet_ink, std::nullopt},
        };
        // The panel is named appRoot so the first rule's QWidget#appRoot selector matches it, as
        // it matches the window's central widget. The panel is never shown, because grab() works
        // on hidden widgets.
        QWidget panel;
        panel.setObjectName(QStringLiteral("appRoot"));
        for (const Case& c : cases) {
            // The button is created on the stack and is destroyed at the end of each pass, which
            // also removes it from the panel. The panel therefore holds one button at a time.
            QPushButton button(QStringLiteral("Save my result\u2026"), &panel);
            button.setObjectName(QString::fromLatin1(c.kind));
            // Every case gets the mint tone, but only the template rules select on it. The
            // template case therefore proves that disabling drops a tone's fill.
            button.setProperty("tone", QStringLiteral("mint"));  // only a task card's rules read it
            // A fixed size gives grab() pixels to read: 180 × 44 = 7920 of them, enough for the
            // fill to outnumber the text.
            button.resize(180, 44);
            const QRgb enabled_background = commonest_colour(button);
            // The ink must be absent while the button is enabled. Otherwise the check after
            // disabling could pass without the disabled rule doing anything.
            QVERIFY2(!colours_of(button).contains(c.ink), c.kind);
            button.setEnabled(false);
            // The disabled rule must put the ink into at least one pixel, which means the label
            // text was drawn in it.
            QVERIFY2(colours_of(button).contains(c.ink), c.kind);
            // The kind prefix sits on both sides of the comparison, so a failure shows which
            // button it was; an unnamed button shows as ": ".
            const QString kind = QString::fromLatin1(c.kind) + QStringLiteral(": ");
            // QColor(QRgb) ignores alpha, and name() gives "#rrggbb". The comparison is therefore
            // on the visible RGB only. For a transparent kind, the expected value is whatever the
            // enabled reading was.
            QCOMPARE(kind + QColor(commonest_colour(button)).name(),
                     kind + QColor(c.fill.value_or(enabled_background)).name());
        }
    }

    void frame_shows_header_menus_subtitle_pages_and_status() {
        // A fresh window is checked as it stands after construction, with nothing loaded and no
        // dialog shown.
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        QCOMPARE(window.windowTitle(), QStringLiteral("Loomtide Beta 0.2.2"));
        QCOMPARE(window.minimumSize(), QSize(900, 650));
        QCOMPARE(window.size(), QSize(1120, 790));
        QVERIFY(window.acceptDrops());
        // The store's path lies in the isolated data folder. Building the window must not create
        // the file.
        QCOMPARE(window.session().store.path, data_directory() / "workflows.json");
        QVERIFY(!std::filesystem::exists(window.session().store.path));
        QCOMPARE(window.centralWidget()->objectName(), QStringLiteral("appRoot"));

        // The lambda returns nullptr for a missing name. The QVERIFY below therefore checks all
        // four labels exist before any of their texts is read.
        const auto label = [&](const char* name) { return window.findChild<QLabel*>(QString::fromLatin1(name)); };
        QVERIFY(label("logoMark") && label("title") && label("badge") && label("subtitle"));
        QCOMPARE(label("logoMark")->text(), QStringLiteral("L"));
        QCOMPARE(label("logoMark")->size(), QSize(36, 36));
        QCOMPARE(label("title")->text(), QStringLiteral("Loomtide"));
        QCOMPARE(label("badge")->text(), QStringLiteral("BETA 0.2.2"));
        QCOMPARE(label("subtitle")->text(),
                 QStringLiteral("Turn the spreadsheet steps you repeat into a one-click routine."));

        QStringList header_texts;
        // Comparing a list rather than a set fixes the order in which findChildren yields the
        // header buttons, as well as their texts.
        for (QPushButton* button : window.findChildren<QPushButton*>(QStringLiteral("headerButton"))) {
            header_texts << button->text();
        }
        QCOMPARE(header_texts, (QStringList{QStringLiteral("Share feedback"), QStringLiteral("Privacy"),
                                            QStringLiteral("Help and logs")}));

        QStringList menus;
        // Each menu is flattened to "Title: entry, entry". One comparison then checks menu order,
        // entry order and every text together.
        for (QAction* menu : window.menuBar()->actions()) {
            QStringList entries;
            for (QAction* entry : menu->menu()->actions()) {
                entries << entry->text();
            }
            menus << menu->text() + QStringLiteral(": ") + entries.join(QStringLiteral(", "));
        }
        QCOMPARE(menus, (QStringList{QStringLiteral("Settings: Privacy"),
                                     QStringLiteral("Help: Privacy, Open logs folder, Share feedback")}));

        // Three pages, with the first one current.
        QCOMPARE(window.pages->count(), 3);
        QCOMPARE(window.pages->currentIndex(), 0);
        QCOMPARE(window.statusBar()->currentMessage(),
                 QStringLiteral("Your spreadsheet contents stay on this computer and are not uploaded to Loomtide."));

        // The workspace starts empty: no file, no result, every result button disabled.
        QCOMPARE(workspace_page(window).file_info->text(), QStringLiteral("No file loaded"));
        QCOMPARE(workspace_page(window).summary->text(),
                 QStringLiteral("Your result and a simple summary will appear here."));
        // Tab 1 of the preview stays disabled while there is no result.
        QVERIFY(!workspace_page(window).preview_tabs->isTabEnabled(1));
        for (QPushButton* button : {workspace_page(window).save_result_btn, workspace_page(window).save_auto_btn,
                                    workspace_page(window).open_saved_btn, workspace_page(window).open_folder_btn}) {
            QVERIFY2(!button->isEnabled(), qPrintable(button->text()));
        }
        // Quick clean is the one workspace button already enabled before any file is loaded.
        QVERIFY(workspace_page(window).quick_clean_btn->isEnabled());
        // Building and laying out the window made no dialog call at all.
        QVERIFY(scripted.dialogs->calls.empty());
    }

    void every_header_button_and_menu_entry_does_its_operation() {
        // The logs folder is expected under root_, where initTestCase moved the user folders.
        const QString logs = QDir(root_.path()).filePath(QStringLiteral("appdata/Loomtide/logs"));
        const QString privacy = QStringLiteral("dialog: Privacy");
        const QString log_folder = QStringLiteral("open_url: ") + logs;
        const QString feedback = QStringLiteral("warning: Feedback");
        struct Case {
            QString place;  // "header", or the menu that holds the entry
            QString text;
            QString operation;  // the one dialog call it makes
        };
        // "Privacy" appears in the header and in both menus, and it must make the same call from
        // each of the three places.
        const QList<Case> cases = {
            {QStringLiteral("header"), QStringLiteral("Share feedback"), feedback},
            {QStringLiteral("header"), QStringLiteral("Privacy"), privacy},
            {QStringLiteral("header"), QStringLiteral("Help and logs"), log_folder},
            {QStringLiteral("Settings"), QStringLiteral("Privacy"), privacy},
            {QStringLiteral("Help"), QStringLiteral("Privacy"), privacy},
            {QStringLiteral("Help"), QStringLiteral("Open logs folder"), log_folder},
            {QStringLiteral("Help"), QStringLiteral("Share feedback"), feedback},
        };
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        // A program folder with no questionnaire, nor a resource folder, beside it.
        window.program_folder = ui::to_path(QDir(root_.path()).filePath(QStringLiteral("bare/bin")));
        // press returns false when no control matches, and QVERIFY2 then reports the place and
        // text it looked for.
        const auto press = [&](const Case& c) {
            if (c.place == QStringLiteral("header")) {
                for (QPushButton* button : window.findChildren<QPushButton*>(QStringLiteral("headerButton"))) {
                    if (button->text() == c.text) {
                        // click() emits clicked synchronously, so any dialog call is recorded
                        // before press returns.
                        button->click();
                        return true;
                    }
                }
                return false;
            }
            for (QAction* menu : window.menuBar()->actions()) {
                for (QAction* entry : menu->menu()->actions()) {
                    // Both the menu title and the entry text must match. Without the title check,
                    // "Help / Privacy" could trigger the Settings entry instead.
                    if (menu->text() == c.place && entry->text() == c.text) {
                        entry->trigger();
                        return true;
                    }
                }
            }
            return false;
        };
        for (const Case& c : cases) {
            // The calls are cleared so that only this control's calls are compared.
            scripted.dialogs->clear_calls();
            const QString control = c.place + QStringLiteral(" / ") + c.text;
            QVERIFY2(press(c), qPrintable(control));
            QStringList made;
            for (const ui::DialogCall& call : scripted.dialogs->calls) {
                made << call.kind + QStringLiteral(": ") +
                            (call.kind == QStringLiteral("open_url") ? QUrl(call.text).toLocalFile() : call.title);
            }
            // The control name is on both sides, so a mismatch names the control. Two calls would
            // show as "a, b" and fail against the single expected operation.
            QCOMPARE(control + QStringLiteral(" -> ") + made.join(QStringLiteral(", ")),
                     control + QStringLiteral(" -> ") + c.operation);
        }
    }

    void closing_without_unsaved_changes_asks_nothing() {
        ScriptedWindow scripted;
        scripted.window->show();
        // close() returns true when the close event is accepted. With nothing unsaved, the window
        // must close without asking.
        QVERIFY(scripted.window->close());
        QVERIFY(scripted.dialogs->calls.empty());
        QVERIFY(!scripted.window->isVisible());
    }

    void answering_no_keeps_the_window_and_every_field() {
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        window.show();
        // The dirty flag is what makes close ask. The other fields are filled so the test can
        // prove they survive a refusal.
        window.session().set_dirty(true);
        window.session().file_path = std::filesystem::path("/somewhere/Orders.csv");
        window.session().dataframe = Table(3);
        window.session().set_result(Table(2));
        window.session().actions.push_back(Action{"remove_empty_rows", SettingValue::object()});
        window.pages->setCurrentIndex(1);
        // This queues the scripted reply to the one question close is expected to ask.
        scripted.dialogs->question_answers.push_back(QMessageBox::No);

        // Answering No rejects the close event, so close() returns false.
        QVERIFY(!window.close());

        // Exactly one dialog call is allowed: the question itself, with the title and text checked
        // below.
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
        // The second page, chosen before closing, is still current.
        QCOMPARE(window.pages->currentIndex(), 1);
    }

    void answering_yes_closes_and_forgets_everything() {
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        window.show();
        window.session().set_dirty(true);
        window.session().file_path = std::filesystem::path("/somewhere/Orders.csv");
        window.session().dataframe = Table(3);
        // Both the session and the widgets are filled: the result goes through the workbench, and
        // the buttons and labels are set directly. A close after Yes must reset both sides.
        window.session().set_saved_output(std::filesystem::path("/somewhere/Orders_Loomtide.xlsx"));
        window.workbench().publish_result(Table(2), {"Removed 1 empty row"});
        workspace_page(window).save_auto_btn->setEnabled(true);
        workspace_page(window).open_saved_btn->setEnabled(true);
        workspace_page(window).file_info->setText(QStringLiteral("Orders.csv"));
        workspace_page(window).findings->setText(QStringLiteral("A quick look at your file"));
        scripted.dialogs->question_answers.push_back(QMessageBox::Yes);

        // Yes accepts the close event, so close() returns true.
        QVERIFY(window.close());

        QVERIFY(!window.isVisible());
        QVERIFY(!window.session().dirty());
        // Every optional part of the session is cleared, down to the saved output path.
        QVERIFY(!window.session().file_path && !window.session().dataframe && !window.session().result() &&
                !window.session().saved_output());
        QVERIFY(!window.session().pending_workflow);
        QVERIFY(window.session().actions.empty() && window.session().workflows().empty());
        // Both pages return to the texts a fresh window shows, and the preview tabs and buttons
        // are disabled again.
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
        // The result model has no rows left to show.
        QCOMPARE(workspace_page(window).result_model->rowCount(), 0);
        QCOMPARE(window.pages->currentIndex(), 0);
    }

    void help_and_logs_recreates_the_log_folder_and_opens_it() {
        ScriptedWindow scripted;
        const QString logs = QDir(root_.path()).filePath(QStringLiteral("appdata/Loomtide/logs"));
        // The logs folder is removed first, so open_logs has to create it again before it can open
        // it.
        QDir(logs).removeRecursively();
        scripted.window->open_logs();
        QVERIFY(QFileInfo(logs).isDir());
        // calls_of keeps only the recorded calls of one kind; exactly one open_url call is
        // expected.
        const auto opened = scripted.dialogs->calls_of(QStringLiteral("open_url"));
        QCOMPARE(opened.size(), std::size_t{1});
        // toLocalFile turns the recorded file URL back into a path, which can then be compared
        // with logs as text.
        QCOMPARE(QUrl(opened.front().text).toLocalFile(), logs);
    }

    void feedback_opens_the_questionnaire_or_says_whom_to_ask() {
        const QString questionnaire =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("BETA_FEEDBACK.md"));
        // The file is removed so the first block starts with no questionnaire. If it is already
        // missing, the false return is ignored.
        QFile::remove(questionnaire);
        {
            // Each block builds its own window, so its recorded calls never mix with the other
            // block's.
            ScriptedWindow scripted;
            scripted.window->send_feedback();
            const auto warnings = scripted.dialogs->calls_of(QStringLiteral("warning"));
            QCOMPARE(warnings.size(), std::size_t{1});
            QCOMPARE(warnings.front().title, QStringLiteral("Feedback"));
            QCOMPARE(warnings.front().text,
                     QStringLiteral("Please share your feedback with the person who gave you Loomtide."));
            // The warning replaces opening anything: no open_url call may accompany it.
            QVERIFY(scripted.dialogs->calls_of(QStringLiteral("open_url")).empty());
        }
        {
            QFile file(questionnaire);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The content does not matter; only the file's existence beside the executable is
            // tested.
            file.write("# Feedback\n");
            file.close();
            ScriptedWindow scripted;
            scripted.window->send_feedback();
            // The file is removed right after send_feedback, once the open_url call is already
            // recorded, so it is gone before the checks and later tests.
            QFile::remove(questionnaire);
            const auto opened = scripted.dialogs->calls_of(QStringLiteral("open_url"));
            QCOMPARE(opened.size(), std::size_t{1});
            QCOMPARE(QUrl(opened.front().text).toLocalFile(), questionnaire);
            // Opening the file replaces the warning.
            QVERIFY(scripted.dialogs->calls_of(QStringLiteral("warning")).empty());
        }
    }

    void the_questionnaire_is_looked_for_beside_the_executable_then_in_the_resources() {
        // An installed layout: the program in bin, its resources in share/loomtide.
        const QString prefix = QDir(root_.path()).filePath(QStringLiteral("prefix"));
        const std::filesystem::path bin = ui::to_path(prefix + QStringLiteral("/bin"));
        const std::filesystem::path resources = ui::to_path(prefix + QStringLiteral("/share/loomtide"));
        // Both folders must exist before resource_folder_for is asked. With both in place, bin
        // maps to share/loomtide.
        QVERIFY(QDir().mkpath(ui::to_qstring(bin)) && QDir().mkpath(ui::to_qstring(resources)));
        QCOMPARE(ui::to_qstring(ui::resource_folder_for(bin)), ui::to_qstring(resources));
        // The same file name is written in both places, so only the folder it sits in decides
        // which one opens.
        const std::string name = ui::FEEDBACK_FILE;
        // What "Share feedback" opens for a program run from bin.
        ScriptedWindow scripted;
        scripted.window->program_folder = bin;
        // The lambda clears earlier calls and returns the single opened path. Zero or several
        // open_url calls both read as "nothing".
        const auto opened = [&] {
            scripted.dialogs->clear_calls();
            scripted.window->send_feedback();
            const auto urls = scripted.dialogs->calls_of(QStringLiteral("open_url"));
            return urls.size() == 1 ? QUrl(urls.front().text).toLocalFile() : QStringLiteral("nothing");
        };

        // Neither folder holds the file yet, so nothing opens.
        QCOMPARE(opened(), QStringLiteral("nothing"));
        write_text(ui::to_qstring(resources / name), "# Installed\n");
        // With the file only in the resources, that copy opens.
        QCOMPARE(opened(), ui::to_qstring(resources / name));
        write_text(ui::to_qstring(bin / name), "# Handed over\n");
        // With a file in both places, the copy beside the executable wins over the resources.
        QCOMPARE(opened(), ui::to_qstring(bin / name));
        // A folder of that name is no questionnaire.
        std::filesystem::remove(bin / name);
        std::filesystem::create_directory(bin / name);
        // A directory at bin/name is passed over, so the search falls through to the copy in the
        // resources.
        QCOMPARE(opened(), ui::to_qstring(resources / name));
    }

private:
    // QTemporaryDir creates a unique folder when the test object is built and removes it, with its
    // contents, when the object is destroyed.
    QTemporaryDir root_;
};

// QTEST_MAIN supplies main, creates the application and runs every private slot. The moc include
// is needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(WindowFrameTest)
#include "window_frame_test.moc"
