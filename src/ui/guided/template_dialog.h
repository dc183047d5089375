#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include <QDialog>
#include <QStringList>

#include "core/table.h"

class QComboBox;
class QDialogButtonBox;
class QFormLayout;

namespace loomtide::ui {

class DialogService;
class FilePicker;

/// The set-up dialog of one guided task: the rows of its kind, through which the task reads the
/// user's choices once the dialog is accepted. It runs nothing and changes nothing in the window;
/// for a comparison or a look-up it reads the two chosen files to propose an identifier.
class TemplateDialog : public QDialog {
    Q_OBJECT

public:
    /// `table` and `path` are those of the file chosen before the dialog, absent for the kinds
    /// that choose their files inside it (compare, merge, combine).
    TemplateDialog(std::string kind, std::optional<Table> table, std::optional<std::filesystem::path> path,
                   DialogService& dialogs, QWidget* parent = nullptr);

    const std::string kind;
    const std::optional<Table> table;
    const std::optional<std::filesystem::path> path;
    QFormLayout* form = nullptr;
    QDialogButtonBox* buttons = nullptr;
    /// Field key to widget, for every row of the kind.
    std::map<std::string, QWidget*> fields;

    /// The field of this key as the widget type it has; nullptr when there is none of that type.
    template <typename Widget>
    Widget* field(const std::string& key) const {
        const auto found = fields.find(key);
        return found == fields.end() ? nullptr : qobject_cast<Widget*>(found->second);
    }

    /// The OK button's text for the kind.
    QString button_text() const;

private:
    /// A combo box of `items` (after "None", carrying the empty text, when `allow_none`) in a new
    /// form row under `label`.
    QComboBox* combo(const QStringList& items, const QString& label, bool allow_none = false);
    /// Proposes the identifier (and, for a look-up, the columns to add) once both files are chosen.
    void analyze_pair();
    /// OK: refuses a comparison or look-up without two files and a combination of fewer than two.
    void accept_if_complete();
    void build();
    void build_clean();
    void build_monthly();
    void build_split();
    void build_latest();
    void build_sales();
    void build_pair();
    void build_combine();
    template <typename Widget>
    Widget* add_field(const std::string& key, Widget* widget, const std::optional<QString>& label = std::nullopt);

    DialogService& dialogs_;
    QStringList columns_;
};

/// Whether a column is chosen in a combo box made by `combo`: any entry but "None".
bool column_chosen(const QComboBox& combo);

}  // namespace loomtide::ui
