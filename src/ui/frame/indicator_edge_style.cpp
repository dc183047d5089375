#include "ui/frame/indicator_edge_style.h"

#include <QColor>
#include <QPalette>
#include <QStyleOption>

namespace loomtide::ui {

namespace {

// Fusion derives an indicator's edge from the window colour: darkened 1.4 times for a radio
// button, and lightened again 1.1 times for a check box. From the window colours behind our
// indicators (the page's off-white, a list item's white) that edge is about 1.7:1, too faint to
// find the control by; from this grey the check box's edge comes out as dark as a button's border
// (#93909b, 3:1 on the page) and the radio button's a little darker.
const QColor EDGE_SOURCE(0xbb, 0xb7, 0xc5);

}  // namespace

IndicatorEdgeStyle::IndicatorEdgeStyle(QStyle* fusion) : QProxyStyle(fusion) {}

void IndicatorEdgeStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                       const QWidget* widget) const {
    if (element != PE_IndicatorCheckBox && element != PE_IndicatorRadioButton) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // Fusion reads a check box's state from a button option; a radio button's from the plain one.
    if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
        QStyleOptionButton edged(*button);
        edged.palette.setColor(QPalette::Window, EDGE_SOURCE);
        QProxyStyle::drawPrimitive(element, &edged, painter, widget);
        return;
    }
    QStyleOption edged(*option);
    edged.palette.setColor(QPalette::Window, EDGE_SOURCE);
    QProxyStyle::drawPrimitive(element, &edged, painter, widget);
}

}  // namespace loomtide::ui
