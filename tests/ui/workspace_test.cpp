// The workspace on the real window: dropping and choosing files, the file line and findings,
// the quick clean and the result state, driven headless with scripted dialog answers.
#include <QDropEvent>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

#include "core/logging_setup.h"
#include "file_io/export.h"
#include "support/table_builder.h"
#include "support/temp_dir.h"
#include "ui/paths.h"
#include "ui/widgets/bar_chart.h"
#include "ui/widgets/data_frame_model.h"
#include "ui/widgets/line_capped_label.h"
#include "window_harness.h"

using loomtide::testing::ScriptedWindow;
using namespace loomtide;
using namespace loomtide::testing;

namespace {

/// 12,500 distinct rows of 7 columns (no name looks like an identifier) with 1,500 empty notes.
QByteArray orders_csv() {
    // Each row's Qty is its own index, so no two rows are equal. Every 25 rows, the first three (i
    // % 25 of 0, 1 or 2) get an empty note: 12,500 / 25 = 500 groups × 3 = 1,500 missing values,
    // the count the findings report.
    QByteArray text = "Region,Product,Qty,Price,Shipped,Note,Flag\n";
    for (int i = 0; i < 12500; ++i) {
        const QByteArray note = i % 25 < 3 ? QByteArray() : QByteArray("ok");
        text += "North,Tea," + QByteArray::number(i) + ",2.5,2024-03-01," + note + ",yes\n";
    }
    return text;
}

// Returns a new QMimeData that the caller owns; both callers wrap it in a unique_ptr, because the
// drag and drop events only point at it.
QMimeData* urls_of(const QStringList& paths) {
    auto* mime = new QMimeData();
    QList<QUrl> urls;
    for (const QString& path : paths) {
        urls << QUrl::fromLocalFile(path);
    }
    mime->setUrls(urls);
    return mime;
}

// Calls the window's drag-enter handler directly, with no event dispatch, and reports whether the
// handler accepted the drag.
bool drag_accepted(ui::MainWindow& window, const QStringList& paths) {
    std::unique_ptr<QMimeData> mime(urls_of(paths));
    QDragEnterEvent event(QPoint(10, 10), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    // Cleared first, so that any acceptance seen afterwards comes from the handler alone and not
    // from the event's initial state.
    event.setAccepted(false);
    window.dragEnterEvent(&event);
    return event.isAccepted();
}

// Delivers only the drop, straight to the handler, with no drag-enter before it; the window's drop
// handling therefore must not rely on an earlier accepted drag.
void drop(ui::MainWindow& window, const QStringList& paths) {
    std::unique_ptr<QMimeData> mime(urls_of(paths));
    QDropEvent event(QPointF(10, 10), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    window.dropEvent(&event);
}

// The spacer the workspace's file line puts between its parts, e.g. "Orders.csv", "12,500 rows"
// and "7 columns".
const QString SEPARATOR = QStringLiteral("   \u00b7   ");

/// True when text shows in the bands of `box` above and below its lines, where only its padding
/// belongs: a dark pixel there is part of a line cut by the box's edge. The scroll bar's side is
/// left out.
bool text_in_padding(QWidget& box) {
    // Only the middle rows are skipped. For a 100-pixel-high picture, y runs over 2..12 and
    // 87..97, leaving out the two-pixel frame at each edge.
    const QImage picture = box.grab().toImage();
    const int band = 13;
    for (int y = 2; y < picture.height() - 2; ++y) {
        if (y >= band && y < picture.height() - band) {
            continue;
        }
        // Starts 12 pixels in, past the left margin, and stops 30 pixels short of the right edge,
        // where the scroll bar is drawn. Any pixel with lightness under 180 counts as text.
        for (int x = 12; x < picture.width() - 30; ++x) {
            if (QColor(picture.pixel(x, y)).lightness() < 180) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

class WorkspaceTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before every other slot. It builds all fixture files in a temporary folder that is
    // removed when the test object is destroyed.
    void initTestCase() {
        isolate_user_folders_and_log(root_);
        folder_ = fixture_folder(root_);
        // Seven columns, none of them identifier-like, and 1,500 empty notes: the large file
        // behind the preview and findings checks.
        orders_ = path(QStringLiteral("Orders.csv"));
        write_text(orders_, orders_csv());
        tidy_ = path(QStringLiteral("Tidy.csv"));
        // Three distinct rows and no gaps, so a quick clean leaves all three rows.
        write_text(tidy_, "Region,Qty\nNorth,1\nSouth,2\nEast,3\n");
        const Table sheet = make_table({{"Region", {T("North"), T("South")}}, {"Qty", {I(1), I(2)}}});
        // The workbook is saved under a lower-case extension and then renamed, so every test that
        // uses book_ opens a file whose extension is upper-case.
        book_ = path(QStringLiteral("Book.XLSX"));
        save_table(sheet, ui::to_path(path(QStringLiteral("Book.xlsx"))));
        QVERIFY(QFile::rename(path(QStringLiteral("Book.xlsx")), book_));
        // Six lines of findings and columns wider than the window.
        QByteArray messy = "Order ID,Customer ID,New Department,Contact e-mail address,Delivery instructions\n,,,,\n";
        // One empty row, then ids 0..29 followed by 0..9 again: 41 data rows, 1 empty and 10
        // duplicates, 30 left after cleaning. The long cells make the columns wider than the
        // window.
        for (int i = 0; i < 40; ++i) {
            const QByteArray id = QByteArray::number(i % 30);
            messy += id + ",C" + id + ",Customer Success,margaret.oyelaran" + id +
                     "@example.com,Leave at the back door unless it rains; then ring twice\n";
        }
        messy_ = path(QStringLiteral("Messy.csv"));
        write_text(messy_, messy);
        // The second sheet holds only row 1 of the first, so the two sheets differ.
        two_sheets_ = path(QStringLiteral("Two.xlsx"));
        save_workbook_sheets({{"First", sheet}, {"Second", sheet.gather_rows(RowIndices{1})}},
                             ui::to_path(two_sheets_));
    }

    // A successful drop asks no dialog and switches the pages to index 1, the workspace; page 0 is
    // where the window starts.
    void dropped_csv_fills_file_line_findings_and_preview() {
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        drop(window, {orders_});

        QVERIFY(scripted.dialogs->calls.empty());
        QCOMPARE(window.pages->currentIndex(), 1);
        QCOMPARE(workspace_page(window).file_info->text(), QStringLiteral("Orders.csv") + SEPARATOR +
                                                               QStringLiteral("12,500 rows") + SEPARATOR +
                                                               QStringLiteral("7 columns"));
        QCOMPARE(workspace_page(window).findings->text(),
                 QStringLiteral("A quick look at your file\n\u2022 1,500 missing values"));
        QCOMPARE(window.session().dataframe->row_count(), std::size_t{12500});
        QCOMPARE(ui::to_qstring(*window.session().file_path), orders_);

        // The preview holds the first 100 rows only, numbered from 1, every second row tinted.
        ui::DataFrameModel& model = *workspace_page(window).original_model;
        // Only 100 of the 12,500 rows are previewed, while the session's table still holds them
        // all.
        QCOMPARE(model.rowCount(), 100);
        QCOMPARE(model.columnCount(), 7);
        QCOMPARE(model.headerData(0, Qt::Vertical).toString(), QStringLiteral("1"));
        QCOMPARE(model.headerData(99, Qt::Vertical).toString(), QStringLiteral("100"));
        QCOMPARE(model.headerData(6, Qt::Horizontal).toString(), QStringLiteral("Flag"));
        QCOMPARE(model.data(model.index(99, 2)).toString(), QStringLiteral("99"));
        // Row 0 is one of the empty notes, because 0 % 25 is below 3.
        QCOMPARE(model.data(model.index(0, 5)).toString(), QString());  // a missing note previews empty
        QVERIFY(!model.data(model.index(0, 0), Qt::BackgroundRole).isValid());
        // Row 0 has no background and row 1 is tinted, so the tint falls on odd row indices, i.e.
        // every second row as numbered on screen.
        QCOMPARE(model.data(model.index(1, 0), Qt::BackgroundRole).value<QColor>(), QColor(QStringLiteral("#f8fafc")));
        QVERIFY(!model.data(model.index(1, 0), Qt::ToolTipRole).isValid());
        QCOMPARE(workspace_page(window).preview_tabs->currentIndex(), 0);
        // The Result tab stays disabled until a result is published.
        QVERIFY(!workspace_page(window).preview_tabs->isTabEnabled(1));
    }

    // Only the first URL decides. A spreadsheet followed by a text file is accepted; the same pair
    // in the other order, or an empty list, is refused.
    void drag_accepts_spreadsheets_by_first_url_only() {
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        QVERIFY(drag_accepted(window, {book_}));
        QVERIFY(drag_accepted(window, {orders_, path(QStringLiteral("notes.txt"))}));
        // notes.txt is never written, so this refusal does not depend on reading the file's
        // contents.
        QVERIFY(!drag_accepted(window, {path(QStringLiteral("notes.txt"))}));
        QVERIFY(!drag_accepted(window, {path(QStringLiteral("notes.txt")), orders_}));
        QVERIFY(!drag_accepted(window, {}));

        // A drop the drag would refuse leaves the session without a file and keeps the window on
        // page 0.
        drop(window, {path(QStringLiteral("notes.txt"))});
        QVERIFY(!window.session().file_path);
        QCOMPARE(window.pages->currentIndex(), 0);
    }

    void two_dropped_files_open_only_the_first() {
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        // Tidy.csv comes first and has 3 rows; the 12,500-row Orders.csv is ignored without any
        // question being asked.
        drop(window, {tidy_, orders_});
        QCOMPARE(ui::to_qstring(*window.session().file_path), tidy_);
        QCOMPARE(window.session().dataframe->row_count(), std::size_t{3});
        QVERIFY(scripted.dialogs->calls.empty());
    }

    void sheet_part_only_when_chosen_through_the_sheet_chooser() {
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        // A workbook of one sheet needs no question; its sheet still shows in the file line.
        const ui::SheetChoice choice = window.workbench().choose_sheet(ui::to_path(book_));
        QVERIFY(!choice.cancelled);
        QCOMPARE(choice.sheet, std::optional<std::string>("Sheet1"));
        window.workbench().open_file(ui::to_path(book_), choice.sheet);
        const QString described = QStringLiteral("Book.XLSX") + SEPARATOR + QStringLiteral("2 rows") + SEPARATOR +
                                  QStringLiteral("2 columns");
        // A sheet passed to open_file adds a fourth part, "Sheet: Sheet1", to the file line.
        QCOMPARE(workspace_page(window).file_info->text(), described + SEPARATOR + QStringLiteral("Sheet: Sheet1"));
        QCOMPARE(workspace_page(window).findings->text(),
                 QStringLiteral("Your file already looks tidy \u2014 no obvious empty rows or duplicates found."));

        // Dropping the same workbook passes no chosen sheet, so the line falls back to three
        // parts.
        drop(window, {book_});
        QCOMPARE(workspace_page(window).file_info->text(), described);
        QVERIFY(scripted.dialogs->calls.empty());
    }

    void several_sheets_are_offered_in_workbook_order() {
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        // Queued answer for the next choose_item dialog; the scripted service hands out one answer
        // per question.
        scripted.dialogs->item_answers.push_back(QStringLiteral("Second"));
        const ui::SheetChoice chosen = window.workbench().choose_sheet(ui::to_path(two_sheets_));
        QVERIFY(!chosen.cancelled);
        QCOMPARE(chosen.sheet, std::optional<std::string>("Second"));
        const auto asked = scripted.dialogs->calls_of(QStringLiteral("choose_item"));
        QCOMPARE(asked.size(), std::size_t{1});
        QCOMPARE(asked.front().title, QStringLiteral("Choose a sheet"));
        QCOMPARE(asked.front().text, QStringLiteral("Which sheet should Loomtide use?"));
        // The items follow the workbook's sheet order, "First" before "Second".
        QCOMPARE(asked.front().items, (QStringList{QStringLiteral("First"), QStringLiteral("Second")}));

        // The answer queue is empty now, so this second question comes back cancelled.
        const ui::SheetChoice cancelled = window.workbench().choose_sheet(ui::to_path(two_sheets_));
        QVERIFY(cancelled.cancelled);
        // A CSV file has no sheets, so no sheet is chosen and nothing is asked.
        QCOMPARE(window.workbench().choose_sheet(ui::to_path(tidy_)).sheet, std::nullopt);
    }

    void tidy_with_no_file_does_nothing_and_on_a_tidy_file_shows_equal_counts() {
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        // With no table loaded, the quick clean makes no result, shows no dialog and leaves the
        // summary's placeholder and page 0 as they were.
        workspace_page(window).quick_clean();
        QVERIFY(!window.session().result());
        QVERIFY(scripted.dialogs->calls.empty());
        QCOMPARE(workspace_page(window).summary->text(),
                 QStringLiteral("Your result and a simple summary will appear here."));
        QCOMPARE(window.pages->currentIndex(), 0);

        drop(window, {tidy_});
        workspace_page(window).quick_clean_btn->click();
        QVERIFY(scripted.dialogs->calls.empty());
        QCOMPARE(window.session().result()->row_count(), std::size_t{3});
        // Only the first four lines are pinned: the headline, a blank line and the input and
        // output counts. The lines after them are not checked.
        const QStringList lines = workspace_page(window).summary->text().split(QLatin1Char('\n'));
        QVERIFY2(lines.size() >= 4, qPrintable(workspace_page(window).summary->text()));
        QCOMPARE(lines.mid(0, 4),
                 (QStringList{QStringLiteral("All done \u2014 your automation ran successfully."), QString(),
                              QStringLiteral("\u2022 Input: 3 rows"), QStringLiteral("\u2022 Output: 3 rows")}));
        QCOMPARE(workspace_page(window).preview_tabs->currentIndex(), 1);
        QVERIFY(workspace_page(window).preview_tabs->isTabEnabled(1));
        QVERIFY(workspace_page(window).save_result_btn->isEnabled());
        // The quick clean leaves a pending workflow named "Quick clean", yet the button that saves
        // an automation stays off.
        QVERIFY(!workspace_page(window).save_auto_btn->isEnabled());  // only a guided task offers to remember
        QCOMPARE(window.session().pending_workflow->name, std::string("Quick clean"));
        QCOMPARE(workspace_page(window).result_model->rowCount(), 3);

        // The log goes to the temporary data folder set up in initTestCase; the run's row counts
        // before and after are written as one INFO line.
        const std::string log = read_file(*attached_log_file());
        QVERIFY(log.find("INFO Ran automation kind=steps before_rows=3 after_rows=3") != std::string::npos);
    }

    void another_file_clears_the_result_but_keeps_the_summary() {
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        drop(window, {orders_});
        // Publishes the loaded table as its own result with two summary lines; each becomes a
        // bullet under the headline.
        window.workbench().publish_result(*window.session().dataframe, {"Input: 12,500 rows", "Output: 12,500 rows"});
        const QString summary = workspace_page(window).summary->text();
        QCOMPARE(summary, QStringLiteral("All done \u2014 your automation ran successfully.\n\n"
                                         "\u2022 Input: 12,500 rows\n\u2022 Output: 12,500 rows"));
        QVERIFY(workspace_page(window).preview_tabs->isTabEnabled(1));
        QCOMPARE(workspace_page(window).preview_tabs->currentIndex(), 1);
        QVERIFY(workspace_page(window).save_result_btn->isEnabled());
        // These buttons are switched on by hand so that the next drop is seen to turn them off,
        // not merely leave them off.
        workspace_page(window).save_auto_btn->setEnabled(true);
        workspace_page(window).open_saved_btn->setEnabled(true);
        workspace_page(window).open_folder_btn->setEnabled(true);

        drop(window, {tidy_});

        // Loading another file drops the result, the pending workflow and any saved output, and
        // goes back to the Original tab.
        QVERIFY(!window.session().result() && !window.session().pending_workflow && !window.session().saved_output());
        QVERIFY(!workspace_page(window).preview_tabs->isTabEnabled(1));
        QCOMPARE(workspace_page(window).preview_tabs->currentIndex(), 0);
        QCOMPARE(workspace_page(window).result_model->rowCount(), 0);
        for (QPushButton* button : {workspace_page(window).save_result_btn, workspace_page(window).save_auto_btn,
                                    workspace_page(window).open_saved_btn, workspace_page(window).open_folder_btn}) {
            QVERIFY2(!button->isEnabled(), qPrintable(button->text()));
        }
        // The summary text from the earlier run stays as it was after the new file loads.
        QCOMPARE(workspace_page(window).summary->text(), summary);
    }

    void a_failed_read_leaves_no_current_table() {
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        drop(window, {tidy_});
        const QString described = workspace_page(window).file_info->text();
        const QString broken = path(QStringLiteral("Broken.xlsx"));
        // A file with a workbook extension but text inside, so reading it fails.
        write_text(broken, "this is not a workbook");

        drop(window, {broken});

        const auto warnings = scripted.dialogs->calls_of(QStringLiteral("warning"));
        QCOMPARE(warnings.size(), std::size_t{1});
        QCOMPARE(warnings.front().title, QStringLiteral("Unable to open this file"));
        QVERIFY(!warnings.front().text.isEmpty());
        // After the failed read the session has no table, but it still names the broken file. The
        // preview is emptied while the file line keeps the previous file's description.
        QVERIFY(!window.session().dataframe);
        QCOMPARE(ui::to_qstring(*window.session().file_path), broken);
        QCOMPARE(workspace_page(window).original_model->rowCount(), 0);
        QCOMPARE(workspace_page(window).file_info->text(), described);

        // With no table, the quick clean does nothing: the dialog count stays at the single
        // warning.
        workspace_page(window).quick_clean();
        QVERIFY(!window.session().result());
        QCOMPARE(scripted.dialogs->calls.size(), std::size_t{1});
    }

    void the_page_starts_with_its_texts_and_names_word_for_word() {
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        ui::WorkspacePage& page = workspace_page(window);
        QPushButton* home = nullptr;
        // The Home button is found by its text alone, since the page exposes no member for it.
        for (QPushButton* button : page.findChildren<QPushButton*>()) {
            if (button->text() == QStringLiteral("\u2190  Home")) {
                home = button;
            }
        }
        QVERIFY(home != nullptr);
        struct Named {
            QWidget* widget;
            QString text;
            const char* object_name;
            bool enabled;
        };
        // Any part that is not a button is taken to be a QLabel; every entry in the list below is
        // one or the other.
        const auto text_of = [](QWidget* widget) {
            if (auto* button = qobject_cast<QPushButton*>(widget)) {
                return button->text();
            }
            return qobject_cast<QLabel*>(widget)->text();
        };
        // Each part's starting text, object name and enabled state. The object names are what the
        // style sheet selects on, and all four result buttons start disabled.
        const std::vector<Named> parts = {
            {home, QStringLiteral("\u2190  Home"), "quietButton", true},
            {page.file_info, QStringLiteral("No file loaded"), "heading", true},
            {page.findings, QString(), "findings", true},
            {page.quick_clean_btn, QStringLiteral("Tidy these up"), "warmButton", true},
            {page.summary, QStringLiteral("Your result and a simple summary will appear here."), "summary", true},
            {page.save_result_btn, QStringLiteral("Save my result\u2026"), "primary", false},
            {page.save_auto_btn, QStringLiteral("Remember this setup\u2026"), "softButton", false},
            {page.open_saved_btn, QStringLiteral("Open saved file"), "quietButton", false},
            {page.open_folder_btn, QStringLiteral("Open output folder"), "quietButton", false},
        };
        for (const Named& part : parts) {
            QCOMPARE(text_of(part.widget), part.text);
            QCOMPARE(part.widget->objectName(), QString::fromLatin1(part.object_name));
            QVERIFY2(part.widget->isEnabled() == part.enabled, qPrintable(part.text));
        }
        QCOMPARE(page.preview_tabs->count(), 2);
        QCOMPARE(page.preview_tabs->tabText(0), QStringLiteral("Original"));
        QCOMPARE(page.preview_tabs->tabText(1), QStringLiteral("Result"));
        QCOMPARE(page.preview_tabs->widget(0), page.original_view);
        QCOMPARE(page.preview_tabs->widget(1), page.result_view);
        QVERIFY(page.preview_tabs->isTabEnabled(0) && !page.preview_tabs->isTabEnabled(1));
        // An empty model: no rows and no columns before any file is loaded.
        QCOMPARE(page.original_model->rowCount() + page.original_model->columnCount(), 0);
        QCOMPARE(page.result_chart->objectName(), QStringLiteral("resultChart"));
        QVERIFY(page.result_chart->isHidden());

        // The privacy reset returns the page to these texts.
        drop(window, {tidy_});
        window.workbench().publish_result(*window.session().dataframe, {"Input: 3 rows"});
        // clear_loaded_data, the privacy reset, must restore every text in the list above after a
        // file and a result.
        window.clear_loaded_data();
        for (const Named& part : parts) {
            QCOMPARE(text_of(part.widget), part.text);
        }
    }

    // At the smallest window a long findings box, a long summary and the sales chart beside it
    // still leave the preview eight whole rows, before and after a result, on either tab.
    void at_the_smallest_size_the_preview_keeps_eight_whole_rows() {
        struct Case {
            const char* what;
            bool result;
            bool chart;
        };
        const std::vector<Case> cases = {
            {"before a result", false, false},
            {"after a result", true, false},
            {"after a result with its chart", true, true},
        };
        // Seven summary lines that match Messy.csv: 41 rows in, 1 empty and 10 duplicate rows
        // removed, 30 rows out.
        const std::vector<std::string> statistics = {"Input: 41 rows",
                                                     "Output: 30 rows",
                                                     "1 empty rows removed",
                                                     "10 duplicate rows removed",
                                                     "7 rows excluded",
                                                     "Calculated column Total created",
                                                     "Sorted by Order ID ascending"};
        // A fresh window for each case, so no layout carries over from one case to the next.
        for (const Case& shown : cases) {
            ScriptedWindow scripted;
            ui::MainWindow& window = *scripted.window;
            show_at_minimum_size(window);
            ui::WorkspacePage& page = workspace_page(window);
            drop(window, {messy_});
            // At least five line breaks, i.e. six or more lines of findings, the tallest box the
            // page meets here.
            QVERIFY2(page.findings->text().count(QLatin1Char('\n')) >= 5, shown.what);
            if (shown.result) {
                std::optional<SheetChart> chart;
                if (shown.chart) {
                    chart = SheetChart{0, 1, "Customer ID"};
                }
                // The chart is passed only in the third case, and the check below requires it to
                // be shown only then.
                window.workbench().publish_result(*window.session().dataframe, statistics, chart);
            }
            QCoreApplication::processEvents();
            QVERIFY2(page.result_chart->isVisible() == shown.chart, shown.what);
            // Before a result only the Original tab can be selected, so only that tab is measured.
            for (int tab = 0; tab < (shown.result ? 2 : 1); ++tab) {
                page.preview_tabs->setCurrentIndex(tab);
                QCoreApplication::processEvents();
                const auto* view = qobject_cast<QTableView*>(page.preview_tabs->widget(tab));
                const int rows = whole_rows_shown(*view);
                QVERIFY2(rows >= 8,
                         qPrintable(QStringLiteral("%1, tab %2: %3 rows").arg(shown.what).arg(tab).arg(rows)));
            }
        }
    }

    // Six lines of findings: four whole lines show, none cut by the box's padding, and the rest
    // scroll into view.
    void at_the_smallest_size_a_long_findings_box_shows_four_whole_lines_and_scrolls() {
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        show_at_minimum_size(window);
        ui::WorkspacePage& page = workspace_page(window);
        drop(window, {messy_});
        QCoreApplication::processEvents();

        // Six lines: five line breaks plus one.
        const int lines = page.findings->text().count(QLatin1Char('\n')) + 1;
        QCOMPARE(lines, 6);
        QScrollArea* area = scroll_area_around(*page.findings);
        QVERIFY(area != nullptr);
        QScrollBar& bar = *area->verticalScrollBar();
        QVERIFY(bar.maximum() > 0);
        // Assumes the label is exactly as tall as its lines, with no padding. Dividing by 6 gives
        // the height of one line.
        const int line_height = page.findings->height() / lines;
        // The scroll viewport fits exactly four lines, so no line is cut at its lower edge.
        QCOMPARE(area->viewport()->height(), 4 * line_height);
        // Checks both ends of the scroll range; at each end no text may show in the padding bands.
        for (const int position : {bar.minimum(), bar.maximum()}) {
            bar.setValue(position);
            QCoreApplication::processEvents();
            QVERIFY2(!text_in_padding(*page.findings_box), qPrintable(QString::number(position)));
        }
        // The two lines that do not fit are exactly the scroll range: (6 − 4) × line height.
        QCOMPARE(bar.maximum(), (lines - 4) * line_height);
    }

    void preview_and_result_columns_fit_header_and_cells_up_to_forty_characters() {
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        show_at_minimum_size(window);
        ui::WorkspacePage& page = workspace_page(window);
        // 120 characters, three times the forty-character cap, so the note column must be cut off.
        const QByteArray note(120, 'n');
        QByteArray text = "New Department,E-mail,Note,Qty\n";
        for (int i = 0; i < 150; ++i) {
            // The widest address is past the rows a window shows, within the first hundred.
            const QByteArray mail = i == 60 ? "margaret.oyelaran-whitfield@example.com" : "ann@example.com";
            text += "Sales," + mail + "," + note + "," + QByteArray::number(i) + "\n";
        }
        const QString wide = path(QStringLiteral("Wide.csv"));
        write_text(wide, text);
        drop(window, {wide});
        // The quick clean fills the result view, so both tables can be measured.
        page.quick_clean_btn->click();
        QCoreApplication::processEvents();

        for (QTableView* view : {page.original_view, page.result_view}) {
            // The cap is forty average characters of the view's own font, e.g. 7 pixels × 40 = 280
            // pixels.
            const int widest = view->fontMetrics().averageCharWidth() * 40;
            QVERIFY(columns_fit_their_text(*view, widest));
            // The e-mail column is wider than the start of the long address, which is only reached
            // on row 60.
            QVERIFY(view->columnWidth(1) > view->fontMetrics().horizontalAdvance(QStringLiteral("margaret.oyelaran")));
            QCOMPARE(view->columnWidth(2), widest);  // the long note is cut at forty characters
            // The user can still drag a column wider.
            view->horizontalHeader()->resizeSection(2, widest + 80);
            QCOMPARE(view->columnWidth(2), widest + 80);
        }
    }

private:
    // Every fixture sits in the "files" folder that initTestCase creates under the temporary root.
    QString path(const QString& name) const { return QDir(folder_).filePath(name); }

    // Removed with all its files when the test object is destroyed, after the last slot.
    QTemporaryDir root_;
    QString folder_;
    QString orders_;
    QString tidy_;
    QString book_;
    QString two_sheets_;
    QString messy_;
};

// Builds the QApplication and runs the private slots in the order they are declared, initTestCase
// first.
QTEST_MAIN(WorkspaceTest)
#include "workspace_test.moc"
