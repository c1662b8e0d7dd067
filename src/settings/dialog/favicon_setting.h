#pragma once

#include "settings/favicon_settings.h"
#include "tarn/ui/dialog.h"

// The settings dialog. It edits its own copy of the settings, which the caller fills before
// DoModal and takes back when DoModal returns IDOK; it never touches the settings file.
class CFaviconSetting : public tarn::NDialog {
    Q_OBJECT
public:
    explicit CFaviconSetting(QWidget* parent = nullptr);

    void SetSettings(const FaviconSettings& settings) { m_settings = settings; }
    const FaviconSettings& GetSettings() const { return m_settings; }

protected:
    bool OnInitDialog() override;
    bool DoDataExchange(tarn::DataExchange& dx) override;

private:
    void OnUseUserFolder();
    void OnBrowseUserFolder();
    void OnAnalyzeHtml();
    void OnUseOutputFolder();
    void OnBrowseOutputFolder();

    // Enables the controls that depend on the check box as it is checked now.
    void EnableByCheck(int checkBoxId, std::initializer_list<int> dependentIds);
    void BrowseFolder(int editId, unsigned titleId);

    FaviconSettings m_settings;
};
