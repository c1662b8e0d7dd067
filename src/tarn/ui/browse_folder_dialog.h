#pragma once

#include <string>

class QWidget;

// The folder picker of the settings dialog: directories only, and a chosen folder always ends
// with "/", so that it reads the same whichever folder the user picks.
class NBrowseFolderDialog {
public:
    NBrowseFolderDialog(QWidget* owner, std::string title);
    virtual ~NBrowseFolderDialog() = default;
    NBrowseFolderDialog(const NBrowseFolderDialog&) = delete;
    NBrowseFolderDialog& operator=(const NBrowseFolderDialog&) = delete;

    // The folder the picker opens in; a closing "/" is dropped, except from the root itself.
    void SetInitialFolder(std::string path);
    const std::string& GetInitialFolder() const { return m_strInitialFolder; }

    // IDOK with the chosen folder kept for GetFolderPath, or IDCANCEL.
    int DoModal();
    const std::string& GetFolderPath() const { return m_strFolder; }

private:
    QWidget* m_pOwner;
    std::string m_strTitle;
    std::string m_strFolder;
    std::string m_strInitialFolder;
};
