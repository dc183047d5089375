/*
 * Builds the header row from left to right: the logo mark, the brand name, the version badge, a
 * stretch, then the three header buttons. Each piece takes its look from the style sheet through
 * its object name, and each button's click is forwarded as one of the header's own signals.
 */
#include "ui/frame/window_header.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace loomtide::ui {

WindowHeader::WindowHeader(QWidget* parent) : QWidget(parent) {
    auto* header = new QHBoxLayout(this);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(10);
    auto* logo = new QLabel(QStringLiteral("L"), this);
    logo->setObjectName(QStringLiteral("logoMark"));
    logo->setAlignment(Qt::AlignCenter);
    logo->setFixedSize(36, 36);
    header->addWidget(logo);
    auto* brand = new QLabel(QStringLiteral("Loomtide"), this);
    brand->setObjectName(QStringLiteral("title"));
    header->addWidget(brand);
    auto* badge = new QLabel(QString::fromUtf8(BADGE_TEXT), this);
    badge->setObjectName(QStringLiteral("badge"));
    header->addWidget(badge);
    header->addStretch();
    // The lambda captures the layout by reference and is used only within this constructor. Each
    // call adds one button after the stretch, so the buttons sit at the right in call order, and
    // connects its clicked signal straight to the given member signal.
    const auto header_button = [&](const QString& text, void (WindowHeader::*request)()) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(QStringLiteral("headerButton"));
        connect(button, &QPushButton::clicked, this, request);
        header->addWidget(button);
    };
    header_button(QStringLiteral("Share feedback"), &WindowHeader::feedback_requested);
    header_button(QStringLiteral("Privacy"), &WindowHeader::privacy_requested);
    header_button(QStringLiteral("Help and logs"), &WindowHeader::logs_requested);
}

}  // namespace loomtide::ui
