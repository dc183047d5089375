/*
 * A read-only line and a button that opens the dialog service's spreadsheet dialog, for several
 * files or one as fixed at construction. A non-empty answer replaces paths, renames the line and
 * emits paths_changed.
 */
#include "ui/widgets/file_picker.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "ui/dialog_service.h"
#include "ui/page_texts.h"

namespace loomtide::ui {

FilePicker::FilePicker(const QString& title, bool multiple_files, DialogService& dialogs, QWidget* parent)
    : QWidget(parent), multiple(multiple_files), dialogs_(dialogs) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    line = new QLineEdit(this);
    line->setReadOnly(true);
    line->setPlaceholderText(title);
    layout->addWidget(line, 1);
    button = new QPushButton(QStringLiteral("Choose\u2026"), this);
    connect(button, &QPushButton::clicked, this, &FilePicker::choose);
    layout->addWidget(button);
}

void FilePicker::choose() {
    const QString filter = QString::fromUtf8(SPREADSHEET_FILTER);
    QStringList chosen;
    if (multiple) {
        chosen = dialogs_.open_file_names(this, QStringLiteral("Choose spreadsheets"), QString(), filter);
    } else {
        const QString one = dialogs_.open_file_name(this, QStringLiteral("Choose spreadsheet"), QString(), filter);
        // A cancelled single-file dialog gives an empty name. It is left out, so chosen stays
        // empty and the earlier choice stands.
        if (!one.isEmpty()) {
            chosen << one;
        }
    }
    if (chosen.isEmpty()) {
        return;
    }
    paths = chosen;
    // Several files show their count, such as "3 files selected"; a single file shows only its
    // file name, without the folder.
    line->setText(multiple ? QStringLiteral("%1 files selected").arg(paths.size())
                           : QFileInfo(paths.front()).fileName());
    emit paths_changed();
}

}  // namespace loomtide::ui
