#pragma once

#include <QPalette>
#include <QString>

class QApplication;

namespace loomtide::ui {

/// The application-wide style sheet: 69 rules whose order decides ties between equal selectors.
extern const char* const STYLE_SHEET;

/// Font families tried, in this order, from the "Fonts" folder under the Windows folder.
inline constexpr const char* FONT_FILES[] = {"segoeui.ttf", "arial.ttf"};

/// The family of the first font file that registers, or "Sans Serif" when none does.
QString application_font_family();

/// `fusion` with the colours the sheet cannot give: the fields' text and placeholder, and the
/// selection of fields, menus and combo box lists.
QPalette application_palette(QPalette fusion);

/// Fusion (with indicator edges that stand out), its palette with the colours above, the
/// application font at point size 10, then the style sheet.
void apply_style(QApplication& app);

}  // namespace loomtide::ui
