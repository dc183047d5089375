#pragma once

#include <optional>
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

/// A name typed into a dialog without white space at both ends, or nothing when only white
/// space (or nothing) was typed.
inline std::optional<std::string> trimmed_name(const QString& typed) {
    const std::string text = typed.toStdString();
    const std::string_view name = trim_whitespace(text);
    if (name.empty()) {
        return std::nullopt;
    }
    return std::string(name);
}

}  // namespace loomtide::ui
