// Contrast as rendered: every text on what it sits on, every control's edge, the focus edge of
// every control a user can tab to, and the selection and placeholder colours, measured with the
// WCAG 2.1 ratio on pictures of the window and its dialogs in every look a user meets.
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTableView>
#include <QtTest>

#include "contrast.h"
#include "ui/frame/style.h"
#include "window_harness.h"
#include "window_scenes.h"

using namespace loomtide;
using namespace loomtide::testing;

namespace {

/// Buttons told by their text alone, like links: no edge to find them by.
const QStringList TEXT_ONLY_BUTTONS = {QStringLiteral("headerButton"), QStringLiteral("quietButton"),
                                       QStringLiteral("dangerQuiet")};

/// A widget in failure messages: its class, object name and text.
QString name_of(const QWidget& widget, const QString& text = {}) {
    QString name = QString::fromLatin1(widget.metaObject()->className());
    if (!widget.objectName().isEmpty() && !widget.objectName().startsWith(QLatin1String("qt_"))) {
        name += QLatin1Char('#') + widget.objectName();
    }
    if (!text.isEmpty()) {
        name += QStringLiteral(" \"%1\"").arg(text.simplified().left(40));
    }
    return name;
}

/// `area` of `widget` in its top-level widget's coordinates.
QRect on_top(const QWidget& widget, const QRect& area) {
    return QRect(widget.mapTo(widget.window(), area.topLeft()), area.size());
}

/// Whether all of `area` of `widget` is on screen, inside every widget around it: a field
/// scrolled half out of sight shows its rounded corner where its side would be, a text cut in
/// half maybe none of its ink.
bool wholly_shown(const QWidget& widget, const QRect& area) {
    const QRect wanted = on_top(widget, area);
    QRect seen = wanted;
    for (const QWidget* around = &widget; around != nullptr; around = around->parentWidget()) {
        seen &= on_top(*around, around->rect());
        if (around->isWindow()) {
            break;
        }
    }
    return !wanted.isEmpty() && seen == wanted;
}

QImage picture_of(const Scene& scene) {
    QCoreApplication::processEvents();
    return scene.top->grab().toImage();
}

/// The scene while the pointer rests on `widget`, or a failure when the pointer cannot get
/// there; the pointer then goes to the scene's bottom left corner, where nothing changes under it.
std::optional<QImage> picture_under_pointer(const Scene& scene, QWidget& widget, QStringList& failures) {
    // Headless, the first move into a window only enters the window.
    QTest::mouseMove(&widget, widget.rect().center() - QPoint(1, 0));
    QTest::mouseMove(&widget);
    std::optional<QImage> picture;
    if (widget.underMouse()) {
        picture = picture_of(scene);
    } else {
        failures << scene.name + QStringLiteral(": ") + name_of(widget) +
                        QStringLiteral(": the pointer cannot rest on it");
    }
    QTest::mouseMove(scene.top, QPoint(1, scene.top->height() - 2));
    return picture;
}

/// Whether a widget is shown and can be used; a disabled control needs no contrast.
bool in_use(const QWidget& widget) {
    return widget.isVisible() && widget.isEnabled();
}

/// Whether a control is in use and wholly on screen, so that its edges can be looked at.
bool wholly_in_use(const QWidget& widget) {
    return in_use(widget) && wholly_shown(widget, widget.rect());
}

/// One text on screen: what it is, where, and the size that sets its threshold.
struct TextSpot {
    QString what;
    QRect area;
    QFont font;
};

QStyleOptionViewItem item_option(const QAbstractItemView& view, const QModelIndex& index) {
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.rect = view.visualRect(index);
    option.index = index;
    option.text = index.data().toString();
    option.font = view.font();
    option.fontMetrics = view.fontMetrics();
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    option.features = QStyleOptionViewItem::HasDisplay;
    if (index.data(Qt::CheckStateRole).isValid()) {
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        option.checkState = index.data(Qt::CheckStateRole).value<Qt::CheckState>();
    }
    option.widget = &view;
    return option;
}

/// The indexes of an item view's first rows that are on screen.
QList<QModelIndex> shown_indexes(const QAbstractItemView& view) {
    QList<QModelIndex> indexes;
    const QAbstractItemModel* model = view.model();
    for (int row = 0; model != nullptr && row < std::min(model->rowCount(), 8); ++row) {
        for (int column = 0; column < std::min(model->columnCount(), 8); ++column) {
            const QModelIndex index = model->index(row, column);
            if (view.visualRect(index).intersects(view.viewport()->rect())) {
                indexes << index;
            }
        }
    }
    return indexes;
}

/// Every text a widget shows, with the part of its area the text lies in.
QList<TextSpot> texts_of(QWidget& widget) {
    QList<TextSpot> spots;
    QStyle& style = *widget.style();
    const auto spot = [&](const QString& text, const QRect& area, const QWidget& owner, const QFont& font) {
        if (!text.trimmed().isEmpty() && wholly_shown(owner, area)) {
            spots << TextSpot{name_of(widget, text), on_top(owner, area), font};
        }
    };
    if (auto* label = qobject_cast<QLabel*>(&widget)) {
        if (label->pixmap().isNull()) {
            spot(label->text(), label->contentsRect(), *label, label->font());
        }
    } else if (auto* button = qobject_cast<QPushButton*>(&widget)) {
        spot(button->text(), button->rect().adjusted(3, 3, -3, -3), *button, button->font());
    } else if (qobject_cast<QCheckBox*>(&widget) != nullptr || qobject_cast<QRadioButton*>(&widget) != nullptr) {
        auto& box = static_cast<QAbstractButton&>(widget);
        QStyleOptionButton option;
        option.initFrom(&box);
        option.text = box.text();
        const bool check = qobject_cast<QCheckBox*>(&widget) != nullptr;
        spot(box.text(),
             style.subElementRect(check ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &option, &box),
             box, box.font());
    } else if (auto* edit = qobject_cast<QLineEdit*>(&widget)) {
        spot(edit->text().isEmpty() ? edit->placeholderText() : edit->text(), edit->rect().adjusted(3, 3, -3, -3),
             *edit, edit->font());
    } else if (auto* combo = qobject_cast<QComboBox*>(&widget)) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.subControls = QStyle::SC_All;
        spot(combo->currentText(),
             style.subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo), *combo,
             combo->font());
    } else if (auto* tabs = qobject_cast<QTabBar*>(&widget)) {
        for (int tab = 0; tab < tabs->count(); ++tab) {
            if (tabs->isTabVisible(tab) && tabs->isTabEnabled(tab)) {
                spot(tabs->tabText(tab), tabs->tabRect(tab).adjusted(4, 4, -4, -4), *tabs, tabs->font());
            }
        }
    } else if (auto* header = qobject_cast<QHeaderView*>(&widget)) {
        for (int section = 0; section < std::min(header->count(), 8); ++section) {
            const int at = header->sectionViewportPosition(section);
            const int size = header->sectionSize(section);
            const QRect cell = header->orientation() == Qt::Horizontal
                                   ? QRect(at, 0, size, header->viewport()->height())
                                   : QRect(0, at, header->viewport()->width(), size);
            spot(header->model()->headerData(section, header->orientation()).toString(), cell.adjusted(3, 3, -4, -3),
                 *header->viewport(), header->font());
        }
    } else if (auto* view = qobject_cast<QAbstractItemView*>(&widget);
               view != nullptr && qobject_cast<QHeaderView*>(&widget) == nullptr) {
        for (const QModelIndex& index : shown_indexes(*view)) {
            const QStyleOptionViewItem option = item_option(*view, index);
            spot(option.text, style.subElementRect(QStyle::SE_ItemViewItemText, &option, view), *view->viewport(),
                 view->font());
        }
    } else if (auto* status = qobject_cast<QStatusBar*>(&widget)) {
        // The right end holds the size grip's dots.
        spot(status->currentMessage(), status->rect().adjusted(4, 3, -24, -2), *status, status->font());
    } else if (auto* menus = qobject_cast<QMenuBar*>(&widget)) {
        for (QAction* menu : menus->actions()) {
            spot(menu->text(), menus->actionGeometry(menu).adjusted(2, 2, -2, -2), *menus, menus->font());
        }
    }
    return spots;
}

