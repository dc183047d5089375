#pragma once

#include <optional>

#include <QStringList>

class QListWidget;
class QWidget;

namespace loomtide::ui {

/// A list of checkable entries, one per item in the given order, at least 120 pixels high. The
/// entries can be ticked but not selected. An entry starts ticked when it is among `selected`;
/// without `selected` every entry starts ticked (an empty selection starts none).
QListWidget* checked_list(const QStringList& items, const std::optional<QStringList>& selected = std::nullopt,
                          QWidget* parent = nullptr);

/// The texts of the ticked entries, top to bottom.
QStringList checked_values(const QListWidget& list);

}  // namespace loomtide::ui
