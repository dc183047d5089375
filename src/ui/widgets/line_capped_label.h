#pragma once

#include <memory>

#include <QLabel>
#include <QString>
#include <QWidget>

class QScrollArea;

namespace loomtide::ui {

/// A wrapping label in the box that the style sheet gives labels of `object_name`, growing with
/// its text up to `lines` lines and scrolling beyond, so a long text never takes the room of what
/// follows it. The box is drawn around the scrolled text, so it always shows whole lines: the
/// padding never shows part of a line scrolled out of sight.
class LineCappedLabel : public QWidget {
    Q_OBJECT

public:
    LineCappedLabel(int lines, const char* object_name, QWidget* parent = nullptr);

    /// The label holding the text; it keeps `object_name`, but the box is drawn around it.
    QLabel* label() const noexcept { return label_; }
    QScrollArea* area() const noexcept { return area_; }
    void set_text(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    /// Takes the box's border and padding and the height of `lines_` lines from the style.
    void measure();

    /// A label of the object name as the style sheet draws it now, never shown: its box is the
    /// one drawn around the text.
    std::unique_ptr<QLabel> look() const;

    QScrollArea* area_ = nullptr;
    QLabel* label_ = nullptr;
    int lines_ = 0;
    int capped_height_ = 0;
};

}  // namespace loomtide::ui
