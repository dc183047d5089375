#pragma once

#include <QLabel>
#include <QPushButton>
#include <QString>

namespace loomtide::ui {

/// A label whose look the style sheet chooses by `object_name`.
inline QLabel* named_label(const QString& text, const char* object_name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(object_name));
    return label;
}

/// A button whose look the style sheet chooses by `object_name`; without one it has the plain look.
inline QPushButton* named_button(const QString& text, const char* object_name, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    if (object_name != nullptr) {
        button->setObjectName(QString::fromLatin1(object_name));
    }
    return button;
}

}  // namespace loomtide::ui
