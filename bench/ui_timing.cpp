// Times the window's two heavy paths on a real file: drop to preview (read, describe, findings,
// first paint) and "Tidy these up" to result. Optionally saves a picture of the window.
//
//   ui_timing FILE.csv [--report drop|tidy] [--screenshot OUT.png]
//
// --report names the path whose wall and CPU seconds go to stderr as "bench-op-seconds: WALL CPU",
// the form bench/run.py reads.
//
// Run it under xvfb-run (or QT_QPA_PLATFORM=offscreen) with LOCALAPPDATA pointing to a scratch
// folder; it is a measurement, not a test.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>

#include <QApplication>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

#include "core/logging_setup.h"
#include "ui/frame/main_window.h"
#include "ui/frame/style.h"
#include "ui/scripted_dialog_service.h"
#include "ui/session.h"
#include "ui/workspace/workspace_page.h"

int main(int argc, char* argv[]) {
    loomtide::configure_logging();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("LoomtideTiming"));
    QApplication::setOrganizationName(QStringLiteral("LoomtideTiming"));
    const QStringList args = QApplication::arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: ui_timing FILE [--report drop|tidy] [--screenshot OUT.png]\n");
        return 2;
    }
    const QString file = args.at(1);
    const qsizetype shot_at = args.indexOf(QStringLiteral("--screenshot"));
    const QString screenshot = shot_at > 0 && shot_at + 1 < args.size() ? args.at(shot_at + 1) : QString();
    const qsizetype report_at = args.indexOf(QStringLiteral("--report"));
    const QString report = report_at > 0 && report_at + 1 < args.size() ? args.at(report_at + 1) : QString();

    loomtide::ui::apply_style(app);
    auto dialogs = std::make_shared<loomtide::ui::ScriptedDialogService>();
    loomtide::ui::MainWindow window(std::nullopt, dialogs);
    window.show();
    QApplication::processEvents();

    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(file)});
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QElapsedTimer timer;
    timer.start();
    std::clock_t cpu = std::clock();
    window.dropEvent(&drop);
    window.repaint();
    QApplication::processEvents();
    const qint64 drop_ns = timer.nsecsElapsed();
    const double drop_cpu = static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC;

    timer.restart();
    cpu = std::clock();
    window.findChild<loomtide::ui::WorkspacePage*>()->quick_clean_btn->click();
    window.repaint();
    QApplication::processEvents();
    const qint64 tidy_ns = timer.nsecsElapsed();
    const double tidy_cpu = static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC;
    const qint64 drop_ms = drop_ns / 1'000'000;
    const qint64 tidy_ms = tidy_ns / 1'000'000;
    if (report == QStringLiteral("drop") || report == QStringLiteral("tidy")) {
        const bool drop_path = report == QStringLiteral("drop");
        std::fprintf(stderr, "bench-op-seconds: %.6f %.6f\n", static_cast<double>(drop_path ? drop_ns : tidy_ns) / 1e9,
                     drop_path ? drop_cpu : tidy_cpu);
    }

    for (const auto& call : dialogs->calls) {
        std::fprintf(stderr, "dialog %s: %s\n", qPrintable(call.title), qPrintable(call.text));
    }
    const std::size_t rows = window.session().dataframe ? window.session().dataframe->row_count() : 0;
    const std::size_t result_rows = window.session().result() ? window.session().result()->row_count() : 0;
    std::printf("rows=%zu result_rows=%zu drop_to_preview_ms=%lld tidy_to_result_ms=%lld\n", rows, result_rows,
                static_cast<long long>(drop_ms), static_cast<long long>(tidy_ms));
    if (!screenshot.isEmpty() && !window.grab().save(screenshot)) {
        std::fprintf(stderr, "could not save %s\n", qPrintable(screenshot));
        return 1;
    }
    return 0;
}
