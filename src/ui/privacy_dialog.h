#pragma once

#include <QDialog>

class QPushButton;

namespace loomtide::ui {

class MainWindow;

/// What Loomtide stores and four controls that delete it. The dialog holds no logic and no
/// state: each button calls a privacy handler of the window, and the dialog stays open.
class PrivacyDialog : public QDialog {
    Q_OBJECT

public:
    explicit PrivacyDialog(MainWindow& window);

    QPushButton* clear_recent_button = nullptr;
    QPushButton* delete_logs_button = nullptr;
    QPushButton* delete_automations_button = nullptr;
    QPushButton* reset_button = nullptr;
};

}  // namespace loomtide::ui
