#include "ui/frame/window_icon.h"

#include <QDir>

namespace loomtide::ui {

QIcon window_icon() {
    // The build draws one PNG per size into the compiled-in resources; each is added at its own size.
    QIcon icon;
    const QDir folder(QStringLiteral(":/icon"));
    for (const QString& name : folder.entryList({QStringLiteral("*.png")}, QDir::Files)) {
        icon.addFile(folder.filePath(name));
    }
    return icon;
}

}  // namespace loomtide::ui
