#pragma once

#include <QDialog>

class QPushButton;

namespace loomtide::ui {

/// What Loomtide stores and four controls that delete it. The dialog holds no logic and no
/// state: each button asks for its privacy operation through a signal, and the dialog stays open.
class PrivacyDialog : public QDialog {
    Q_OBJECT

public:
    explicit PrivacyDialog(QWidget* parent = nullptr);

    QPushButton* clear_recent_button = nullptr;
    QPushButton* delete_logs_button = nullptr;
    QPushButton* delete_automations_button = nullptr;
    QPushButton* reset_button = nullptr;

signals:
    void clear_recent_requested();
    void delete_logs_requested();
    void delete_automations_requested();
    void reset_data_requested();
};

}  // namespace loomtide::ui
