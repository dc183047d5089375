/*
 * Lays out an explanation of locally stored data and four buttons, each of which only emits one of
 * this dialog's request signals. The deleting is done by whatever is connected to those signals.
 * None of the four closes the dialog; only the Close button does, through reject. Each button and
 * label gets an object name, which the shown code only sets.
 */
#include "ui/dialogs/privacy_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/widgets/wrapped_label.h"

namespace loomtide::ui {

PrivacyDialog::PrivacyDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("privacyDialog"));
    setWindowTitle(QStringLiteral("Privacy"));
    setMinimumWidth(610);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 26, 28, 24);
    layout->setSpacing(14);

    layout->addWidget(wrapped_label(QStringLiteral("PRIVACY & LOCAL DATA"), "eyebrow", this));
    layout->addWidget(
        wrapped_label(QStringLiteral("Your spreadsheet contents stay on your computer."), "dialogTitle", this));
    layout->addWidget(wrapped_label(
        QStringLiteral("Loomtide processes Excel and CSV files locally. Spreadsheet contents are not uploaded to "
                       "Loomtide servers.\n\n"
                       "Stored in your Windows profile: saved automation definitions, a first-launch setting, and "
                       "privacy-safe rotating logs. Automations may contain names, column names and filter values "
                       "that you choose to save. Loomtide stores no recent-file history, account, cloud copy, "
                       "analytics, AI training, advertising or external crash report."),
        "welcomeText", this));

    // This creates a button, connects its click directly to the given signal so a click re-emits
    // it, and appends the button to the layout. Buttons therefore appear in the order of the calls
    // below. The button is returned so it can be kept in its public member.
    const auto control = [&](const QString& text, const char* object_name, void (PrivacyDialog::*request)()) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(QString::fromLatin1(object_name));
        connect(button, &QPushButton::clicked, this, request);
        layout->addWidget(button);
        return button;
    };
    clear_recent_button =
        control(QStringLiteral("Clear recent files"), "softButton", &PrivacyDialog::clear_recent_requested);
    delete_logs_button = control(QStringLiteral("Delete logs"), "softButton", &PrivacyDialog::delete_logs_requested);
    delete_automations_button =
        control(QStringLiteral("Delete saved automations"), "softButton", &PrivacyDialog::delete_automations_requested);
    // Reset differs from the other three buttons only in its object name.
    reset_button = control(QStringLiteral("Reset Loomtide data"), "dangerQuiet", &PrivacyDialog::reset_data_requested);

    layout->addWidget(wrapped_label(QStringLiteral("These controls never delete source spreadsheets or results you "
                                                   "exported outside Loomtide's internal storage."),
                                    "muted", this));
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The box's Close button emits rejected, and the shown code never accepts this dialog, so exec
    // ends with a rejected result.
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(close);
}

}  // namespace loomtide::ui
