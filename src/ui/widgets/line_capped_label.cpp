#include "ui/widgets/line_capped_label.h"

#include <algorithm>

#include <QEvent>
#include <QLabel>
#include <QResizeEvent>
#include <QStringList>

namespace loomtide::ui {

LineCappedLabel::LineCappedLabel(int lines, const char* object_name, QWidget* parent)
    : QScrollArea(parent), lines_(lines) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    label_ = new QLabel(this);
    label_->setObjectName(QString::fromLatin1(object_name));
    label_->setWordWrap(true);
    label_->setTextFormat(Qt::PlainText);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWidget(label_);
    label_->installEventFilter(this);
}

void LineCappedLabel::set_text(const QString& text) {
    label_->setText(text);
    updateGeometry();
}

QSize LineCappedLabel::sizeHint() const {
    const int width = std::max(viewport()->width(), label_->minimumSizeHint().width());
    return {label_->sizeHint().width(), std::min(label_->heightForWidth(width), capped_height())};
}

QSize LineCappedLabel::minimumSizeHint() const {
    return {label_->minimumSizeHint().width(), sizeHint().height()};
}

bool LineCappedLabel::eventFilter(QObject* watched, QEvent* event) {
    // The style sheet sets the label's padding and font when it polishes the label.
    const QEvent::Type type = event->type();
    if (watched == label_ && (type == QEvent::StyleChange || type == QEvent::FontChange)) {
        updateGeometry();
    }
    return QScrollArea::eventFilter(watched, event);
}

void LineCappedLabel::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    // A narrower box wraps the text into more lines.
    if (event->oldSize().width() != event->size().width()) {
        updateGeometry();
    }
}

int LineCappedLabel::capped_height() const {
    // A label of the same look, so the style sheet's padding counts as it is drawn.
    QLabel probe(QStringList(lines_, QStringLiteral("X")).join(QLatin1Char('\n')));
    probe.setObjectName(label_->objectName());
    probe.setFont(label_->font());
    probe.ensurePolished();
    return probe.sizeHint().height();
}

}  // namespace loomtide::ui
