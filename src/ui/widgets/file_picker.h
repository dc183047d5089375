#pragma once

#include <QStringList>
#include <QWidget>

class QLineEdit;
class QPushButton;

namespace loomtide::ui {

class DialogService;

/// One file or several, chosen through a file dialog: a read-only line that names the choice and
/// a "Choose…" button. Cancelling the file dialog keeps the earlier choice.
class FilePicker : public QWidget {
    Q_OBJECT

public:
    FilePicker(const QString& title, bool multiple, DialogService& dialogs, QWidget* parent = nullptr);

    const bool multiple;
    /// The chosen paths in the order of the file dialog's answer; empty at first.
    QStringList paths;
    QLineEdit* line = nullptr;
    QPushButton* button = nullptr;

public slots:
    /// Asks for the file (or files); a non-empty answer becomes the choice.
    void choose();

signals:
    /// Emitted after every non-empty choice.
    void paths_changed();

private:
    DialogService& dialogs_;
};

}  // namespace loomtide::ui
