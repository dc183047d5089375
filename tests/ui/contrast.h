#pragma once

#include <algorithm>
#include <cmath>
#include <optional>

#include <QColor>
#include <QHash>
#include <QImage>
#include <QRect>
#include <QString>

// The contrast of colours as WCAG 2.1 measures it, and the colours of rendered pictures it is
// measured on.
namespace loomtide::testing {

/// The relative luminance of an opaque colour: its sRGB channels made linear and weighted.
inline double relative_luminance(const QColor& colour) {
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.red()) + 0.7152 * linear(colour.green()) + 0.0722 * linear(colour.blue());
}

/// The contrast ratio of two colours, from 1 (the same) to 21 (black on white), in either order.
inline double contrast_ratio(const QColor& a, const QColor& b) {
    const double lighter = std::max(relative_luminance(a), relative_luminance(b));
    const double darker = std::min(relative_luminance(a), relative_luminance(b));
    return (lighter + 0.05) / (darker + 0.05);
}

/// Large text needs 3:1 in place of 4.5:1: 24 pixels, or 18.66 pixels in bold (14 and 18 points).
inline double text_threshold(int pixel_size, bool bold) {
    return pixel_size >= 24 || (bold && pixel_size * 3 >= 56) ? 3.0 : 4.5;
}

/// What a text looks like on screen: the colour it is drawn in and the colour behind it.
struct Ink {
    QColor ink;
    QColor background;
    double ratio() const { return contrast_ratio(ink, background); }
};

/// The text drawn in `area` of `picture`: the background is the colour most of the area holds,
/// the ink the pixel that stands out from it most. Glyphs are smoothed at their edges but their
/// stems hold the full ink, so the ink found is the text's colour. Nothing when the area holds one
/// colour only.
inline std::optional<Ink> ink_in(const QImage& picture, const QRect& area) {
    const QRect inside = area & picture.rect();
    QHash<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            ++counts[picture.pixel(x, y)];
        }
    }
    if (counts.size() < 2) {
        return std::nullopt;
    }
    const auto commonest = std::max_element(counts.keyValueBegin(), counts.keyValueEnd(),
                                            [](const auto& a, const auto& b) { return a.second < b.second; });
    const QColor background = QColor::fromRgb(commonest->first);
    QColor ink = background;
    for (auto it = counts.keyValueBegin(); it != counts.keyValueEnd(); ++it) {
        if (contrast_ratio(QColor::fromRgb(it->first), background) > contrast_ratio(ink, background)) {
            ink = QColor::fromRgb(it->first);
        }
    }
    return Ink{ink, background};
}

/// "#rrggbb on #rrggbb = 4.37": a pair and its ratio, for failure messages.
inline QString describe(const QColor& front, const QColor& back) {
    return QStringLiteral("%1 on %2 = %3").arg(front.name(), back.name()).arg(contrast_ratio(front, back), 0, 'f', 2);
}

}  // namespace loomtide::testing