/// A failure when the text in `spot` falls below its threshold on `picture`.
void check_text(const QImage& picture, const TextSpot& spot, const QString& where, QStringList& failures) {
    const std::optional<Ink> seen = ink_in(picture, spot.area);
    if (!seen) {
        failures << where + QStringLiteral(": ") + spot.what + QStringLiteral(": no text drawn");
        return;
    }
    const QFontInfo font(spot.font);
    const double needed = text_threshold(font.pixelSize(), font.weight() >= QFont::Bold);
    if (seen->ratio() < needed) {
        failures << QStringLiteral("%1: %2: %3, needs %4")
                        .arg(where, spot.what, describe(seen->ink, seen->background))
                        .arg(needed);
    }
}

/// Where to look at a rectangle's edge: the middle of its left and of its top side, each with
/// the direction that leads inward.
QList<std::pair<QPoint, QPoint>> sides_of(const QRect& area) {
    return {{QPoint(area.left(), area.center().y()), QPoint(1, 0)},
            {QPoint(area.center().x(), area.top()), QPoint(0, 1)}};
}

/// A failure when the edge of `area` (its outermost pixel) has less than 3:1 against the pixel
/// just outside it.
void check_edge(const QImage& picture, const QRect& area, const QString& what, QStringList& failures) {
    for (const auto& [edge, inward] : sides_of(area)) {
        const QColor outside = picture.pixelColor(edge - inward);
        const QColor drawn = picture.pixelColor(edge);
        if (contrast_ratio(drawn, outside) < 3.0) {
            failures << what + QStringLiteral(": edge ") + describe(drawn, outside) + QStringLiteral(", needs 3");
        }
    }
}

