/*
 * Gives a template-built dialog the life of a classic dialog box. Each non-spontaneous show runs
 * OnInitDialog, which calls UpdateData(false) to fill the controls, and then focuses the first
 * control. OK, and accept() from the header's override, run UpdateData(true) and close only on
 * success. Both UpdateData directions build a DataExchange for the derived DoDataExchange. Cancel,
 * Esc and the close box reach OnCancel, which closes without reading.
 */
#include "tarn/ui/dialog.h"

#include <QShowEvent>

namespace tarn {

NDialog::NDialog(const DialogTemplate& dialogTemplate, QWidget* parent) : QDialog(parent) {
    ApplyDialogTemplate(*this, dialogTemplate);
    if (auto* ok = GetDlgItem<QAbstractButton>(IDOK)) {
        // The lambda calls the virtual OnOK, so a derived dialog's override runs. A template
        // without this id gets no connection.
        connect(ok, &QAbstractButton::clicked, this, [this] { OnOK(); });
    }
    if (auto* cancel = GetDlgItem<QAbstractButton>(IDCANCEL)) {
        connect(cancel, &QAbstractButton::clicked, this, [this] { OnCancel(); });
    }
}

int NDialog::DoModal() {
    return exec();
}

// A fresh DataExchange carries the direction each time. The result is whatever the derived
// DoDataExchange returns after stopping at its first failed step.
bool NDialog::UpdateData(bool saveAndValidate) {
    DataExchange dx(*this, saveAndValidate);
    return DoDataExchange(dx);
}

bool NDialog::OnInitDialog() {
    UpdateData(false);
    return true;
}

// With no controls to exchange, both filling and reading succeed.
bool NDialog::DoDataExchange(DataExchange& /*dx*/) {
    return true;
}

void NDialog::OnOK() {
    // On failure the dialog stays open; the failing step has already warned the user and focused
    // the control.
    if (UpdateData(true)) {
        EndDialog(IDOK);
    }
}

void NDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

void NDialog::EndDialog(int result) {
    done(result);
}

void NDialog::showEvent(QShowEvent* event) {
    // A window shown again by the window system (after minimising) is not a new opening.
    if (!event->spontaneous() && OnInitDialog()) {
        FocusFirstControl();
    }
    QDialog::showEvent(event);
}

void NDialog::FocusFirstControl() {
    // The controls are the dialog's children in template order.
    for (QWidget* widget : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Only enabled, visible controls that accept Tab focus qualify, so labels, group boxes and
        // the up-down widget are passed over.
        if ((widget->focusPolicy() & Qt::TabFocus) != 0 && widget->isEnabled() &&
            !widget->isHidden()) {
            widget->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

} // namespace tarn
