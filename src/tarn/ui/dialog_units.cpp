/*
 * Turns dialog-template units into pixels from the metrics of the dialog's font, and builds that
 * font from the template's request. Both are used together by the layout code.
 */
#include "tarn/ui/dialog_units.h"

#include <QFontMetricsF>
#include <QString>
#include <QStringList>
#include <cmath>

namespace tarn {

namespace {

constexpr int HORIZONTAL_UNITS_PER_CHAR = 4;
constexpr int VERTICAL_UNITS_PER_CHAR = 8;

} // namespace

DialogUnits::DialogUnits(const QFont& font) {
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const QFontMetricsF metrics(font);
    // The average is taken over all 52 letters with fractional metrics, so it stays precise before
    // rounding.
    m_averageCharWidth = metrics.horizontalAdvance(letters) / static_cast<double>(letters.size());
    m_fontHeight = QFontMetrics(font).height();
}

int DialogUnits::ToPixelsX(int units) const {
    // Example: average width 7.0 px and 10 units gives 10 * 7 / 4 = 17.5, which lround makes 18.
    return static_cast<int>(std::lround(units * m_averageCharWidth / HORIZONTAL_UNITS_PER_CHAR));
}

int DialogUnits::ToPixelsY(int units) const {
    return static_cast<int>(
        std::lround(static_cast<double>(units) * m_fontHeight / VERTICAL_UNITS_PER_CHAR));
}

QSize DialogUnits::ToPixels(int width, int height) const {
    return {ToPixelsX(width), ToPixelsY(height)};
}

QRect DialogUnits::ToPixels(const DialogRect& rect) const {
    const int left = ToPixelsX(rect.x);
    const int top = ToPixelsY(rect.y);
    // Example with average width 6: x 3 and width 5 give left lround(4.5) = 5 and right
    // ToPixelsX(8) = 12, so width 7. Converting the width alone would give lround(7.5) = 8 and
    // overlap the neighbour.
    return {left, top, ToPixelsX(rect.x + rect.width) - left,
            ToPixelsY(rect.y + rect.height) - top};
}

QFont MakeDialogFont(const DialogFont& font) {
    QFont result;
    // The template's family is tried first, then the fallbacks in order.
    result.setFamilies({QString::fromUtf8(font.family), QStringLiteral("IPAPGothic"),
                        QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans CJK JP"),
                        QStringLiteral("VL PGothic"), QStringLiteral("Takao PGothic")});
    result.setPointSize(font.pointSize);
    result.setStyleHint(QFont::SansSerif);
    return result;
}

} // namespace tarn
