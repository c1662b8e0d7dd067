#pragma once

#include "tarn/platform/message_sink.h"

#include <QPointer>
#include <QWidget>
#include <string_view>

// Shows the program's messages as message boxes on the user-interface thread. A job thread that
// shows one goes on at once: a box waiting for OK must not hold up the run, whose progress the
// window keeps showing meanwhile. Installed for its lifetime; create it on the user-interface
// thread, before any job starts.
class GuiMessageSink : public tarn::MessageSink {
public:
    GuiMessageSink();
    ~GuiMessageSink() override;
    GuiMessageSink(const GuiMessageSink&) = delete;
    GuiMessageSink& operator=(const GuiMessageSink&) = delete;

    // The window the boxes belong to, the program's main window; without one they stand alone.
    void SetOwner(QWidget* owner) { m_pOwner = owner; }

    void ShowMessage(std::string_view text) override;

private:
    QPointer<QWidget> m_pOwner;
};
