/*
 * Reads remembered settings out of a SettingValue object and writes them into the widgets of a
 * guided task's set-up dialog, kind by kind. The three readers return nothing for a missing key or
 * a value of the wrong type, so such a setting leaves its widget untouched. select_saved changes a
 * combo box only through its exact text.
 */
#include "ui/guided/remembered_settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QStringList>

#include "ui/guided/template_dialog.h"

namespace loomtide::ui {

namespace {

// The remembered text of `key`, when it is a text that is not empty.
std::optional<QString> saved_text(const SettingValue& config, const char* key) {
    const auto found = config.find(key);
    // An empty string counts as absent, so a remembered empty text never blanks a field.
    if (found == config.end() || !found->is_string() || found->get_ref<const std::string&>().empty()) {
        return std::nullopt;
    }
    return QString::fromStdString(found->get<std::string>());
}

std::optional<bool> saved_flag(const SettingValue& config, const char* key) {
    const auto found = config.find(key);
    if (found == config.end() || !found->is_boolean()) {
        return std::nullopt;
    }
    return found->get<bool>();
}

std::optional<QStringList> saved_list(const SettingValue& config, const char* key) {
    const auto found = config.find(key);
    if (found == config.end() || !found->is_array()) {
        return std::nullopt;
    }
    QStringList values;
    // Entries that are not strings are skipped rather than failing the whole list. An array
    // holding none gives an empty list, not nullopt.
    for (const SettingValue& value : *found) {
        if (value.is_string()) {
            values << QString::fromStdString(value.get<std::string>());
        }
    }
    return values;
}

// An exact, case-sensitive match; without one the dialog's pre-selection stays.
void select_saved(const TemplateDialog& dialog, const SettingValue& config, const char* key) {
    if (const auto text = saved_text(config, key)) {
        dialog.field<QComboBox>(key)->setCurrentText(*text);
    }
}

}  // namespace

void apply_remembered_settings(const TemplateDialog& dialog, const SettingValue& config) {
    const std::string& kind = dialog.kind;
    if (kind == "split") {
        select_saved(dialog, config, "column");
        if (const auto per_file = saved_flag(config, "files")) {
            // true checks the files button and false checks the sheets button.
            dialog.field<QRadioButton>(*per_file ? "files" : "sheets")->setChecked(true);
        }
    } else if (kind == "sales") {
        for (const char* key : {"quantity", "price", "discount", "group"}) {
            select_saved(dialog, config, key);
        }
    } else if (kind == "compare" || kind == "merge") {
        if (const auto key = saved_text(config, "key")) {
            dialog.field<QLineEdit>("key")->setText(*key);
        }
        const auto columns = saved_list(config, "columns");
        // A missing or empty remembered column list leaves the merge field's own text.
        if (kind == "merge" && columns && !columns->isEmpty()) {
            dialog.field<QLineEdit>("columns")->setText(columns->join(QStringLiteral(", ")));
        }
        const auto include = saved_list(config, "include");
        // Each of the three boxes is set from the list, so a change missing from it is unchecked.
        // A missing include key leaves all three as they are.
        if (kind == "compare" && include) {
            for (const char* change : {"added", "removed", "changed"}) {
                dialog.field<QCheckBox>(change)->setChecked(include->contains(QString::fromLatin1(change)));
            }
        }
    } else if (kind == "combine") {
        for (const char* key : {"source", "dedup"}) {
            if (const auto on = saved_flag(config, key)) {
                dialog.field<QCheckBox>(key)->setChecked(*on);
            }
        }
    }
}

}  // namespace loomtide::ui
