#pragma once

#include <functional>

#include <QString>

class QWidget;

namespace loomtide::ui {

class DialogService;
class SavedAutomations;
class Session;
class Workbench;

/// The pages of the stack, by index.
enum class Page { home = 0, workspace = 1, advanced = 2 };

/// What a page may ask of the window around it: the services below the pages, switching pages,
/// the status line, the one warning box and the exception boundary. Pages know the window only by
/// this face, which offers no page, so a page never reaches another page through the window.
class WindowFrame {
public:
    virtual ~WindowFrame() = default;

    virtual Session& session() noexcept = 0;
    virtual DialogService& dialogs() noexcept = 0;
    virtual Workbench& workbench() noexcept = 0;
    virtual SavedAutomations& automations() noexcept = 0;
    /// The widget every dialog and message box is parented to.
    virtual QWidget* dialog_parent() noexcept = 0;

    virtual void show_page(Page page) = 0;
    /// A message in the status line that clears itself after `timeout_ms`.
    virtual void show_status(const QString& text, int timeout_ms) = 0;
    /// The one warning box through which every page reports a failure.
    virtual void error(const QString& title, const QString& message) = 0;
    /// Runs one user action: an error kind is shown under `title` with its message unchanged;
    /// anything else is logged as `event` (kind and place only) and shown as a generic message.
    /// Returns whether the action completed.
    virtual bool guarded(const char* event, const QString& title, const std::function<void()>& action) = 0;
};

}  // namespace loomtide::ui
