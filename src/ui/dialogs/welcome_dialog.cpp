/*
 * Shows a first-launch welcome that ends when one of two buttons is pressed. Both buttons go
 * through done_with, which records the choice in the public `choice` and then accepts, so a caller
 * reads `choice` after exec returns. Escape or the window's close button reject the dialog instead
 * and leave `choice` empty. The labels and buttons are created in display order, top to bottom.
 */
#include "ui/dialogs/welcome_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace loomtide::ui {

WelcomeDialog::WelcomeDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("welcomeDialog"));
    setWindowTitle(QStringLiteral("Welcome to Loomtide"));
    setMinimumWidth(520);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 28, 30, 28);
    layout->setSpacing(16);

    auto* eyebrow = new QLabel(QStringLiteral("HELLO"), this);
    eyebrow->setObjectName(QStringLiteral("eyebrow"));
    layout->addWidget(eyebrow);
    auto* title = new QLabel(QStringLiteral("Let\u2019s make spreadsheet work lighter."), this);
    title->setObjectName(QStringLiteral("dialogTitle"));
    title->setWordWrap(true);
    layout->addWidget(title);
    auto* text = new QLabel(QStringLiteral("Loomtide remembers the Excel steps you repeat, then runs them again when "
                                           "the next file arrives.\n\n"
                                           "1. Choose an Excel or CSV file\n"
                                           "2. Tell Loomtide what you normally do\n"
                                           "3. Save it and reuse it next time"),
                            this);
    text->setObjectName(QStringLiteral("welcomeText"));
    text->setWordWrap(true);
    layout->addWidget(text);

    demo_button = new QPushButton(QStringLiteral("Show me with the demo file"), this);
    demo_button->setObjectName(QStringLiteral("primary"));
    // With this dialog as the connection's context, the lambda is disconnected when the dialog is
    // destroyed, so it never runs on a deleted dialog.
    connect(demo_button, &QPushButton::clicked, this, [this] { done_with(Choice::demo); });
    layout->addWidget(demo_button);
    own_button = new QPushButton(QStringLiteral("I\u2019ll use one of my files"), this);
    own_button->setObjectName(QStringLiteral("softButton"));
    connect(own_button, &QPushButton::clicked, this, [this] { done_with(Choice::own); });
    layout->addWidget(own_button);
}

void WelcomeDialog::done_with(Choice chosen) {
    // The choice must be set before accept, because accept emits the finished and accepted signals
    // and ends exec. Handlers and the caller then already see the stored choice.
    choice = chosen;
    accept();
}

}  // namespace loomtide::ui
