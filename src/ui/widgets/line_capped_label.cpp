/*
 * Keeps a wrapping label inside a frameless scroll area and paints around it the box that the
 * style sheet gives labels of its object name. measure takes that box's margins and the height of
 * lines_ lines from throwaway styled labels, storing them as this widget's contents margins and
 * capped_height_. sizeHint asks for the wrapped text's height, up to capped_height_, so longer
 * text scrolls. measure runs on construction and again on style, font or polish changes, and a
 * change of width asks the layout again.
 */
#include "ui/widgets/line_capped_label.h"

#include <algorithm>

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>
#include <QStyle>
#include <QStyleOption>

namespace loomtide::ui {

namespace {

/// A label's sheet that leaves the box to its LineCappedLabel; its own sheet wins over the
/// application's rule of its object name, whatever that rule's specificity.
constexpr const char* FLAT_LABEL = "QLabel{background:transparent;border:none;padding:0px;margin:0px}";

}  // namespace

LineCappedLabel::LineCappedLabel(int lines, const char* object_name, QWidget* parent) : QWidget(parent), lines_(lines) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    area_ = new QScrollArea(this);
    area_->setFrameShape(QFrame::NoFrame);
    area_->setWidgetResizable(true);
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(area_);
    label_ = new QLabel(area_);
    label_->setObjectName(QString::fromLatin1(object_name));
    // The flat sheet keeps the object name's rule from drawing a second border or padding inside
    // the scrolled area.
    label_->setStyleSheet(QString::fromLatin1(FLAT_LABEL));
    label_->setWordWrap(true);
    label_->setTextFormat(Qt::PlainText);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    area_->setWidget(label_);
    measure();
}

void LineCappedLabel::set_text(const QString& text) {
    label_->setText(text);
    updateGeometry();
}

QSize LineCappedLabel::sizeHint() const {
    const QMargins box = contentsMargins();
    // The text is wrapped to the viewport's width, but never narrower than the label's minimum, so
    // a viewport not yet laid out does not inflate the height.
    const int width = std::max(area_->viewport()->width(), label_->minimumSizeHint().width());
    // If the wrapped text needs 90 pixels and capped_height_ is 54, the text takes 54 pixels and
    // the rest scrolls.
    const int text_height = std::min(label_->heightForWidth(width), capped_height_);
    return {label_->sizeHint().width() + box.left() + box.right(), text_height + box.top() + box.bottom()};
}

QSize LineCappedLabel::minimumSizeHint() const {
    const QMargins box = contentsMargins();
    return {label_->minimumSizeHint().width() + box.left() + box.right(), sizeHint().height()};
}

void LineCappedLabel::paintEvent(QPaintEvent* /*event*/) {
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    // The throwaway label is passed as the widget, so the style sheet's rule for the object name
    // shapes the box painted over this widget.
    const std::unique_ptr<QLabel> box = look();
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, box.get());
}

bool LineCappedLabel::event(QEvent* event) {
    // The style sheet or the font may change the box and the lines' height.
    const QEvent::Type type = event->type();
    // label_ is checked because events can arrive before the constructor has created it.
    if (label_ != nullptr && (type == QEvent::StyleChange || type == QEvent::FontChange || type == QEvent::Polish)) {
        measure();
    }
    return QWidget::event(event);
}

void LineCappedLabel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A narrower box wraps the text into more lines.
    if (event->oldSize().width() != event->size().width()) {
        updateGeometry();
    }
}

std::unique_ptr<QLabel> LineCappedLabel::look() const {
    auto box = std::make_unique<QLabel>();
    box->setObjectName(label_->objectName());
    box->setFont(font());
    box->ensurePolished();
    return box;
}

void LineCappedLabel::measure() {
    const std::unique_ptr<QLabel> box = look();
    // Any size larger than the border and padding will do, since only the differences between rect
    // and contentsRect are kept.
    box->resize(200, 200);
    // The text of a styled label lies inside its border and padding.
    const QRect inside = box->contentsRect();
    const QRect whole = box->rect();
    setContentsMargins(inside.left() - whole.left(), inside.top() - whole.top(), whole.right() - inside.right(),
                       whole.bottom() - inside.bottom());
    // For lines_ 3 the text is "X\nX\nX", so the flat label's height is the height of three lines.
    QLabel lines(QStringList(lines_, QStringLiteral("X")).join(QLatin1Char('\n')));
    lines.setStyleSheet(QString::fromLatin1(FLAT_LABEL));
    lines.setFont(label_->font());
    lines.ensurePolished();
    capped_height_ = lines.sizeHint().height();
    area_->verticalScrollBar()->setSingleStep(label_->fontMetrics().lineSpacing());
    updateGeometry();
}

}  // namespace loomtide::ui
