/*
 * Builds the one-line text of a step in the step list. Each kind with its own wording reads the
 * settings it needs; every other kind shows its kind label and its "column" setting. A missing
 * setting shows as empty text or as the default passed for it, such as "?" or "AND".
 */
#include "ui/dialogs/action_summary.h"

#include <string>

#include <QStringList>

#include "engine/common.h"
#include "ui/dialogs/step_forms.h"

namespace loomtide::ui {

namespace {

const QString SEPARATOR = QStringLiteral(" \u00b7 ");

QString text_of(const SettingValue& params, const char* key, const char* absent = "") {
    return QString::fromStdString(setting_text(params, key, absent));
}

/// The columns a step works on, or "all columns" when it names none. A "Clean text" step in its
/// one-column form names its single column.
QString columns_of(const SettingValue& params) {
    const SettingValue& listed = setting(params, "columns");
    QStringList names;
    if (listed.is_array()) {
        for (const SettingValue& name : listed) {
            names << QString::fromStdString(setting_as_text(name));
        }
    } else if (!setting(params, "column").is_null()) {
        names << text_of(params, "column");
    }
    // For example, columns ["Region", "Year"] give "Region, Year", and a step with neither setting
    // gives "all columns".
    return names.isEmpty() ? QStringLiteral("all columns") : names.join(QStringLiteral(", "));
}

}  // namespace

QString action_summary(const Action& action) {
    const std::string& type = action.type;
    const SettingValue& params = action.params;
    if (type == "filter") {
        const SettingValue& conditions = setting(params, "conditions");
        // A "conditions" setting that is not an array counts as one condition. Three stored
        // conditions with logic "OR" give "Keep rows · 3 condition(s), OR", and an absent logic
        // shows as AND.
        const std::size_t count = conditions.is_array() ? conditions.size() : 1;
        return QStringLiteral("Keep rows") + SEPARATOR +
               QStringLiteral("%1 condition(s), %2").arg(count).arg(text_of(params, "logic", "AND"));
    }
    if (type == "clean_text" || type == "keep_columns" || type == "remove_duplicates") {
        return action_label(type) + SEPARATOR + columns_of(params);
    }
    if (type == "remove_empty_rows") {
        return action_label(type);
    }
    if (type == "calculate_column") {
        return QStringLiteral("Calculate %1 = %2").arg(text_of(params, "name", "?"), text_of(params, "formula", "?"));
    }
    if (type == "keep_latest") {
        return QStringLiteral("Keep latest") + SEPARATOR +
               QStringLiteral("%1 by %2").arg(text_of(params, "key", "?"), text_of(params, "date_column", "?"));
    }
    // Delete, rename, sort, replace and fill steps all land here and name only their "column"
    // setting.
    return action_label(type) + SEPARATOR + text_of(params, "column");
}

}  // namespace loomtide::ui
