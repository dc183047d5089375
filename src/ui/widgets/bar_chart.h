#pragma once

#include <vector>

#include <QRectF>
#include <QString>
#include <QWidget>

#include "core/table.h"
#include "file_io/xlsx_chart.h"

namespace loomtide::ui {

/// One bar: what names it and how tall it is.
struct Bar {
    QString label;
    double value = 0.0;
};

/// A small bar chart drawn with QPainter, the stack having no charting module: a title, one
/// bar per entry rising from zero (or falling, for a negative value) in proportion to the
/// largest, the largest value written beside the axis and each label under its bar where it fits.
class BarChart : public QWidget {
    Q_OBJECT

public:
    explicit BarChart(QWidget* parent = nullptr);

    void set_bars(const QString& title, std::vector<Bar> bars);
    /// The chart a workbook would carry for the table: a bar per row with a number in the value
    /// column, labelled by the category column's text form.
    void show_table_chart(const Table& table, const SheetChart& chart);

    const QString& title() const noexcept { return title_; }
    const std::vector<Bar>& bars() const noexcept { return bars_; }
    /// Where each bar is drawn in a widget of `size`, in the order of the bars.
    std::vector<QRectF> bar_rects(QSize size) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF plot_area(QSize size) const;
    QString value_text(double value) const;

    QString title_;
    std::vector<Bar> bars_;
};

}  // namespace loomtide::ui
