/*
 * Runs the main window. The constructor finds the controls in the dialog template and wires
 * Execute, Abort and Settings, and OnInitDialog loads the settings. Execute creates an
 * NFaviconExchange that reports back through PostNotification, which queues an event for
 * customEvent, or SendNotification, which handles the report on the window's thread; both end in
 * HandleNotification. Whether m_pExchange is set is the running state the buttons show, and
 * OnJobEnd deletes the job on its signed end. Closing is refused while the job's thread runs.
 */
#include "app/qelvari_dlg.h"

#include "job/favicon_messages.h"
#include "job/job_status_text.h"
#include "res/main_dialog_template.h"
#include "res/string_table.h"
#include "settings/dialog/favicon_setting.h"
#include "tarn/thread/thread_exchange_data.h"
#include "tarn/ui/message_box.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

// A job's notification on its way to the window. It owns the notification, text included, so the
// text is freed whether or not the event is ever handled.
class JobNotificationEvent : public QEvent {
public:
    // Registered on first use, from whichever thread asks first, and kept in a function-local
    // static, so the constructor, customEvent and OnExecute all compare against one id.
    static QEvent::Type Type() {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }

    explicit JobNotificationEvent(tarn::Notification notification)
        : QEvent(Type()), m_notification(std::move(notification)) {}

    const tarn::Notification& Notification() const { return m_notification; }

private:
    tarn::Notification m_notification;
};

QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Both sizes go into one icon, and Qt picks the one that fits where it is shown.
QIcon LoadAppIcon() {
    QIcon icon;
    icon.addFile(ToQString(APP_ICON_SMALL));
    icon.addFile(ToQString(APP_ICON_LARGE));
    return icon;
}

} // namespace

CQelvariDlg::CQelvariDlg(JobServices services, std::filesystem::path settingsFile, QWidget* parent)
    : NDialog(MainDialogTemplate(), parent), m_pStatusLine(GetDlgItem<QLabel>(IDC_STATUS)),
      m_pCounter(GetDlgItem<QLabel>(IDC_COUNTER)),
      m_pProgress(GetDlgItem<QProgressBar>(IDC_PROGRESS)),
      m_pCloseButton(GetDlgItem<QPushButton>(IDOK)),
      m_pSettingsButton(GetDlgItem<QPushButton>(IDC_SETTINGS)),
      m_pExecuteButton(GetDlgItem<QPushButton>(IDC_EXECUTE)),
      m_pAbortButton(GetDlgItem<QPushButton>(IDC_ABORT)),
      m_pConditions(GetDlgItem<QPlainTextEdit>(IDC_CONDITIONS)), m_hIcon(LoadAppIcon()),
      m_services(std::move(services)), m_settingsFile(std::move(settingsFile)) {
    OnClicked(IDC_EXECUTE, &CQelvariDlg::OnExecute);
    OnClicked(IDC_ABORT, &CQelvariDlg::OnAbort);
    OnClicked(IDC_SETTINGS, &CQelvariDlg::OnSettings);
}

CQelvariDlg::~CQelvariDlg() {
    // Ended here, while its threads can still post to a whole window.
    m_pExchange.reset();
}

void CQelvariDlg::PostNotification(tarn::Notification notification) {
    QCoreApplication::postEvent(this, new JobNotificationEvent(std::move(notification)));
}

// On the window's thread a blocking queued call would wait on itself, so the notification is
// handled directly. From any other thread the caller waits until the handler has run, which is why
// the lambda may capture the notification by reference.
void CQelvariDlg::SendNotification(tarn::Notification notification) {
    if (QThread::currentThread() == thread()) {
        HandleNotification(notification);
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, &notification] { HandleNotification(notification); },
        Qt::BlockingQueuedConnection);
}

// RefreshConditions clears the status line, so the messages Load leaves in corrections are shown
// after it, joined by spaces: "A." and "B." give "A. B.", and none gives an empty line.
bool CQelvariDlg::OnInitDialog() {
    NDialog::OnInitDialog();
    m_mailLink.Attach(*GetDlgItem<QLabel>(IDC_MAIL_LINK));
    m_webLink.Attach(*GetDlgItem<QLabel>(IDC_WEB_LINK));
    setWindowIcon(m_hIcon);
    m_mailLink.SetTargetUrl("mailto:" + std::string(MAKER_MAIL_ADDRESS));
    m_mailLink.MarkVisited(false);
    m_mailLink.SetUnderlined(false);
    m_webLink.SetTargetUrl(std::string(MAKER_WEB_PAGE));
    m_webLink.MarkVisited(false);
    m_webLink.SetUnderlined(false);
    RefreshControlState();
    std::vector<std::string> corrections;
    m_settings.Load(m_settingsFile, &corrections);
    RefreshConditions();
    std::string said;
    for (const std::string& correction : corrections) {
        said += (said.empty() ? "" : " ") + correction;
    }
    SetStatusText(said);
    return true;
}

