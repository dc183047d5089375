#pragma once

#include <string>

#include <QString>

#include "core/text.h"

namespace loomtide::ui {

/// The text without Unicode white space at both ends, trimmed the way the automation rules judge
/// a blank name.
inline QString trimmed(const QString& text) {
    const std::string utf8 = text.toStdString();
    return QString::fromStdString(std::string(trim_whitespace(utf8)));
}

}  // namespace loomtide::ui
