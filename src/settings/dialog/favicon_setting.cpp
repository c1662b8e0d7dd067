/*
 * Binds the settings dialog's controls to a FaviconSettings record and keeps each dependent
 * control enabled only while its check box is checked. The constructor routes clicks on three
 * check boxes and both browse buttons to handlers; OnInitDialog runs the three enable handlers
 * once, so the enabled state matches the check boxes, and sets the spin ranges. DoDataExchange
 * moves values both ways through one scratch record and commits it to m_settings only when every
 * field has passed. The browse buttons fill their edit box from a folder picker that starts at the
 * folder already typed.
 */
#include "settings/dialog/favicon_setting.h"

#include "res/settings_dialog_template.h"
#include "res/string_table.h"
#include "tarn/ui/browse_folder_dialog.h"
#include "tarn/ui/up_down.h"

#include <QCheckBox>
#include <QLineEdit>

namespace {

bool FolderText(tarn::DataExchange& dx, int id, std::string& folder) {
    // The byte limit is checked by the exchange itself; a failure there returns at once.
    if (!dx.Text(id, folder, FaviconSettings::FOLDER_MAX_BYTES)) {
        return false;
    }
    // The settings file keeps one value per line, so such a folder could never be saved.
    if (dx.IsSaving() && folder.find_first_of("\r\n") != std::string::npos) {
        return dx.Fail(id, LoadResString(IDS_FOLDER_LINE_BREAK));
    }
    return true;
}

} // namespace

CFaviconSetting::CFaviconSetting(QWidget* parent) : NDialog(SettingsDialogTemplate(), parent) {
    OnClicked(IDC_USE_USER_FOLDER, &CFaviconSetting::OnUseUserFolder);
    OnClicked(IDC_BROWSE_USER_FOLDER, &CFaviconSetting::OnBrowseUserFolder);
    OnClicked(IDC_ANALYZE_HTML, &CFaviconSetting::OnAnalyzeHtml);
    OnClicked(IDC_USE_OUTPUT_FOLDER, &CFaviconSetting::OnUseOutputFolder);
    OnClicked(IDC_BROWSE_OUTPUT_FOLDER, &CFaviconSetting::OnBrowseOutputFolder);
}

bool CFaviconSetting::OnInitDialog() {
    NDialog::OnInitDialog();
    OnUseUserFolder();
    OnAnalyzeHtml();
    OnUseOutputFolder();
    // The spin ranges use the same limits that the Number exchanges below enforce.
    GetDlgItem<tarn::NUpDown>(IDC_CONNECT_SPIN)
        ->SetRange(static_cast<int>(FaviconSettings::MIN_CONNECT),
                   static_cast<int>(FaviconSettings::MAX_CONNECT));
    GetDlgItem<tarn::NUpDown>(IDC_TIMEOUT_SPIN)
        ->SetRange(static_cast<int>(FaviconSettings::MIN_TIMEOUT),
                   static_cast<int>(FaviconSettings::MAX_TIMEOUT));
    return true;
}

bool CFaviconSetting::DoDataExchange(tarn::DataExchange& dx) {
    // Read into a scratch record, so that a failed OK leaves the working copy whole.
    FaviconSettings record = m_settings;
    // The exchanges run in this order and the first failure stops the rest, so the user folder is
    // checked before the connection count, the timeout and the output folder, and the folder rule
    // comes last.
    dx.Check(IDC_ANALYZE_HTML, record.AnalyzeHtml);
    dx.Check(IDC_DEFAULT_FOLDER, record.DefaultFolder);
    dx.Check(IDC_SAVE_FAVICON_URL, record.SaveFaviconURL);
    dx.Check(IDC_USE_USER_FOLDER, record.UseUserFolder);
    if (!FolderText(dx, IDC_USER_FOLDER, record.UserFolder) ||
        !dx.Number(IDC_CONNECT, record.Connect, FaviconSettings::MIN_CONNECT,
                   FaviconSettings::MAX_CONNECT) ||
        !dx.Number(IDC_TIMEOUT, record.Timeout, FaviconSettings::MIN_TIMEOUT,
                   FaviconSettings::MAX_TIMEOUT)) {
        return false;
    }
    dx.Check(IDC_CREATE_LOG, record.CreateLog);
    dx.Check(IDC_ANALYZE_FOUND, record.AnalyzeFound);
    dx.Check(IDC_USE_OUTPUT_FOLDER, record.UseOutputFolder);
    dx.Check(IDC_FILE_MANAGER_ICON, record.ShowFileManagerIcon);
    if (!FolderText(dx, IDC_OUTPUT_FOLDER, record.OutputFolder)) {
        return false;
    }
    // At least one of the default folder and a user folder must be chosen; the error goes to the
    // default-folder check box.
    if (dx.IsSaving() && record.DefaultFolder == 0 && record.UseUserFolder == 0) {
        return dx.Fail(IDC_DEFAULT_FOLDER, LoadResString(IDS_FOLDER_REQUIRED));
    }
    // Reached only when every exchange passed, so a failed save leaves m_settings as it was.
    m_settings = record;
    return true;
}

void CFaviconSetting::OnUseUserFolder() {
    EnableByCheck(IDC_USE_USER_FOLDER, {IDC_USER_FOLDER, IDC_BROWSE_USER_FOLDER});
}

void CFaviconSetting::OnBrowseUserFolder() {
    BrowseFolder(IDC_USER_FOLDER, IDS_SELECT_TARGET_FOLDER);
}

void CFaviconSetting::OnAnalyzeHtml() {
    EnableByCheck(IDC_ANALYZE_HTML, {IDC_SAVE_FAVICON_URL, IDC_ANALYZE_FOUND});
}

void CFaviconSetting::OnUseOutputFolder() {
    EnableByCheck(IDC_USE_OUTPUT_FOLDER, {IDC_OUTPUT_FOLDER, IDC_BROWSE_OUTPUT_FOLDER});
}

void CFaviconSetting::OnBrowseOutputFolder() {
    BrowseFolder(IDC_OUTPUT_FOLDER, IDS_SELECT_OUTPUT_FOLDER);
}

void CFaviconSetting::EnableByCheck(int checkBoxId, std::initializer_list<int> dependentIds) {
    // Reads the box as it is now, so calling it from OnInitDialog and from each click gives the
    // same result.
    const bool checked = GetDlgItem<QCheckBox>(checkBoxId)->isChecked();
    for (const int id : dependentIds) {
        GetDlgItem(id)->setEnabled(checked);
    }
}

void CFaviconSetting::BrowseFolder(int editId, unsigned titleId) {
    auto* edit = GetDlgItem<QLineEdit>(editId);
    NBrowseFolderDialog picker(this, std::string(LoadResString(titleId)));
    const std::string folder = edit->text().toStdString();
    // An empty edit leaves the picker's starting folder to the picker.
    if (!folder.empty()) {
        picker.SetInitialFolder(folder);
    }
    // Any other result, such as Cancel, leaves the edit box unchanged.
    if (picker.DoModal() == IDOK) {
        edit->setText(QString::fromStdString(picker.GetFolderPath()));
    }
}