// Keys on whether a job object exists, not on its thread, so the buttons switch back only once
// OnJobEnd or OnExecute deletes the job.
void CQelvariDlg::RefreshControlState() {
    const bool running = m_pExchange != nullptr;
    m_pCloseButton->setEnabled(!running);
    m_pSettingsButton->setEnabled(!running);
    m_pExecuteButton->setVisible(!running);
    m_pAbortButton->setVisible(running);
}

// Each line is followed by "\r\n". The status line, the counter and the bar are reset with it, the
// bar to its minimum when 0 lies below its range.
void CQelvariDlg::RefreshConditions() {
    std::vector<std::string> lines;
    m_settings.BuildSettingsSummary(lines);
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\r\n";
    }
    m_pConditions->setPlainText(QString::fromStdString(text));
    SetStatusText({});
    m_pCounter->setText(QStringLiteral("0/0"));
    SetProgressPos(0);
}

void CQelvariDlg::OnExecute() {
    if (m_pExchange) {
        if (m_pExchange->IsThreadRunning()) {
            return;
        }
        // Everything an ended job had to say is posted by now; an end among it deletes the job.
        QCoreApplication::sendPostedEvents(this, JobNotificationEvent::Type());
        if (!m_pExchange) {
            // The command came while that run was still showing: it starts nothing.
            return;
        }
        // A job that ended without reporting its end is released here, as nothing else will.
        m_pExchange.reset();
    }
    // The job gets a pointer to the settings record, not a copy, which is why OnSettings refuses
    // to change it while the job's thread runs.
    m_pExchange = std::make_unique<NFaviconExchange>(this, &m_settings, m_services);
    m_pExchange->Start();
}

// Only raises the job's stop flag; the window stays in the running state until the job reports its
// end.
void CQelvariDlg::OnAbort() {
    if (m_pExchange) {
        m_pExchange->m_bStop = true;
    }
}

// The settings dialog edits a copy, so anything but OK leaves m_settings as it was. A failed save
// keeps the new settings in memory and warns.
void CQelvariDlg::OnSettings() {
    if (IsJobRunning()) {
        return;
    }
    CFaviconSetting dialog(this);
    dialog.SetSettings(m_settings);
    if (dialog.DoModal() != IDOK) {
        return;
    }
    m_settings = dialog.GetSettings();
    RefreshConditions();
    // Saved at once, so that no way of closing the window loses them.
    if (const std::error_code error = m_settings.Save(m_settingsFile)) {
        tarn::ShowMessageBox(this, SaveFailureText(error), tarn::MessageIcon::Warning);
    }
}

void CQelvariDlg::OnOK() {
    if (RefuseCloseWhileRunning()) {
        return;
    }
    if (!SaveOrWarnOnce()) {
        return;
    }
    EndDialog(IDOK);
}

// Closes without saving; changes from the settings dialog were already saved, or tried, there.
void CQelvariDlg::OnCancel() {
    if (RefuseCloseWhileRunning()) {
        return;
    }
    EndDialog(IDCANCEL);
}

bool CQelvariDlg::IsJobRunning() const {
    return m_pExchange && m_pExchange->IsThreadRunning();
}

bool CQelvariDlg::RefuseCloseWhileRunning() {
    if (!IsJobRunning()) {
        return false;
    }
    tarn::ShowMessageBox(this, LoadResString(IDS_CANNOT_CLOSE_WHILE_RUNNING),
                         tarn::MessageIcon::None);
    return true;
}

