/*
 * Builds a list of checkable entries that cannot be selected, and reads back which ones are
 * ticked. checked_values walks the rows from the top, so its result keeps the order the list was
 * built in.
 */
#include "ui/widgets/checked_list.h"

#include <QListWidget>

namespace loomtide::ui {

QListWidget* checked_list(const QStringList& items, const std::optional<QStringList>& selected, QWidget* parent) {
    auto* list = new QListWidget(parent);
    list->setMinimumHeight(120);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    // Entries are measured by the style sheet's item padding, so the list takes it on first.
    list->ensurePolished();
    for (const QString& text : items) {
        auto* entry = new QListWidgetItem(text, list);
        entry->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // Without a selection every entry starts ticked; an empty selection ticks none, since
        // `contains` finds nothing in it.
        const bool ticked = !selected || selected->contains(text);
        entry->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
    return list;
}

QStringList checked_values(const QListWidget& list) {
    QStringList ticked;
    for (int row = 0; row < list.count(); ++row) {
        const QListWidgetItem* entry = list.item(row);
        if (entry->checkState() == Qt::Checked) {
            ticked << entry->text();
        }
    }
    return ticked;
}

}  // namespace loomtide::ui
