#pragma once

#include <optional>

#include <QDialog>

class QPushButton;

namespace loomtide::ui {

/// The first-launch welcome: what Loomtide does, and two ways to start.
class WelcomeDialog : public QDialog {
    Q_OBJECT

public:
    enum class Choice { demo, own };

    explicit WelcomeDialog(QWidget* parent = nullptr);

    /// How the user chose to start; absent when the dialog was closed another way (Escape, the
    /// window's close button).
    std::optional<Choice> choice;

    QPushButton* demo_button = nullptr;
    QPushButton* own_button = nullptr;

    /// Stores the choice and accepts the dialog.
    void done_with(Choice chosen);
};

}  // namespace loomtide::ui
