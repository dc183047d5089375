#pragma once

#include <filesystem>

#include <QString>

namespace loomtide::ui {

/// A path from the text a dialog or a drop gave.
std::filesystem::path to_path(const QString& text);
/// A path as text for labels and dialogs.
QString to_qstring(const std::filesystem::path& path);

}  // namespace loomtide::ui
