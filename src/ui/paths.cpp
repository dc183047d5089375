/*
 * Converts between Qt text and std::filesystem paths: Windows goes through wide strings, and other
 * systems go through Qt's file-name encoding.
 */
#include "ui/paths.h"

#include <QFile>

namespace loomtide::ui {

std::filesystem::path to_path(const QString& text) {
#ifdef _WIN32
    return std::filesystem::path(text.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(text).toStdString());
#endif
}

QString to_qstring(const std::filesystem::path& path) {
#ifdef _WIN32
    return QString::fromStdWString(path.wstring());
#else
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
#endif
}

}  // namespace loomtide::ui
