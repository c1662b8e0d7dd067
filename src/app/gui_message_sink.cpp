#include "app/gui_message_sink.h"

#include "tarn/ui/message_box.h"

#include <QApplication>
#include <QThread>
#include <string>

GuiMessageSink::GuiMessageSink() {
    tarn::SetMessageSink(this);
}

GuiMessageSink::~GuiMessageSink() {
    tarn::SetMessageSink(nullptr);
}

void GuiMessageSink::ShowMessage(std::string_view text) {
    if (QThread::currentThread() == qApp->thread()) {
        tarn::ShowMessageBox(m_pOwner, text, tarn::MessageIcon::None);
        return;
    }
    // The box is shown later, when this sink may be gone: it takes what it needs along.
    QMetaObject::invokeMethod(
        qApp,
        [owner = m_pOwner, message = std::string(text)] {
            tarn::ShowMessageBox(owner, message, tarn::MessageIcon::None);
        },
        Qt::QueuedConnection);
}