/// The box of a check box's or radio button's indicator, in its window's coordinates.
QRect indicator_of(QAbstractButton& box) {
    QStyleOptionButton option;
    option.initFrom(&box);
    const bool check = qobject_cast<QCheckBox*>(&box) != nullptr;
    return on_top(box, box.style()->subElementRect(
                           check ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator, &option, &box));
}

/// The indicator's edge: the pixel on its middle row, near its left side, that stands out most
/// from the background left of it (a radio button's circle is smoothed at its edge).
void check_indicator(const QImage& picture, const QRect& box, const QString& what, QStringList& failures) {
    const int row = box.center().y();
    const QColor outside = picture.pixelColor(QPoint(box.left() - 2, row));
    QColor drawn = outside;
    for (int x = box.left(); x <= box.left() + 2; ++x) {
        if (contrast_ratio(picture.pixelColor(QPoint(x, row)), outside) > contrast_ratio(drawn, outside)) {
            drawn = picture.pixelColor(QPoint(x, row));
        }
    }
    if (contrast_ratio(drawn, outside) < 3.0) {
        failures << what + QStringLiteral(": indicator edge ") + describe(drawn, outside) + QStringLiteral(", needs 3");
    }
}

/// Where a focused widget must show its edge: around itself (a tab bar: around its current
/// tab), and around the current item of a list (inside its 1-pixel margin) or a table.
QList<std::pair<QRect, QString>> focus_rings_of(QWidget& widget) {
    const QString what = name_of(widget);
    if (auto* tabs = qobject_cast<QTabBar*>(&widget)) {
        return {{on_top(*tabs, tabs->tabRect(tabs->currentIndex())), what + QStringLiteral(" current tab")}};
    }
    QList<std::pair<QRect, QString>> rings{{on_top(widget, widget.rect()), what}};
    if (auto* view = qobject_cast<QAbstractItemView*>(&widget); view != nullptr && view->currentIndex().isValid()) {
        const int margin = qobject_cast<QListWidget*>(&widget) != nullptr ? 1 : 0;
        rings.append({on_top(*view->viewport(), view->visualRect(view->currentIndex()))
                          .adjusted(margin, margin, -margin, -margin),
                      what + QStringLiteral(" current item")});
    }
    return rings;
}

