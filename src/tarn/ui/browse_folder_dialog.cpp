#include "tarn/ui/browse_folder_dialog.h"

#include "tarn/dialog/dialog_template.h"
#include "tarn/text/multibyte_text.h"

#include <QFileDialog>
#include <utility>

// Wraps a Qt directory picker. The initial folder is stored without a closing slash, and a chosen
// folder is kept with one.
NBrowseFolderDialog::NBrowseFolderDialog(QWidget* owner, std::string title)
    : m_pOwner(owner), m_strTitle(std::move(title)) {}

void NBrowseFolderDialog::SetInitialFolder(std::string path) {
    m_strInitialFolder = std::move(path);
    // size > 1 keeps the root "/" intact, while "/home/a/" becomes "/home/a".
    if (m_strInitialFolder.size() > 1 && m_strInitialFolder.back() == '/') {
        m_strInitialFolder.pop_back();
    }
}

int NBrowseFolderDialog::DoModal() {
    const QString chosen = QFileDialog::getExistingDirectory(
        m_pOwner, QString::fromStdString(m_strTitle), QString::fromStdString(m_strInitialFolder),
        QFileDialog::ShowDirsOnly);
    // An empty result means cancel; m_strFolder then keeps its earlier value.
    if (chosen.isEmpty()) {
        return IDCANCEL;
    }
    m_strFolder = chosen.toStdString();
    tarn::AppendSeparatorIfMissing(m_strFolder, '/');
    return IDOK;
}
