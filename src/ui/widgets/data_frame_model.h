#pragma once

#include <utility>

#include <QAbstractTableModel>

#include "core/table.h"

class QTableView;

namespace loomtide::ui {

/// Rows a preview holds, whatever the size of the table.
inline constexpr std::size_t PREVIEW_ROWS = 100;

/// The preview model: the first 100 rows of a table, all columns, as preview text.
class DataFrameModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit DataFrameModel(QObject* parent = nullptr);

    /// Keeps the first 100 rows of `table` (shared columns are gathered, never the whole table copied).
    void set_frame(const Table& table);
    const Table& frame() const noexcept { return frame_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    Table frame_;
};

/// The widest a column is sized to fit its contents, in average characters; the user may drag it wider.
inline constexpr int FITTED_COLUMN_CHARACTERS = 40;

/// Sizes each column to its header and the preview's cells, at most FITTED_COLUMN_CHARACTERS wide.
void fit_columns(QTableView& view);

/// A table view over a new preview model: alternating rows, interactive header, last section
/// stretched, its columns fitted to each new table.
std::pair<QTableView*, DataFrameModel*> table_view(QWidget* parent = nullptr);

}  // namespace loomtide::ui
