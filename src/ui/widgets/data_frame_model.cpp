/*
 * Shows a table's first PREVIEW_ROWS rows in a Qt table view. set_frame resets the model around a
 * new frame, and the view then reads cells and headers through data and headerData. table_view
 * connects the model's reset to fit_columns, so every new frame resizes the columns once the view
 * holds its rows.
 */
#include "ui/widgets/data_frame_model.h"

#include <algorithm>

#include <QColor>
#include <QHeaderView>
#include <QTableView>

#include "core/cell_ops.h"

namespace loomtide::ui {

DataFrameModel::DataFrameModel(QObject* parent) : QAbstractTableModel(parent) {}

void DataFrameModel::set_frame(const Table& table) {
    beginResetModel();
    // A table of 250 rows keeps only its first 100, gathered into a new frame. A table of 40 rows
    // matches its own count and is kept whole.
    const std::size_t rows = std::min(table.row_count(), PREVIEW_ROWS);
    if (rows == table.row_count()) {
        frame_ = table;
    } else {
        const RowIndices first = all_rows(rows);
        frame_ = table.gather_rows(first);
    }
    endResetModel();
}

int DataFrameModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(frame_.row_count());
}

int DataFrameModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(frame_.column_count());
}

QVariant DataFrameModel::data(const QModelIndex& index, int role) const {
    // An index outside the current frame gets an empty value and never reaches frame_.cell.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        const CellRef cell =
            frame_.cell(static_cast<std::size_t>(index.row()), static_cast<std::size_t>(index.column()));
        return QString::fromStdString(preview_text(cell));
    }
    // Rows 1, 3, 5 and so on (the second, fourth and sixth shown) get the light background; the
    // other rows fall through to the empty value.
    if (role == Qt::BackgroundRole && index.row() % 2 == 1) {
        return QColor(QStringLiteral("#f8fafc"));
    }
    return {};
}

QVariant DataFrameModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || section < 0) {
        return {};
    }
    if (orientation == Qt::Horizontal) {
        if (section >= columnCount()) {
            return {};
        }
        return QString::fromStdString(frame_.name(static_cast<std::size_t>(section)));
    }
    // Vertical headers count rows from 1, so section 0 shows "1". They are not checked against the
    // row count.
    return QString::number(section + 1);
}

void fit_columns(QTableView& view) {
    QHeaderView& header = *view.horizontalHeader();
    // Polished first, so the style sheet's padding and bold header text count in the widths.
    view.ensurePolished();
    header.ensurePolished();
    // A precision equal to PREVIEW_ROWS lets the header measure every row a preview can hold, not
    // a sample.
    header.setResizeContentsPrecision(static_cast<int>(PREVIEW_ROWS));
    view.resizeColumnsToContents();
    // With an average character width of 7 pixels the cap is 7 × 40 = 280. A column fitted at 350
    // is cut to 280; one fitted at 120 is left as it is.
    const int widest = view.fontMetrics().averageCharWidth() * FITTED_COLUMN_CHARACTERS;
    for (int column = 0; column < header.count(); ++column) {
        if (header.sectionSize(column) > widest) {
            header.resizeSection(column, widest);
        }
    }
}

std::pair<QTableView*, DataFrameModel*> table_view(QWidget* parent) {
    auto* view = new QTableView(parent);
    auto* model = new DataFrameModel(view);
    view->setModel(model);
    view->setAlternatingRowColors(true);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    view->horizontalHeader()->setStretchLastSection(true);
    // The view is the model's parent, so the model and this connection go away with the view.
    QObject::connect(model, &QAbstractItemModel::modelReset, view, [view] { fit_columns(*view); });
    return {view, model};
}

}  // namespace loomtide::ui
