#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <QString>
#include <QWidget>

class QComboBox;
class QPushButton;

namespace loomtide::ui {

class ElidedLabel;
class Session;
class WindowFrame;

/// The editor's file line: the name of the file its steps work on, "Choose file…", and the sheet
/// choice of a workbook. Choosing a file or a sheet reads it into the session; the editor page
/// follows the signals.
class EditorFileBar : public QWidget {
    Q_OBJECT

public:
    EditorFileBar(WindowFrame& window, QWidget* parent = nullptr);

    ElidedLabel* advanced_file = nullptr;
    QPushButton* choose_file_btn = nullptr;
    QComboBox* sheet_combo = nullptr;

    /// Shows a file made current elsewhere, with the sheets of its workbook.
    void show_file(const std::filesystem::path& path, const std::vector<std::string>& sheets);
    /// Back to the look of an editor without a file.
    void show_empty();

public slots:
    void choose_advanced_file();

signals:
    /// Another file was chosen; it is read next.
    void file_chosen();
    /// A file or sheet is about to be read: the table shown so far is gone.
    void reading();
    /// The session's table was read from the chosen file or sheet.
    void table_read();

private slots:
    void advanced_sheet_changed(const QString& sheet);

private:
    void fill_sheets(const std::vector<std::string>& sheets);
    void read_sheet(const std::filesystem::path& path, const std::optional<std::string>& sheet);

    WindowFrame& window_;
    Session& session_;
};

}  // namespace loomtide::ui
