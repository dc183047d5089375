/*
 * Builds the home page inside a vertical scroll area: a hero banner, a two-column grid of task
 * cards taken from the task table, a button for a custom automation and the saved-automation list.
 * Card clicks, the custom button and the list's own signals leave the page only as the page's
 * signals, so the window decides what each one opens. first_launch shows the welcome dialog once
 * per settings store, then either runs the demo or starts the "clean" task. try_demo opens the
 * bundled workbook on the workbench and runs the starter automation on it through column matching.
 */
#include "ui/home/home_page.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <QSettings>

#include "storage/workflow_store.h"
#include "ui/dialog_service.h"
#include "ui/dialogs/welcome_dialog.h"
#include "ui/home/automation_list.h"
#include "ui/paths.h"
#include "ui/resource_folder.h"
#include "ui/session.h"
#include "ui/task_templates.h"
#include "ui/widgets/named_widgets.h"
#include "ui/window_frame.h"
#include "ui/workbench.h"

namespace loomtide::ui {

namespace {

/// The tone of each guided task card, by the card's position on the home page.
constexpr const char* CARD_TONES[] = {"mint", "lavender", "sky", "peach", "butter", "rose", "sage", "periwinkle"};

// The QSettings flag that marks the welcome as shown; a new key is read as unset, so every user
// would see the welcome once more.
constexpr const char* WELCOME_SHOWN_KEY = "welcome_0_2_shown";

}  // namespace

// The page keeps references to the window and its session, so both must outlive it; the whole
// widget tree is built here at once.
HomePage::HomePage(WindowFrame& window, QWidget* parent)
    : QWidget(parent), window_(window), session_(window.session()) {
    build();
}

void HomePage::build() {
    // The cards, the list and its buttons need more height than the smallest window leaves the
    // page: there the page scrolls rather than squeezing the cards over each other.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content widget follows the viewport's size, so the layout fills the width and a scroll
    // bar appears only once the content's minimum height exceeds the viewport.
    scroll->setWidgetResizable(true);
    auto* content = new QWidget(scroll);
    scroll->setWidget(content);
    outer->addWidget(scroll);

    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->setSpacing(10);

    // Parented to the page for now; adding it to the content layout below reparents it into the
    // scrolled content.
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
    // Stretch 1 gives the text all spare width, which pushes the pill to the right edge.
    hero_layout->addLayout(hero_text, 1);
    hero_layout->addWidget(named_label(QStringLiteral("PRIVATE & LOCAL"), "localPill", hero));
    layout->addWidget(hero);

    layout->addWidget(named_label(QStringLiteral("What would you like help with?"), "heading", this));
    build_cards(layout);

    // The button only emits custom_automation_requested; whatever opens is up to the code
    // connected to that signal.
    auto* custom = named_button(QStringLiteral("Build something for my file"), "primary", this);
    connect(custom, &QPushButton::clicked, this, &HomePage::custom_automation_requested);
    layout->addWidget(custom);

    // The list's two signals are forwarded signal-to-signal, so the window connects to the page
    // alone and never reaches into the list.
    automations = new AutomationList(window_, content);
    connect(automations, &AutomationList::editor_requested, this, &HomePage::editor_requested);
    connect(automations, &AutomationList::guided_automation_chosen, this, &HomePage::guided_automation_chosen);
    // Stretch 1 gives the list whatever height the cards and buttons leave.
    layout->addWidget(automations, 1);
}

void HomePage::build_cards(QVBoxLayout* layout) {
    auto* grid = new QGridLayout();
    grid->setSpacing(10);
    // CARD_TONES is indexed by i, so the task table must not hold more entries than there are
    // tones.
    for (std::size_t i = 0; i < TEMPLATES.size(); ++i) {
        const TaskTemplate& task = TEMPLATES[i];
        auto* card = named_button(
            QString::fromUtf8(task.title) + QLatin1Char('\n') + QString::fromUtf8(task.description), "template", this);
        card->setProperty("tone", QString::fromLatin1(CARD_TONES[i]));
        card->setMinimumHeight(70);
        // The kind is copied into the lambda as a QString, so each card emits its own key when
        // clicked.
        const QString key = QString::fromLatin1(task.kind);
        connect(card, &QPushButton::clicked, this, [this, key] { emit task_chosen(key); });
        // Two cards per row: card 5 goes to row 2, column 1.
        grid->addWidget(card, static_cast<int>(i / 2), static_cast<int>(i % 2));
        cards.push_back(card);
    }
    layout->addLayout(grid);
}

void HomePage::first_launch() {
    window_.guarded("first_launch_unexpected", QStringLiteral("Welcome to Loomtide"), [this] {
        QSettings settings;
        // A missing key reads as false, so on a fresh settings store the dialog is shown.
        if (settings.value(QString::fromLatin1(WELCOME_SHOWN_KEY), false).toBool()) {
            return;
        }
        WelcomeDialog welcome(window_.dialog_parent());
        window_.dialogs().exec_dialog(welcome);
        // However the dialog was closed, it is not shown again.
        settings.setValue(QString::fromLatin1(WELCOME_SHOWN_KEY), true);
        // The flag is written out at once, so a demo that fails afterwards cannot make the welcome
        // appear again.
        settings.sync();
        // Any other choice, such as closing the dialog, leaves the user on the home page.
        if (welcome.choice == WelcomeDialog::Choice::demo) {
            try_demo();
        } else if (welcome.choice == WelcomeDialog::Choice::own) {
            emit task_chosen(QStringLiteral("clean"));
        }
    });
}

void HomePage::try_demo() {
    window_.guarded("demo_unexpected", QStringLiteral("Unable to open demo"), [this] {
        Workbench& workbench = window_.workbench();
        // The first sheet; when the run fails the file stays current and the page stays.
        workbench.open_file(resource_path({"demo", "Demo_Orders.xlsx"}));
        // The built-in automation is never stored, so a match only runs once.
        workbench.run_matching_columns(QStringLiteral("Unable to open demo"), starter_workflow(),
                                       {.run =
                                            [this, &workbench](const Workflow& run, std::size_t mapped) {
                                                // The workspace page is shown only when run_steps
                                                // returns without throwing; on failure the guard
                                                // reports it and the home page stays.
                                                workbench.run_steps(run, mapped);
                                                window_.show_page(Page::workspace);
                                            },
                                        .update = {}});
    });
}

}  // namespace loomtide::ui