/// A failure unless the focused picture shows a 2-pixel edge at each side of `area`, of 3:1
/// against what lies outside and inside it, and unless the left side's inner pixel changed by 3:1
/// from the unfocused picture (the top of a selected tab already carries its selection mark).
void check_focus_ring(const QImage& unfocused, const QImage& focused, const QRect& area, const QString& what,
                      QStringList& failures) {
    for (const auto& [edge, inward] : sides_of(area)) {
        const QColor outside = focused.pixelColor(edge - inward);
        const QColor outer = focused.pixelColor(edge);
        const QColor inner = focused.pixelColor(edge + inward);
        const QColor inside = focused.pixelColor(edge + inward * 2);
        const QColor before = unfocused.pixelColor(edge + inward);
        const bool two_pixels = contrast_ratio(outer, inner) < 1.1;
        const bool changed = inward.y() != 0 || contrast_ratio(inner, before) >= 3.0;
        if (!two_pixels || !changed || contrast_ratio(outer, outside) < 3.0 || contrast_ratio(inner, inside) < 3.0) {
            failures << QStringLiteral("%1: focus edge %2 then %3 between %4 outside and %5 inside (unfocused %6)")
                            .arg(what, outer.name(), inner.name(), outside.name(), inside.name(), before.name());
        }
    }
}

/// A control the keyboard can reach. Scroll areas are stops today only because Qt makes them
/// so; they draw no focus of their own and are to stop taking the focus.
bool tab_stop(const QWidget& widget) {
    return wholly_in_use(widget) && (widget.focusPolicy() & Qt::TabFocus) != 0 && widget.focusProxy() == nullptr &&
           qobject_cast<const QScrollArea*>(&widget) == nullptr;
}

/// Runs `check` on every scene and fails with every failure it collects.
void expect_on_every_scene(const std::function<void(const Scene&, QStringList&)>& check) {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QStringList failures;
    visit_scenes(folder.path(), [&](const Scene& scene) {
        scene.top->setFocus();  // no control has the focus: its edge would count as ink
        check(scene, failures);
    });
    // One line each: Qt Test cuts a long failure message short.
    for (const QString& failure : failures) {
        qWarning().noquote() << failure;
    }
    QVERIFY2(failures.isEmpty(), qPrintable(QStringLiteral("%1 failures, listed above").arg(failures.size())));
}

}  // namespace

class ContrastTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        isolate_user_folders_and_log(root_);
        ui::apply_style(*qApp);
    }

    void the_ratio_follows_wcag() {
        struct Case {
            const char* front;
            const char* back;
            double ratio;
        };
        const QList<Case> cases = {
            {"#000000", "#ffffff", 21.0}, {"#ffffff", "#ffffff", 1.0},
            {"#767676", "#ffffff", 4.54},                                // the lightest grey that passes on white
            {"#777777", "#ffffff", 4.48}, {"#ffffff", "#7167dc", 4.49},  // white on the former primary button
        };
        for (const Case& c : cases) {
            const double ratio =
                contrast_ratio(QColor(QString::fromLatin1(c.front)), QColor(QString::fromLatin1(c.back)));
            QVERIFY2(std::abs(ratio - c.ratio) < 0.005, qPrintable(describe(QColor(c.front), QColor(c.back))));
        }
        QCOMPARE(text_threshold(13, false), 4.5);
        QCOMPARE(text_threshold(23, false), 4.5);
        QCOMPARE(text_threshold(24, false), 3.0);
        QCOMPARE(text_threshold(18, true), 4.5);
        QCOMPARE(text_threshold(19, true), 3.0);
    }

    // Each text against the background it is drawn on, buttons also under the pointer.
    void every_text_is_readable_where_it_is_drawn() {
        expect_on_every_scene([](const Scene& scene, QStringList& failures) {
            const QImage picture = picture_of(scene);
            for (QWidget* widget : scene.top->findChildren<QWidget*>()) {
                if (!in_use(*widget)) {
                    continue;
                }
                for (const TextSpot& spot : texts_of(*widget)) {
                    check_text(picture, spot, scene.name, failures);
                }
                auto* button = qobject_cast<QPushButton*>(widget);
                if (button == nullptr || !wholly_shown(*button, button->rect())) {
                    continue;
                }
                if (const std::optional<QImage> hovered = picture_under_pointer(scene, *button, failures)) {
                    for (const TextSpot& spot : texts_of(*button)) {
                        check_text(*hovered, spot, scene.name + QStringLiteral(" (hovered)"), failures);
                    }
                }
            }
        });
    }

    // The edge a control is found by: fields, combo boxes, every button but the text-only ones
    // (at rest and under the pointer), check box and radio indicators, the selected item of a
    // list, the selected tab's mark and a table's selected cell.
    void every_control_edge_and_selection_stands_out() {
        expect_on_every_scene([](const Scene& scene, QStringList& failures) {
            const QImage picture = picture_of(scene);
            for (QWidget* widget : scene.top->findChildren<QWidget*>()) {
                if (!wholly_in_use(*widget)) {
                    continue;
                }
                const QString what = scene.name + QStringLiteral(": ") + name_of(*widget);
                auto* button = qobject_cast<QPushButton*>(widget);
                if (button != nullptr && !TEXT_ONLY_BUTTONS.contains(button->objectName())) {
                    check_edge(picture, on_top(*button, button->rect()), what, failures);
                    if (const std::optional<QImage> hovered = picture_under_pointer(scene, *button, failures)) {
                        check_edge(*hovered, on_top(*button, button->rect()), what + QStringLiteral(" (hovered)"),
                                   failures);
                    }
                }
                if (qobject_cast<QLineEdit*>(widget) != nullptr || qobject_cast<QComboBox*>(widget) != nullptr) {
                    check_edge(picture, on_top(*widget, widget->rect()), what, failures);
                }
                if (qobject_cast<QCheckBox*>(widget) != nullptr || qobject_cast<QRadioButton*>(widget) != nullptr) {
                    check_indicator(picture, indicator_of(static_cast<QAbstractButton&>(*widget)), what, failures);
                }
                if (auto* list = qobject_cast<QListWidget*>(widget)) {
                    for (const QModelIndex& index : shown_indexes(*list)) {
                        const QRect item = on_top(*list->viewport(), list->visualRect(index));
                        if (list->selectionModel()->isSelected(index)) {
                            check_edge(picture, item.adjusted(1, 1, -1, -1), what + QStringLiteral(" selected item"),
                                       failures);
                        }
                        const QStyleOptionViewItem option = item_option(*list, index);
                        if (option.checkState == Qt::Unchecked &&
                            option.features.testFlag(QStyleOptionViewItem::HasCheckIndicator)) {
                            const QRect box =
                                list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
                            check_indicator(picture, on_top(*list->viewport(), box), what + QStringLiteral(" item"),
                                            failures);
                        }
                    }
                }
                if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
                    // The selected tab's mark across its top, against the page above and the tab below.
                    const QRect tab = on_top(*tabs, tabs->tabRect(tabs->currentIndex()));
                    const QPoint mark(tab.center().x(), tab.top());
                    const QColor drawn = picture.pixelColor(mark);
                    for (const QColor& beside :
                         {picture.pixelColor(mark - QPoint(0, 1)), picture.pixelColor(mark + QPoint(0, 2))}) {
                        if (contrast_ratio(drawn, beside) < 3.0) {
                            failures << what + QStringLiteral(": selected tab mark ") + describe(drawn, beside);
                        }
                    }
                }
                if (auto* table = qobject_cast<QTableView*>(widget)) {
                    for (const QModelIndex& index : table->selectionModel()->selectedIndexes()) {
                        const QRect cell = on_top(*table->viewport(), table->visualRect(index));
                        const QColor selected = picture.pixelColor(cell.topLeft() + QPoint(2, 2));
                        for (const QColor& beside : {picture.pixelColor(cell.topLeft() + QPoint(2, -3)),
                                                     picture.pixelColor(cell.bottomLeft() + QPoint(2, 3))}) {
                            if (contrast_ratio(selected, beside) < 3.0) {
                                failures << what + QStringLiteral(": selected cell ") + describe(selected, beside);
                            }
                        }
                    }
                }
            }
        });
    }

    // Every control the keyboard reaches shows a 2-pixel edge when it has the focus, and a list
    // or table its current item as well.
    void focus_shows_a_two_pixel_edge_on_every_control() {
        expect_on_every_scene([](const Scene& scene, QStringList& failures) {
            for (QWidget* widget : scene.top->findChildren<QWidget*>()) {
                if (!tab_stop(*widget)) {
                    continue;
                }
                const QString what = scene.name + QStringLiteral(": ") + name_of(*widget);
                if (auto* view = qobject_cast<QAbstractItemView*>(widget);
                    view != nullptr && !view->currentIndex().isValid() && view->model()->rowCount() > 0) {
                    view->setCurrentIndex(view->model()->index(0, 0));
                }
                const QImage unfocused = picture_of(scene);
                widget->setFocus(Qt::TabFocusReason);
                if (QApplication::focusWidget() != widget) {
                    failures << what + QStringLiteral(": does not take the focus");
                    continue;
                }
                const QImage focused = picture_of(scene);
                for (const auto& [ring, ring_name] : focus_rings_of(*widget)) {
                    check_focus_ring(unfocused, focused, ring, scene.name + QStringLiteral(": ") + ring_name, failures);
                }
                scene.top->setFocus();
            }
        });
    }

    // The palette's own pairs, which Qt's menus, combo box lists and dialogs draw with, and a
    // selection in a field as drawn.
    void placeholders_and_selections_are_readable() {
        const QPalette palette = QApplication::palette();
        struct Pair {
            const char* what;
            QPalette::ColorRole front;
            QPalette::ColorRole back;
            double needed;
        };
        const QList<Pair> pairs = {
            {"placeholder on a field", QPalette::PlaceholderText, QPalette::Base, 4.5},
            {"selected text on its selection", QPalette::HighlightedText, QPalette::Highlight, 4.5},
            {"selection on a field", QPalette::Highlight, QPalette::Base, 3.0},
            {"field text on a field", QPalette::Text, QPalette::Base, 4.5},
        };
        for (const Pair& pair : pairs) {
            const QColor front = palette.color(pair.front);
            const QColor back = palette.color(pair.back);
            QVERIFY2(front.alpha() == 255 && contrast_ratio(front, back) >= pair.needed,
                     qPrintable(QString::fromLatin1(pair.what) + QStringLiteral(": ") + describe(front, back)));
        }

        QWidget panel;
        panel.setObjectName(QStringLiteral("appRoot"));
        QLineEdit field(QStringLiteral("Weekly orders"), &panel);
        field.setGeometry(10, 10, 300, 34);
        panel.resize(320, 54);
        panel.show();
        QVERIFY(QTest::qWaitForWindowActive(&panel));
        field.setFocus();
        field.selectAll();
        const QImage picture = panel.grab().toImage();
        const int text_width = field.fontMetrics().horizontalAdvance(field.text());
        const QRect selected(field.x() + 8, field.y() + 8, text_width, field.height() - 16);
        const std::optional<Ink> seen = ink_in(picture, selected);
        QVERIFY(seen.has_value());
        QVERIFY2(seen->ratio() >= 4.5, qPrintable(describe(seen->ink, seen->background)));
        const QColor field_colour = picture.pixelColor(field.x() + field.width() - 12, field.y() + field.height() / 2);
        QVERIFY2(contrast_ratio(seen->background, field_colour) >= 3.0,
                 qPrintable(describe(seen->background, field_colour)));
    }

private:
    QTemporaryDir root_;
};

QTEST_MAIN(ContrastTest)
#include "contrast_test.moc"
