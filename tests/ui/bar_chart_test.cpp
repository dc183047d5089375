// The window's bar chart: the bars a sales summary gives, their geometry (heights in proportion,
// negative values below the zero line) and what is painted.
#include <QImage>
#include <QtTest>

#include "support/table_builder.h"
#include "templates/sales_report_file.h"
#include "templates/sales_summary.h"
#include "ui/widgets/bar_chart.h"

using namespace loomtide;
using namespace loomtide::testing;
using loomtide::ui::Bar;
using loomtide::ui::BarChart;

// Checks the chart widget without a window around it: the bars a sales summary yields, the
// rectangles computed for a given size, and the pixels rendered into an image.
class BarChartTest : public QObject {
    Q_OBJECT

private slots:
    void salesSummaryGivesRevenuePerGroup() {
        const Table orders = make_table({{"Region", {T("North"), T("South"), T("North"), M()}},
                                         {"Qty", {I(2), I(1), I(3), I(1)}},
                                         {"Price", {R(10.0), R(4.5), R(10.0), R(1.0)}}});
        // Revenue per region is quantity times price summed per group: North 2 × 10 + 3 × 10 = 50,
        // South 1 × 4.5 = 4.5, and the row with no region 1 × 1.0 = 1, in the order the groups
        // first appear.
        const Table summary = sales_summary(orders, "Qty", "Price", "", "Region");
        BarChart chart;
        chart.show_table_chart(summary, *sales_report_chart(summary, "Region"));
        QCOMPARE(chart.title(), QStringLiteral("TotalRevenue"));
        QCOMPARE(chart.bars().size(), std::size_t{3});
        QCOMPARE(chart.bars()[0].label, QStringLiteral("North"));
        QCOMPARE(chart.bars()[0].value, 50.0);
        QCOMPARE(chart.bars()[1].label, QStringLiteral("South"));
        QCOMPARE(chart.bars()[1].value, 4.5);
        // The fourth order has a missing region, so it forms its own group with an empty label.
        QCOMPARE(chart.bars()[2].label, QString());  // the group of missing values
        QCOMPARE(chart.bars()[2].value, 1.0);
    }

    void barsStandInProportionOnOneZeroLine() {
        BarChart chart;
        chart.set_bars(QStringLiteral("T"), {{QStringLiteral("a"), 10.0},
                                             {QStringLiteral("b"), 5.0},
                                             {QStringLiteral("c"), 0.0},
                                             {QStringLiteral("d"), -5.0}});
        const QSize size(400, 240);
        // The rectangles are computed for the size passed in, so the geometry is checked without
        // showing the widget.
        const std::vector<QRectF> rects = chart.bar_rects(size);
        QCOMPARE(rects.size(), std::size_t{4});
        // Heights follow the absolute value: 10 is twice 5, and −5 is as tall as 5; the 0.01
        // allows for rounding.
        QVERIFY(std::abs(rects[0].height() - 2 * rects[1].height()) < 0.01);
        QVERIFY(std::abs(rects[3].height() - rects[1].height()) < 0.01);
        QCOMPARE(rects[2].height(), 0.0);
        // Positive bars end on the zero line, the negative one starts there.
        QCOMPARE(rects[0].bottom(), rects[1].bottom());
        QCOMPARE(rects[3].top(), rects[0].bottom());
        for (std::size_t i = 0; i < rects.size(); ++i) {
            QVERIFY(rects[i].left() >= 0 && rects[i].right() <= size.width());
            QVERIFY(rects[i].top() >= 0 && rects[i].bottom() <= size.height());
            // Bars run left to right in their given order, with a gap between each one and the
            // next.
            QVERIFY(i == 0 || rects[i].left() > rects[i - 1].right());
        }
    }

    void paintsEachBarInTheAccentColour() {
        BarChart chart;
        chart.set_bars(QStringLiteral("TotalRevenue"),
                       {{QStringLiteral("North"), 50.0}, {QStringLiteral("South"), 4.5}});
        chart.resize(320, 180);
        QImage image(chart.size(), QImage::Format_RGB32);
        // The white fill lets any pixel left unpainted differ from the accent colour checked
        // below.
        image.fill(Qt::white);
        chart.render(&image);
        for (const QRectF& rect : chart.bar_rects(chart.size())) {
            QCOMPARE(QColor(image.pixel(rect.center().toPoint())), QColor(0x6f, 0x66, 0xd9));
        }
        // Between the bars no bar is painted.
        const std::vector<QRectF> rects = chart.bar_rects(chart.size());
        // The point lies halfway between the first bar's right side and the second bar's left,
        // level with the first bar's centre.
        const QPoint gap((static_cast<int>(rects[0].right()) + static_cast<int>(rects[1].left())) / 2,
                         static_cast<int>(rects[0].center().y()));
        QVERIFY(QColor(image.pixel(gap)) != QColor(0x6f, 0x66, 0xd9));
    }
};

QTEST_MAIN(BarChartTest)
#include "bar_chart_test.moc"
