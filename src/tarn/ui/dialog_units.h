#pragma once

#include "tarn/dialog/dialog_template.h"

#include <QFont>
#include <QRect>
#include <QSize>

namespace tarn {

// Converts dialog units into pixels with the metrics of a dialog's font: a horizontal unit is a
// quarter of the average width of the letters A-Z and a-z, a vertical unit an eighth of the
// font's height.
class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);

    int ToPixelsX(int units) const;
    int ToPixelsY(int units) const;
    QSize ToPixels(int width, int height) const;
    // Converts the edges rather than the size, so that controls that touch in dialog units
    // still touch in pixels.
    QRect ToPixels(const DialogRect& rect) const;

private:
    double m_averageCharWidth;
    int m_fontHeight;
};

// The font a template asks for, with Japanese sans-serif faces to fall back on.
QFont MakeDialogFont(const DialogFont& font);

} // namespace tarn
