#pragma once

#include <QLabel>

namespace loomtide::ui {

/// A one-line label that fits any width: a text too long for the room it gets ends in "…" and
/// shows whole in its tooltip. `text()` stays the whole text.
class ElidedLabel : public QLabel {
    Q_OBJECT

public:
    explicit ElidedLabel(const QString& text, QWidget* parent = nullptr);

    void set_full_text(const QString& text);
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace loomtide::ui
