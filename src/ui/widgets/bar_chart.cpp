/*
 * Draws a vertical bar chart with a title. set_bars stores the bars and schedules a repaint, and
 * show_table_chart builds bars from the category and value columns that a chart names. plot_area
 * reserves space on the left for the value label, above for the title and below for the bar
 * labels. bar_rects maps values into that area on a scale that always includes zero. paintEvent
 * draws the title, the axis and its top label, the bars, their labels and the zero line. All of
 * this geometry is worked out from the widget's current size on each paint.
 */
#include "ui/widgets/bar_chart.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

#include "core/cell_ops.h"

namespace loomtide::ui {

namespace {

const QColor BAR_COLOUR(0x6f, 0x66, 0xd9);
const QColor TEXT_COLOUR(0x26, 0x24, 0x3a);
const QColor AXIS_COLOUR(0xc9, 0xc4, 0xdc);
// Gap in pixels around the title, the axis label and the plot.
constexpr qreal MARGIN = 6.0;
// The share of its slot a bar fills; the rest keeps neighbours apart.
constexpr qreal BAR_SHARE = 0.7;

}  // namespace

BarChart::BarChart(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

// The title also becomes the tooltip; update() asks for a repaint rather than drawing now.
void BarChart::set_bars(const QString& title, std::vector<Bar> bars) {
    title_ = title;
    bars_ = std::move(bars);
    setToolTip(title_);
    update();
}

void BarChart::show_table_chart(const Table& table, const SheetChart& chart) {
    std::vector<Bar> bars;
    const Column& categories = *table.column(chart.category_column);
    const Column& values = *table.column(chart.value_column);
    for (std::size_t row = 0; row < table.row_count(); ++row) {
        const CellRef value = values.cell(row);
        // Rows whose value is text, blank, NaN or infinite give no bar; each bar's category is
        // shown in its text form.
        if (!value.is_number() || !std::isfinite(value.as_number())) {
            continue;
        }
        bars.push_back({QString::fromStdString(text_form(categories.cell(row))), value.as_number()});
    }
    set_bars(QString::fromStdString(chart.title), std::move(bars));
}

// Up to 10 significant digits: 1234.5 shows as "1234.5", and 1e12 as "1e+12".
QString BarChart::value_text(double value) const {
    return QString::number(value, 'g', 10);
}

QRectF BarChart::plot_area(QSize size) const {
    const QFontMetricsF metrics(font());
    // The axis width is measured on the negated largest magnitude, so there is room for a minus
    // sign: values 5 and -12 are measured as "-12".
    double largest = 0.0;
    for (const Bar& bar : bars_) {
        largest = std::max(largest, std::abs(bar.value));
    }
    const qreal axis_width = metrics.horizontalAdvance(value_text(-largest)) + MARGIN;
    const qreal top = MARGIN + metrics.height() + MARGIN;
    // The bottom leaves one text line for the bar labels; taking the maximum with top keeps the
    // height from going negative in a tiny widget.
    const qreal bottom = size.height() - MARGIN - metrics.height();
    return QRectF(QPointF(MARGIN + axis_width, top), QPointF(size.width() - MARGIN, std::max(top, bottom)));
}

std::vector<QRectF> BarChart::bar_rects(QSize size) const {
    std::vector<QRectF> rects;
    if (bars_.empty()) {
        return rects;
    }
    // Both ends start at zero, so the range always includes zero: values 3 and 8 give the range
    // 0..8, with bars rising from the bottom edge.
    double low = 0.0;
    double high = 0.0;
    for (const Bar& bar : bars_) {
        low = std::min(low, bar.value);
        high = std::max(high, bar.value);
    }
    // Because zero is always in range, the ends can only meet when every value is zero; the range
    // then becomes 0..1.
    if (high == low) {
        high = low + 1.0;  // all bars zero: a flat row on the axis
    }
    const QRectF plot = plot_area(size);
    // Maps a value linearly, with low at the plot's bottom and high at its top. Example: height
    // 100 and range -2..8 put zero 20 pixels above the bottom.
    const auto y_of = [&](double value) { return plot.bottom() - (value - low) / (high - low) * plot.height(); };
    const qreal slot = plot.width() / static_cast<qreal>(bars_.size());
    // A bar is at least 1 pixel wide even when slots are narrower than that.
    const qreal width = std::max<qreal>(1.0, slot * BAR_SHARE);
    for (std::size_t i = 0; i < bars_.size(); ++i) {
        // Each bar is centred in its slot.
        const qreal left = plot.left() + slot * static_cast<qreal>(i) + (slot - width) / 2;
        const qreal zero = y_of(0.0);
        const qreal end = y_of(bars_[i].value);
        // The rectangle spans from the zero line to the value, whichever of the two is higher on
        // screen.
        rects.emplace_back(QPointF(left, std::min(zero, end)), QPointF(left + width, std::max(zero, end)));
    }
    return rects;
}

void BarChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QFontMetricsF metrics(font());
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(TEXT_COLOUR);
    painter.drawText(QRectF(MARGIN, MARGIN, width() - 2 * MARGIN, metrics.height()), Qt::AlignHCenter, title_);
    painter.setFont(font());
    if (bars_.empty()) {
        return;
    }
    const QRectF plot = plot_area(size());
    const std::vector<QRectF> rects = bar_rects(size());
    // The largest signed value, which is printed beside the top of the axis.
    double largest = bars_.front().value;
    for (const Bar& bar : bars_) {
        largest = std::max(largest, bar.value);
    }
    painter.setPen(AXIS_COLOUR);
    painter.drawLine(QPointF(plot.left(), plot.top()), QPointF(plot.left(), plot.bottom()));
    painter.setPen(TEXT_COLOUR);
    painter.drawText(QRectF(MARGIN, plot.top() - metrics.height() / 2, plot.left() - 2 * MARGIN, metrics.height()),
                     Qt::AlignRight | Qt::AlignVCenter, value_text(largest));
    const qreal slot = plot.width() / static_cast<qreal>(bars_.size());
    for (std::size_t i = 0; i < bars_.size(); ++i) {
        painter.fillRect(rects[i], BAR_COLOUR);
        // A label too wide for its slot is shortened; one with no room at all is left out.
        const QString label = metrics.elidedText(bars_[i].label, Qt::ElideRight, slot - 2);
        // elidedText gives only an ellipsis when nothing else fits; such a label, or an empty one,
        // is skipped.
        if (!label.isEmpty() && label != QStringLiteral("\u2026")) {
            painter.drawText(
                QRectF(plot.left() + slot * static_cast<qreal>(i), plot.bottom() + 2, slot, metrics.height()),
                Qt::AlignHCenter | Qt::AlignTop, label);
        }
    }
    // The zero line, which bars rise from and negative ones hang from.
    const qreal zero = bars_.front().value >= 0 ? rects.front().bottom() : rects.front().top();
    painter.setPen(AXIS_COLOUR);
    painter.drawLine(QPointF(plot.left(), zero), QPointF(plot.right(), zero));
}

// Preferred size 320 by 180 pixels; the minimum below is 160 by 100.
QSize BarChart::sizeHint() const {
    return {320, 180};
}

QSize BarChart::minimumSizeHint() const {
    return {160, 100};
}

}  // namespace loomtide::ui
