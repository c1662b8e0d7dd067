#include "app/qelvari_app.h"

#include "app/gui_message_sink.h"
#include "app/qelvari_dlg.h"
#include "tarn/platform/named_mutex.h"
#include "tarn/ui/message_box.h"

bool CQelvariApp::InitInstance() {
    tarn::NamedMutex guard(SINGLE_INSTANCE_MUTEX);
    if (const auto refusal = TakeSingleInstanceGuard(guard)) {
        tarn::ShowMessageBox(nullptr, refusal->text, tarn::MessageIcon::None);
        return false;
    }
    // Before the window, so that it outlives every job the window starts.
    GuiMessageSink jobMessages;
    CQelvariDlg dialog(RealJobServices(), m_settingsFile);
    jobMessages.SetOwner(&dialog);
    dialog.DoModal();
    // Released before the window is destroyed, so that a new start succeeds even while this
    // process is still ending.
    guard.Unlock();
    return false;
}
