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
        ShowOnThisThread(text);
        return;
    }
    QMetaObject::invokeMethod(
        qApp, [this, message = std::string(text)] { ShowOnThisThread(message); },
        Qt::BlockingQueuedConnection);
}

void GuiMessageSink::ShowOnThisThread(std::string_view text) const {
    tarn::ShowMessageBox(m_pOwner, text, tarn::MessageIcon::None);
}
