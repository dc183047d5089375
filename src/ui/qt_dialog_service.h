/*
 * Declares the DialogService that uses real Qt dialogs. Each method overrides one of the
 * interface's and is carried out in qt_dialog_service.cpp.
 */
#pragma once

#include <optional>

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "ui/dialog_service.h"

namespace loomtide::ui {

/// The real dialogs: QMessageBox, QFileDialog, QInputDialog and QDesktopServices.
class QtDialogService : public DialogService {
public:
    QMessageBox::StandardButton question(QWidget* parent, const QString& title, const QString& text) override;
    void warning(QWidget* parent, const QString& title, const QString& text) override;
    bool warning_with_action(QWidget* parent, const QString& title, const QString& text,
                             const QString& action) override;
    void information(QWidget* parent, const QString& title, const QString& text) override;
    QString open_file_name(QWidget* parent, const QString& caption, const QString& directory,
                           const QString& filter) override;
    QStringList open_file_names(QWidget* parent, const QString& caption, const QString& directory,
                                const QString& filter) override;
    // A default argument on an override is used only when the call goes through a QtDialogService.
    // A call through a DialogService reference takes the default from the base declaration.
    QString save_file_name(QWidget* parent, const QString& caption, const QString& suggestion, const QString& filter,
                           QString* selected_filter = nullptr) override;
    QString existing_directory(QWidget* parent, const QString& caption, const QString& directory) override;
    // The same rule applies to current and text: the defaults come from the static type of the
    // object the call goes through.
    std::optional<QString> choose_item(QWidget* parent, const QString& title, const QString& label,
                                       const QStringList& items, int current = 0) override;
    std::optional<QString> text_input(QWidget* parent, const QString& title, const QString& label,
                                      const QString& text = {}) override;
    void open_url(const QUrl& url) override;
    int exec_dialog(QDialog& dialog) override;
};

}  // namespace loomtide::ui
