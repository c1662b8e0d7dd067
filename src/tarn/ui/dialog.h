#pragma once

#include "tarn/dialog/dialog_template.h"
#include "tarn/ui/data_exchange.h"
#include "tarn/ui/dialog_layout.h"

#include <QAbstractButton>
#include <QDialog>

namespace tarn {

// A dialog built from a template, with the life of a classic dialog box: OnInitDialog fills the
// controls each time it opens, the OK button (id IDOK) reads them back with validation and
// closes only when that succeeds, the Cancel button (IDCANCEL), Esc and the close box close
// without reading anything.
class NDialog : public QDialog {
    Q_OBJECT
public:
    explicit NDialog(const DialogTemplate& dialogTemplate, QWidget* parent = nullptr);

    // Shows the dialog modally and returns how it ended: IDOK, IDCANCEL or what EndDialog got.
    int DoModal();

    // Reads the controls into the data with validation, or with false fills the controls.
    bool UpdateData(bool saveAndValidate = true);

    QWidget* GetDlgItem(int id) const { return FindControl(*this, id); }

    template <class Control>
    Control* GetDlgItem(int id) const {
        return FindControl<Control>(*this, id);
    }

    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }

protected:
    // Fills the controls from the data. Returning true puts the focus on the first control of
    // the tab order; a dialog that placed the focus itself returns false.
    virtual bool OnInitDialog();
    virtual bool DoDataExchange(DataExchange& dx);
    virtual void OnOK();
    virtual void OnCancel();

    void EndDialog(int result);

    // Calls the handler when the button or check box with the id is clicked by the user.
    template <class Dialog>
    void OnClicked(int id, void (Dialog::*handler)()) {
        connect(GetDlgItem<QAbstractButton>(id), &QAbstractButton::clicked,
                static_cast<Dialog*>(this), handler);
    }

    void showEvent(QShowEvent* event) override;

private:
    void FocusFirstControl();
};

} // namespace tarn