// Trace: the first failed save sets m_bSaveFailureShown and returns false, so the window stays
// open with the warning. A second Close saves again and, failing again, returns true, so the
// window closes. A save that succeeds returns true at any time.
bool CQelvariDlg::SaveOrWarnOnce() {
    const std::error_code error = m_settings.Save(m_settingsFile);
    if (!error || m_bSaveFailureShown) {
        return true;
    }
    m_bSaveFailureShown = true;
    tarn::ShowMessageBox(this,
                         SaveFailureText(error) + "\n\n" +
                             std::string(LoadResString(IDS_CLOSE_AGAIN_WITHOUT_SAVING)),
                         tarn::MessageIcon::Warning);
    return false;
}

// Three lines: the resource message, the settings file's path and the error code's message.
std::string CQelvariDlg::SaveFailureText(const std::error_code& error) const {
    return std::string(LoadResString(IDS_SETTINGS_NOT_SAVED)) + "\n" + m_settingsFile.string() +
           "\n" + error.message();
}

void CQelvariDlg::customEvent(QEvent* event) {
    if (event->type() == JobNotificationEvent::Type()) {
        HandleNotification(static_cast<JobNotificationEvent*>(event)->Notification());
        return;
    }
    NDialog::customEvent(event);
}

void CQelvariDlg::HandleNotification(const tarn::Notification& notification) {
    switch (notification.message) {
    case WM_FAVICON_BEGIN:
        OnJobBegin(notification.wParam);
        break;
    case WM_FAVICON_END:
        OnJobEnd(notification.wParam);
        break;
    case WM_FAVICON_STATUS:
        OnJobStatus(notification.wParam, notification.text);
        break;
    case WM_FAVICON_ITEM:
        OnJobItem(notification.wParam, notification.text);
        break;
    default:
        break;
    }
}

// A notification whose wParam is not the exchange signature is ignored.
void CQelvariDlg::OnJobBegin(std::uintptr_t wParam) {
    if (wParam != tarn::EXCHANGE_SIGNATURE) {
        return;
    }
    SetStatusText(STATUS_TEXT_BEGIN);
    RefreshControlState();
}

// Also ignored when no job is current. The counts go into the end text before the job is deleted,
// and the title, which showed a percentage, is set back to the product title.
void CQelvariDlg::OnJobEnd(std::uintptr_t wParam) {
    if (wParam != tarn::EXCHANGE_SIGNATURE || !m_pExchange) {
        return;
    }
    SetStatusText(EndText(m_pExchange->m_nResult, m_pExchange->m_nFound, m_pExchange->m_nNotFound,
                          m_pExchange->m_nProcessed));
    m_pExchange.reset();
    setWindowTitle(ToQString(PRODUCT_TITLE));
    RefreshControlState();
}

// Counts come from the job itself, not from the notification; without a current job, the
// collect-end and item-done steps do nothing. Example: after 12 favorites are collected the bar
// runs 1 to 12, and on the third item done it stands at 3.
void CQelvariDlg::OnJobStatus(std::uintptr_t wParam, const std::string& text) {
    switch (wParam) {
    case STATUS_COLLECT_BEGIN:
        SetStatusText(STATUS_TEXT_COLLECTING);
        break;
    case STATUS_COLLECT_END:
        if (m_pExchange) {
            m_pProgress->setRange(1, m_pExchange->m_nFavorites);
        }
        break;
    case STATUS_ANALYZE_BEGIN:
        SetStatusText(AnalyzingText(text));
        break;
    case STATUS_ITEM_DONE: {
        if (!m_pExchange) {
            break;
        }
        const std::int32_t processed = m_pExchange->m_nProcessed;
        const std::int32_t favorites = m_pExchange->m_nFavorites;
        SetProgressPos(processed);
        m_pCounter->setText(QString::fromStdString(CounterText(processed, favorites)));
        setWindowTitle(QString::fromStdString(PercentTitle(processed, favorites)));
        break;
    }
    default:
        break;
    }
}

// Only the start of a download changes the status line.
void CQelvariDlg::OnJobItem(std::uintptr_t wParam, const std::string& text) {
    if (wParam == ITEM_DOWNLOAD_BEGIN) {
        SetStatusText(DownloadingText(text));
    }
}

void CQelvariDlg::SetStatusText(std::string_view text) {
    m_pStatusLine->setText(ToQString(text));
}

// Example: with the range 1 to 12, 0 shows as 1 and 15 as 12.
void CQelvariDlg::SetProgressPos(int pos) {
    m_pProgress->setValue(std::clamp(pos, m_pProgress->minimum(), m_pProgress->maximum()));
}
