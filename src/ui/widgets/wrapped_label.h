#pragma once

#include <QLabel>
#include <QString>

namespace loomtide::ui {

/// A label that wraps its text, its look chosen by `object_name`.
inline QLabel* wrapped_label(const QString& text, const char* object_name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(object_name));
    label->setWordWrap(true);
    return label;
}

}  // namespace loomtide::ui
