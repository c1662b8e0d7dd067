#pragma once

#include "tarn/platform/message_sink.h"

#include <QPointer>
#include <QWidget>
#include <string_view>

// Shows the program's messages as message boxes on the user-interface thread. A job thread that
// shows one waits until the user has closed it, as it would at a box of its own. Installed for
// its lifetime; create it on the user-interface thread, before any job starts, and let it
// outlive every job.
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
    void ShowOnThisThread(std::string_view text) const;

    QPointer<QWidget> m_pOwner;
};
