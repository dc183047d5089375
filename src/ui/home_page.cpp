/*
 * Builds the home page for the main window: a scrollable column with a hero banner, a two-column
 * grid of guided task cards, a custom automation button, and the saved-automation section with its
 * list and four action buttons. Cards and the custom and editor buttons call straight into the
 * window's guided tasks and editor. The action buttons, and a double-click on a row, call the
 * page's slots that act on the selected automation. The list is rebuilt from the session each time
 * the session announces a change, and its rows follow the session's order, which is what lets a
 * selected row be taken as an index into the session's automations.
 */
#include "ui/home_page.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/advanced_page.h"
#include "ui/main_window.h"
#include "ui/session.h"
#include "ui/style.h"
#include "ui/task_templates.h"

namespace loomtide::ui {

namespace {

// Creates a label owned by parent with the given object name; the name is read as Latin-1.
QLabel* named_label(const QString& text, const char* object_name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(object_name));
    return label;
}

QPushButton* named_button(const QString& text, const char* object_name, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(object_name));
    return button;
}

}  // namespace

// _build runs first because _redraw_list uses automation_list, which exists only after
// _build_automations; the list stays empty until the session emits workflows_changed.
HomePage::HomePage(MainWindow& window, QWidget* parent) : QWidget(parent), window_(window), session_(window.session()) {
    _build();
    // Every page that shows the list follows the session; the editor's choice does the same.
    connect(&session_, &Session::workflows_changed, this, &HomePage::_redraw_list);
}

void HomePage::_build() {
    // The cards, the list and its buttons need more height than the smallest window leaves the
    // page: there the page scrolls rather than squeezing the cards over each other.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content widget follows the viewport's size, so the page scrolls only vertically when its
    // minimum height is larger than the window leaves.
    scroll->setWidgetResizable(true);
    auto* content = new QWidget(scroll);
    scroll->setWidget(content);
    outer->addWidget(scroll);

    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->setSpacing(10);

    // Parented to the page here; the content layout reparents it into the scrolled widget.
    auto* hero = new QFrame(this);
    hero->setObjectName(QStringLiteral("hero"));
    auto* hero_layout = new QHBoxLayout(hero);
    hero_layout->setContentsMargins(20, 14, 20, 14);
    auto* hero_text = new QVBoxLayout();
    hero_text->setSpacing(2);
    hero_text->addWidget(named_label(QStringLiteral("Make this week\u2019s spreadsheet easier."), "heroTitle", hero));
    hero_text->addWidget(
        named_label(QStringLiteral("Choose a starting point \u2014 Loomtide will guide you through the rest."),
                    "heroSubtitle", hero));
    hero_layout->addLayout(hero_text, 1);
    hero_layout->addWidget(named_label(QStringLiteral("PRIVATE & LOCAL"), "localPill", hero));
    layout->addWidget(hero);

    layout->addWidget(named_label(QStringLiteral("What would you like help with?"), "heading", this));
    _build_cards(layout);

    auto* custom = named_button(QStringLiteral("Build something for my file"), "primary", this);
    // Calls the editor page directly rather than through a signal.
    connect(custom, &QPushButton::clicked, this, [this] { window_.advanced().create_custom(); });
    layout->addWidget(custom);

    _build_automations(layout);
}

void HomePage::_build_cards(QVBoxLayout* layout) {
    auto* grid = new QGridLayout();
    grid->setSpacing(10);
    // Each template needs a tone at the same index in CARD_TONES.
    for (std::size_t i = 0; i < TEMPLATES.size(); ++i) {
        const TaskTemplate& task = TEMPLATES[i];
        auto* card = named_button(
            QString::fromUtf8(task.title) + QLatin1Char('\n') + QString::fromUtf8(task.description), "template", this);
        card->setProperty("tone", QString::fromLatin1(CARD_TONES[i]));
        card->setMinimumHeight(70);
        const QString key = QString::fromLatin1(task.kind);
        // The key is captured by value; launch_template hands it on to the window's guided tasks.
        connect(card, &QPushButton::clicked, this, [this, key] { launch_template(key); });
        // Two columns: card 3 lands at row 1, column 1.
        grid->addWidget(card, static_cast<int>(i / 2), static_cast<int>(i % 2));
        cards.push_back(card);
    }
    layout->addLayout(grid);
}

void HomePage::_build_automations(QVBoxLayout* layout) {
    auto* section = new QHBoxLayout();
    auto* titles = new QVBoxLayout();
    titles->setSpacing(0);
    titles->addWidget(named_label(QStringLiteral("YOUR AUTOMATIONS"), "eyebrow", this));
    titles->addWidget(named_label(QStringLiteral("Ready whenever the next file arrives."), "sectionHint", this));
    section->addLayout(titles);
    section->addStretch();
    auto* advanced = named_button(QStringLiteral("Advanced editor"), "quietButton", this);
    // Opens the editor page through the window; the list section itself holds no editor state.
    connect(advanced, &QPushButton::clicked, this, [this] { window_.advanced().open_advanced(); });
    section->addWidget(advanced);
    layout->addLayout(section);

    automation_list = new QListWidget(this);
    automation_list->setSpacing(4);
    // Room for one automation: the list grows with the window, and at the window's opening size
    // the whole page fits without scrolling.
    automation_list->setMinimumHeight(48);
    // A double-click first selects its row, so run_selected finds the automation through the
    // selection just as the Run button does.
    connect(automation_list, &QListWidget::itemDoubleClicked, this, &HomePage::run_selected);
    // Stretch 1 lets the list take all spare height as the window grows.
    layout->addWidget(automation_list, 1);

    auto* buttons = new QHBoxLayout();
    run_button = named_button(QStringLiteral("Run on a file"), "primary", this);
    rename_button = named_button(QStringLiteral("Rename"), "softButton", this);
    copy_button = named_button(QStringLiteral("Make a copy"), "softButton", this);
    delete_button = named_button(QStringLiteral("Delete"), "dangerQuiet", this);
    connect(run_button, &QPushButton::clicked, this, &HomePage::run_selected);
    connect(rename_button, &QPushButton::clicked, this, &HomePage::rename_selected);
    connect(copy_button, &QPushButton::clicked, this, &HomePage::duplicate_selected);
    connect(delete_button, &QPushButton::clicked, this, &HomePage::delete_selected);
    // The buttons sit left to right in this order: Run, Rename, Make a copy, Delete.
    for (QPushButton* button : {run_button, rename_button, copy_button, delete_button}) {
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
}

void HomePage::_redraw_list() {
    // Clearing drops every old row, so no row can outlast an automation that was removed.
    automation_list->clear();
    for (const Workflow& workflow : session_.workflows()) {
        // Row n shows automation n of the session's list; the selection code relies on this and
        // also checks the row against the list's size.
        automation_list->addItem(QString::fromStdString(workflow.name));
    }
    // A rebuilt list has no current row: the buttons act only after the user selects again.
    automation_list->setCurrentRow(-1);
}

}  // namespace loomtide::ui
