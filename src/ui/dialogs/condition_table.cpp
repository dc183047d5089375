/*
 * Provides a table widget for filter conditions in which each row holds three cell widgets: a
 * column drop-down, a condition drop-down whose item data is the condition key, and a free-text
 * value field. set_conditions rebuilds the rows from stored settings, and conditions() reads them
 * back in the same three-key shape, so the two round-trip. The row accessors fetch a row's widgets
 * by cell position. Both the constructor and set_conditions leave at least one row.
 */
#include "ui/dialogs/condition_table.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>

#include "engine/common.h"
#include "ui/dialogs/step_forms.h"

namespace loomtide::ui {

ConditionTable::ConditionTable(QStringList columns, QWidget* parent)
    : QTableWidget(0, 3, parent), columns_(std::move(columns)) {
    setHorizontalHeaderLabels({QStringLiteral("Column"), QStringLiteral("Condition"), QStringLiteral("Value")});
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    verticalHeader()->setVisible(false);
    // Each row holds input fields, which need the height of one field.
    verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The table's own cells are never selected or focused; only the widgets inside them take
    // input.
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    add_condition();
}

void ConditionTable::add_condition() {
    const int row = rowCount();
    insertRow(row);
    auto* column = new QComboBox(this);
    column->addItems(columns_);
    setCellWidget(row, 0, column);
    auto* condition = new QComboBox(this);
    for (const ConditionLabel& entry : CONDITIONS) {
        // The label is what the user sees, and the key is kept as item data. conditions() stores
        // the key, and set_conditions finds a row's condition by that data.
        condition->addItem(entry.label, QString::fromStdString(entry.key));
    }
    setCellWidget(row, 1, condition);
    setCellWidget(row, 2, new QLineEdit(this));
}

void ConditionTable::set_conditions(const SettingValue& conditions) {
    // Existing rows are cleared first, so loading twice replaces the rows instead of appending to
    // them.
    setRowCount(0);
    for (const SettingValue& stored : conditions) {
        add_condition();
        const int row = rowCount() - 1;
        // The match is exact and case-sensitive. A stored "amount" does not select a column
        // "Amount", and the row keeps its first column.
        const int column = column_choice(row)->findText(QString::fromStdString(setting_text(stored, "column")),
                                                        Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (column >= 0) {
            column_choice(row)->setCurrentIndex(column);
        }
        const int condition =
            condition_choice(row)->findData(QString::fromStdString(setting_text(stored, "condition")));
        if (condition >= 0) {
            condition_choice(row)->setCurrentIndex(condition);
        }
        value_field(row)->setText(QString::fromStdString(setting_text(stored, "value")));
    }
    // An empty list still leaves one blank row to fill in.
    if (rowCount() == 0) {
        add_condition();
    }
}

SettingValue ConditionTable::conditions() const {
    SettingValue all = SettingValue::array();
    for (int row = 0; row < rowCount(); ++row) {
        // The value is stored as typed, and the condition as its key rather than its label.
        all.push_back(SettingValue{{"column", column_choice(row)->currentText().toStdString()},
                                   {"condition", condition_choice(row)->currentData().toString().toStdString()},
                                   {"value", value_field(row)->text().toStdString()}});
    }
    return all;
}

QComboBox* ConditionTable::column_choice(int row) const {
    // The result is null when the cell holds no widget of that type, for instance for a row index
    // past the last row.
    return qobject_cast<QComboBox*>(cellWidget(row, 0));
}

QComboBox* ConditionTable::condition_choice(int row) const {
    return qobject_cast<QComboBox*>(cellWidget(row, 1));
}

QLineEdit* ConditionTable::value_field(int row) const {
    return qobject_cast<QLineEdit*>(cellWidget(row, 2));
}

}  // namespace loomtide::ui
