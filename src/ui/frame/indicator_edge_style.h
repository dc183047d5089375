#pragma once

#include <QProxyStyle>

namespace loomtide::ui {

/// Fusion, but for the edge of a check box's or radio button's indicator (a check box in a list
/// item included), which it draws as dark as a button's border.
class IndicatorEdgeStyle : public QProxyStyle {
public:
    /// Takes ownership of `fusion`.
    explicit IndicatorEdgeStyle(QStyle* fusion);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};

}  // namespace loomtide::ui
