// The grouped sales report's chart in the real window: its totals drawn beside the summary lines,
// gone with the result, and carried into the workbook "Save my result…" writes; a report without
// a grouping column, any other result and a CSV file have none. Every answer comes from a script.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QtTest>

#include "guided_harness.h"
#include "support/python_script.h"
#include "support/temp_dir.h"
#include "ui/paths.h"
#include "ui/widgets/bar_chart.h"

using namespace loomtide;
using namespace loomtide::testing;

namespace {

// The archive's chart parts, one name a line, or "none".
constexpr const char* CHART_PARTS_SCRIPT = R"py(import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as archive:
    parts = sorted(n for n in archive.namelist() if n.startswith("xl/charts/"))
print("\n".join(parts) if parts else "none")
)py";

ui::BarChart& chart_of(ui::MainWindow& window) {
    return *workspace_page(window).result_chart;
}

}  // namespace

class SalesChartTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        isolate_user_folders(root_);
        // The welcome has been seen, so the busy dialog's one pass of the event loop shows nothing else.
        QSettings().setValue(QStringLiteral("welcome_0_2_shown"), true);
        folder_ = fixture_folder(root_);
        write_text(path("sales.csv"), "Country,Quantity,Price\nFR,3,2.5\nDE,1,4\nFR,2,1\nIT,-1,3\n");
    }

    void the_grouped_report_shows_its_totals_beside_the_summary() {
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        window.resize(1120, 790);
        window.show();
        run_sales(scripted, true);
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const ui::BarChart& chart = chart_of(window);
        QVERIFY(chart.isVisible());
        QCOMPARE(chart.title(), QStringLiteral("TotalRevenue"));
        const Table& result = *window.session().result();
        const std::vector<std::string> groups = column_texts(result, "Country");
        const std::vector<std::string> totals = column_texts(result, "TotalRevenue");
        QCOMPARE(groups, (std::vector<std::string>{"DE", "FR", "IT"}));
        QCOMPARE(chart.bars().size(), groups.size());
        const std::vector<double> expected = {4.0, 9.5, -3.0};
        for (std::size_t row = 0; row < groups.size(); ++row) {
            QCOMPARE(chart.bars()[row].label, QString::fromStdString(groups[row]));
            QCOMPARE(chart.bars()[row].value, expected[row]);
            QCOMPARE(QString::number(chart.bars()[row].value, 'f', 1), QString::fromStdString(totals[row]));
        }

        // Beside the summary lines, in their row below the preview, not above it.
        const ui::WorkspacePage& page = workspace_page(window);
        const QRect chart_box(chart.mapTo(&window, QPoint(0, 0)), chart.size());
        const QRect summary_box(page.summary->mapTo(&window, QPoint(0, 0)), page.summary->size());
        const QRect preview_box(page.preview_tabs->mapTo(&window, QPoint(0, 0)), page.preview_tabs->size());
        QVERIFY2(chart_box.left() >= summary_box.right(), "the chart is not right of the summary");
        QVERIFY2(chart_box.top() >= preview_box.bottom(), "the chart is not below the preview");
        QVERIFY2(chart_box.top() < summary_box.bottom() && summary_box.top() < chart_box.bottom(),
                 "the chart is not in the summary's row");
    }

    void another_result_or_none_hides_the_chart() {
        ScriptedWindow scripted;
        ui::MainWindow& window = *scripted.window;
        window.show();
        run_sales(scripted, true);
        QVERIFY(chart_of(window).isVisible());

        window.workbench().publish_result(make_table({{"Region", {T("North")}}, {"Qty", {I(3)}}}), {});
        QVERIFY(!window.session().result_chart());
        QVERIFY(!chart_of(window).isVisible());

        run_sales(scripted, true);
        QVERIFY(chart_of(window).isVisible());
        window.session().clear_result();
        QVERIFY(!window.session().result_chart());
        QVERIFY(!chart_of(window).isVisible());

        // Without a grouping column the report is one row per line and has no chart.
        run_sales(scripted, false);
        QCOMPARE(window.session().result()->row_count(), std::size_t{4});
        QVERIFY(!window.session().result_chart());
        QVERIFY(!chart_of(window).isVisible());
    }

    void only_the_grouped_report_saved_as_a_workbook_carries_its_chart() {
        struct Case {
            const char* what;
            bool grouped;
            const char* name;
            const char* parts;
        };
        const std::vector<Case> cases = {
            {"grouped, as a workbook", true, "grouped.xlsx", "xl/charts/chart1.xml\n"},
            {"without groups, as a workbook", false, "lines.xlsx", "none\n"},
        };
        for (const Case& c : cases) {
            ScriptedWindow scripted;
            ui::MainWindow& window = *scripted.window;
            run_sales(scripted, c.grouped);
            const QString target = path(c.name);
            scripted.dialogs->save_file_answers.push_back({target, QString()});
            window.workbench().save_result();
            QVERIFY2(scripted.dialogs->calls_of(QStringLiteral("warning")).empty(), c.what);
            TempDir scratch;
            QCOMPARE(run_python_script(CHART_PARTS_SCRIPT, ui::to_path(target), scratch), std::string(c.parts));
        }

        // A CSV file holds the summary's cells alone, after the byte order mark it always starts with.
        ScriptedWindow scripted;
        run_sales(scripted, true);
        const QString target = path("grouped.csv");
        scripted.dialogs->save_file_answers.push_back({target, QString()});
        scripted.window->workbench().save_result();
        QFile saved(target);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll().split('\n').first().trimmed(),
                 QByteArray("\xEF\xBB\xBF"
                            "Country,Orders,TotalRevenue,AverageOrderValue"));
    }

private:
    QString path(const char* name) const { return QDir(folder_).filePath(QString::fromLatin1(name)); }

    // The sales task over sales.csv, summarised by country or by nothing.
    void run_sales(ScriptedWindow& scripted, bool grouped) {
        scripted.dialogs->open_file_answers.push_back(path("sales.csv"));
        fill_next_dialog(scripted, [grouped](ui::TemplateDialog& dialog) {
            QComboBox& group = *dialog.field<QComboBox>("group");
            if (grouped) {
                group.setCurrentText(QStringLiteral("Country"));
            } else {
                group.setCurrentIndex(0);
            }
        });
        guided_tasks(*scripted.window).launch_template("sales");
        QVERIFY(scripted.window->session().result().has_value());
    }

    QTemporaryDir root_;
    QString folder_;
};

QTEST_MAIN(SalesChartTest)
#include "sales_chart_test.moc"
