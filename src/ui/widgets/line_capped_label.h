#pragma once

#include <QScrollArea>
#include <QString>

class QLabel;

namespace loomtide::ui {

/// A wrapping label, its look chosen by `object_name`, that grows with its text up to `lines`
/// lines and scrolls beyond, so a long text never takes the room of what follows it.
class LineCappedLabel : public QScrollArea {
    Q_OBJECT

public:
    LineCappedLabel(int lines, const char* object_name, QWidget* parent = nullptr);

    QLabel* label() const noexcept { return label_; }
    void set_text(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    /// The label's height for a text of exactly `lines` lines, its frame and padding included.
    int capped_height() const;

    QLabel* label_ = nullptr;
    int lines_ = 0;
};

}  // namespace loomtide::ui
