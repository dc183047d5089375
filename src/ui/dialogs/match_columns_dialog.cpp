/*
 * Builds a dialog that asks, for each column the automation needs and the file lacks, which file
 * column replaced it; the answer is read through choice() and mapping(). Each row is a name label,
 * an arrow and a drop-down in a scrolling grid. `missing_` and `choices` are filled in step, so
 * entry i of one belongs to entry i of the other. Every drop-down lists a leading placeholder and
 * then the file columns in order, so index k means file column k - 1. Each selection change
 * re-runs update_buttons, and every button ends the dialog through finish.
 */
#include "ui/dialogs/match_columns_dialog.h"

#include <algorithm>

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/widgets/wrapped_label.h"

namespace loomtide::ui {

namespace {

// This is the index of the "Choose a column" entry; any higher index is a real file column.
constexpr int kChoosePlaceholder = 0;

}  // namespace

MatchColumnsDialog::MatchColumnsDialog(const std::vector<ColumnMatch>& matches,
                                       const std::vector<std::string>& file_columns, bool can_update, QWidget* parent)
    : QDialog(parent), file_columns_(file_columns) {
    setWindowTitle(QStringLiteral("Match columns"));
    setObjectName(QStringLiteral("matchColumnsDialog"));
    setMinimumWidth(560);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 28, 30, 28);
    layout->setSpacing(14);
    layout->addWidget(wrapped_label(QStringLiteral("MATCH COLUMNS"), "eyebrow", this));
    layout->addWidget(wrapped_label(QStringLiteral("Which columns are they now?"), "dialogTitle", this));
    layout->addWidget(
        wrapped_label(QStringLiteral("This file has no column with the names below. Choose the column of this "
                                     "file that each one became; nothing runs until every one is chosen."),
                      "muted", this));

    // The rows scroll when there are many, so the buttons always stay in view.
    auto* rows = new QWidget(this);
    auto* grid = new QGridLayout(rows);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(2, 3);
    // Because entry 0 is the placeholder, file column n sits at drop-down index n + 1.
    QStringList entries{QStringLiteral("Choose a column")};
    for (const std::string& column : file_columns) {
        entries << QString::fromStdString(column);
    }
    for (const ColumnMatch& match : matches) {
        // The row number is the count so far, which keeps `missing_`, `choices` and the grid rows
        // aligned.
        const int row = static_cast<int>(missing_.size());
        missing_.push_back(match.missing);
        auto* name = new QLabel(QString::fromStdString(match.missing), rows);
        // Plain text makes a column name that looks like markup show literally.
        name->setTextFormat(Qt::PlainText);
        name->setToolTip(name->text());
        grid->addWidget(name, row, 0);
        grid->addWidget(new QLabel(QStringLiteral("→"), rows), row, 1);
        auto* combo = new QComboBox(rows);
        combo->addItems(entries);
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(16);
        // A guess that is not among the file's columns leaves the placeholder selected. With file
        // columns ["Quantity", "Price"], a guess of "Price" selects index 2, and a guess of "Qty"
        // stays at "Choose a column".
        if (match.guess) {
            const auto found = std::find(file_columns.begin(), file_columns.end(), *match.guess);
            if (found != file_columns.end()) {
                combo->setCurrentIndex(static_cast<int>(found - file_columns.begin()) + 1);
            }
        }
        connect(combo, &QComboBox::currentIndexChanged, this, &MatchColumnsDialog::update_buttons);
        grid->addWidget(combo, row, 2);
        choices.push_back(combo);
    }
    // Extra height goes below the rows, never between them.
    grid->setRowStretch(static_cast<int>(choices.size()), 1);
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(rows);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Up to six rows show without scrolling, measured with the style sheet's padding applied.
    rows->ensurePolished();
    // The row height is the drop-down's hint plus the spacing, for example 30 + 8 = 38, so six
    // rows need 228. A grid whose hint is smaller, as with two rows at 68, uses its own height.
    // With no rows the minimum is 0.
    const int row_height = choices.empty() ? 0 : choices.front()->sizeHint().height() + grid->verticalSpacing();
    const int six_rows = 6 * row_height;
    scroll->setMinimumHeight(std::min(rows->sizeHint().height(), six_rows));
    layout->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(10);
    cancel_btn = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_btn->setObjectName(QStringLiteral("quietButton"));
    run_once_btn = new QPushButton(QStringLiteral("Run once"), this);
    // Without the update option, "Run once" takes the primary styling. The update button is still
    // created, only hidden.
    run_once_btn->setObjectName(can_update ? QStringLiteral("softButton") : QStringLiteral("primary"));
    run_update_btn = new QPushButton(QStringLiteral("Run and update automation"), this);
    run_update_btn->setObjectName(QStringLiteral("primary"));
    run_update_btn->setVisible(can_update);
    buttons->addWidget(cancel_btn);
    buttons->addStretch(1);
    buttons->addWidget(run_once_btn);
    buttons->addWidget(run_update_btn);
    layout->addLayout(buttons);
    for (QPushButton* button : {cancel_btn, run_once_btn, run_update_btn}) {
        // Since no button is an automatic default, pressing Enter does not press Cancel or a run
        // button.
        button->setAutoDefault(false);
    }
    connect(cancel_btn, &QPushButton::clicked, this, [this] { finish(Choice::cancel); });
    connect(run_once_btn, &QPushButton::clicked, this, [this] { finish(Choice::run_once); });
    connect(run_update_btn, &QPushButton::clicked, this, [this] { finish(Choice::run_and_update); });
    // The initial state depends on the preselected guesses. With no rows, all_of is true and the
    // run buttons start enabled.
    update_buttons();
}

ColumnMapping MatchColumnsDialog::mapping() const {
    ColumnMapping chosen;
    for (std::size_t row = 0; row < choices.size(); ++row) {
        const int index = choices[row]->currentIndex();
        if (index > kChoosePlaceholder) {
            // Index 3 maps to file_columns_[2]. Rows still on the placeholder add no entry.
            chosen[missing_[row]] = file_columns_[static_cast<std::size_t>(index - 1)];
        }
    }
    return chosen;
}

void MatchColumnsDialog::update_buttons() {
    const bool complete = std::all_of(choices.begin(), choices.end(), [](const QComboBox* combo) {
        return combo->currentIndex() > kChoosePlaceholder;
    });
    run_once_btn->setEnabled(complete);
    run_update_btn->setEnabled(complete);
}

void MatchColumnsDialog::finish(Choice choice) {
    choice_ = choice;
    // The choice is stored before the dialog closes so that choice() is ready once exec returns.
    // Closing with Escape calls reject directly and leaves the initial cancel.
    if (choice == Choice::cancel) {
        reject();
    } else {
        accept();
    }
}

}  // namespace loomtide::ui
