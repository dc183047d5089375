#pragma once

#include <QStringList>
#include <QTableWidget>

#include "core/models.h"

class QComboBox;
class QLineEdit;

namespace loomtide::ui {

/// The filter's conditions, one row each: a column, a condition and a value. Rows are added by
/// "+ Add condition" and never removed here.
class ConditionTable : public QTableWidget {
    Q_OBJECT

public:
    ConditionTable(QStringList columns, QWidget* parent = nullptr);

    /// Appends a row: the first column, "is", an empty value.
    void add_condition();
    /// One row per stored condition. A column or condition that is not offered keeps the row's
    /// default; the value shows as text.
    void set_conditions(const SettingValue& conditions);
    /// The rows top to bottom as condition mappings: "column", "condition", "value" (not trimmed).
    SettingValue conditions() const;

    QComboBox* column_choice(int row) const;
    QComboBox* condition_choice(int row) const;
    QLineEdit* value_field(int row) const;

private:
    QStringList columns_;
};

}  // namespace loomtide::ui
