#pragma once

#include <QWidget>

namespace loomtide::ui {

/// Text of the version badge in the header; a fixed text of its own.
inline constexpr const char* BADGE_TEXT = "BETA 0.2.2";

/// The window's header: the logo mark, the name, the version badge and the three header buttons,
/// whose presses the window answers.
class WindowHeader : public QWidget {
    Q_OBJECT

public:
    explicit WindowHeader(QWidget* parent = nullptr);

signals:
    void feedback_requested();
    void privacy_requested();
    void logs_requested();
};

}  // namespace loomtide::ui
