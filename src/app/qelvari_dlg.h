#pragma once

#include "job/favicon_exchange.h"
#include "job/job_services.h"
#include "settings/favicon_settings.h"
#include "tarn/thread/notification_target.h"
#include "tarn/ui/dialog.h"
#include "tarn/ui/hyper_link.h"

#include <QIcon>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// The main window: shows what the next run will do, starts and aborts runs, opens the settings
// and shows a running job's progress. It owns the settings record, which reaches the settings
// file when the settings dialog's OK or the Close button is pressed, and the current job, which it
// deletes when the job reports its end. The job's notifications arrive as events on the window's
// thread.
class CQelvariDlg : public tarn::NDialog, public tarn::NotificationTarget {
    Q_OBJECT
public:
    // The services and the settings file are the program's own unless a test hands in others.
    explicit CQelvariDlg(JobServices services = RealJobServices(),
                         std::filesystem::path settingsFile = FaviconSettings::DefaultFile(),
                         QWidget* parent = nullptr);
    ~CQelvariDlg() override;

    // From any thread.
    void PostNotification(tarn::Notification notification) override;
    void SendNotification(tarn::Notification notification) override;

    const NFaviconExchange* GetCurrentJob() const { return m_pExchange.get(); }
    const FaviconSettings& GetSettings() const { return m_settings; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void customEvent(QEvent* event) override;

private:
    void RefreshControlState();
    void RefreshConditions();

    void OnExecute();
    void OnAbort();
    void OnSettings();

    void HandleNotification(const tarn::Notification& notification);
    void OnJobBegin(std::uintptr_t wParam);
    void OnJobEnd(std::uintptr_t wParam);
    void OnJobStatus(std::uintptr_t wParam, const std::string& text);
    void OnJobItem(std::uintptr_t wParam, const std::string& text);

    // True while the current job's master thread runs, and the job reads the settings.
    bool IsJobRunning() const;
    // Refuses to close while the job runs; the user is told to abort it first.
    bool RefuseCloseWhileRunning();
    // Saves the settings; on failure tells the user the file and the reason and returns false,
    // once: after that message the window may close without them.
    bool SaveOrWarnOnce();
    // Which file could not be saved, and why.
    std::string SaveFailureText(const std::error_code& error) const;
    void SetStatusText(std::string_view text);
    // The position brought into the bar's range, which is where the bar shows it.
    void SetProgressPos(int pos);

    QLabel* m_pStatusLine;
    QLabel* m_pCounter;
    QProgressBar* m_pProgress;
    QPushButton* m_pCloseButton;
    QPushButton* m_pSettingsButton;
    QPushButton* m_pExecuteButton;
    QPushButton* m_pAbortButton;
    QPlainTextEdit* m_pConditions;
    tarn::NHyperLink m_webLink;
    tarn::NHyperLink m_mailLink;
    QIcon m_hIcon;
    FaviconSettings m_settings;
    JobServices m_services;
    std::filesystem::path m_settingsFile;
    bool m_bSaveFailureShown = false;
    // Last, so that its threads are gone before anything they report to.
    std::unique_ptr<NFaviconExchange> m_pExchange;
};
