#pragma once

#include "tarn/dialog/dialog_template.h"

#include <QWidget>

namespace tarn {

// Gives the window the template's caption, font, frame and fixed client size, and creates its
// controls as children at their rectangles converted from dialog units with that font, in
// template order, which Qt also takes as the tab order. Call once, on a window without children.
void ApplyDialogTemplate(QWidget& window, const DialogTemplate& dialogTemplate);

// The control that the template created with this id, or nullptr.
QWidget* FindControl(const QWidget& window, int id);

template <class Control>
Control* FindControl(const QWidget& window, int id) {
    return qobject_cast<Control*>(FindControl(window, id));
}

} // namespace tarn
