/*
 * Checks that GuiMessageSink routes tarn::ShowMessage to the window thread. A call from another
 * thread returns before its box appears there, while a call on the window thread shows its box at
 * once. Each test keeps a sink alive for its whole duration.
 */
#include "app/gui_message_sink.h"
#include "support/recording_message_boxes.h"

#include <QApplication>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <thread>

class GuiMessageSinkTest : public QObject {
    Q_OBJECT

private slots:
    // A message box shown during a run (the missing output folder) held the run until OK.
    void aJobThreadGoesOnWhileItsMessageIsShownOnTheWindowThread() {
        const GuiMessageSink sink;
        // Atomic because the job thread writes it while the handler reads it on the window thread.
        std::atomic<bool> returned = false;
        bool shown = false;
        bool shownOnWindowThread = false;
        bool callerWentOn = false;
        tarn::SetMessageBoxHandlerForTesting([&](std::string_view text, tarn::MessageIcon icon) {
            QCOMPARE(QString::fromUtf8(text), QStringLiteral("出力フォルダがありません"));
            QCOMPARE(icon, tarn::MessageIcon::None);
            shownOnWindowThread = QThread::currentThread() == qApp->thread();
            callerWentOn = returned;
            shown = true;
        });
        std::thread job([&] {
            tarn::ShowMessage("出力フォルダがありません");
            returned = true;
        });
        // The job is joined before any event is processed, so the box can only appear later, on
        // the window thread, while QTRY_VERIFY spins the event loop.
        job.join();
        QTRY_VERIFY(shown);
        // Clears the handler so later tests do not reach it.
        tarn::SetMessageBoxHandlerForTesting({});
        QVERIFY(shownOnWindowThread);
        QVERIFY(callerWentOn);
    }

    void theWindowThreadShowsItsOwnMessageAtOnce() {
        const GuiMessageSink sink;
        const test::RecordingMessageBoxes messages;
        tarn::ShowMessage("処理中です");
        QCOMPARE(messages.Texts(), std::vector<std::string>{"処理中です"});
    }
};

QTEST_MAIN(GuiMessageSinkTest)
#include "gui_message_sink_test.moc"
