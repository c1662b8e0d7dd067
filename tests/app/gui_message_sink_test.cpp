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
    void aJobThreadWaitsUntilItsMessageWasShownOnTheWindowThread() {
        const GuiMessageSink sink;
        std::atomic<bool> returned = false;
        bool shownOnWindowThread = false;
        bool callerWaited = false;
        tarn::SetMessageBoxHandlerForTesting([&](std::string_view text, tarn::MessageIcon icon) {
            QCOMPARE(QString::fromUtf8(text), QStringLiteral("出力フォルダがありません"));
            QCOMPARE(icon, tarn::MessageIcon::None);
            shownOnWindowThread = QThread::currentThread() == qApp->thread();
            // Time for a caller that did not wait to come back.
            QThread::msleep(50);
            callerWaited = !returned;
        });
        std::thread job([&] {
            tarn::ShowMessage("出力フォルダがありません");
            returned = true;
        });
        QTRY_VERIFY(returned);
        job.join();
        tarn::SetMessageBoxHandlerForTesting({});
        QVERIFY(shownOnWindowThread);
        QVERIFY(callerWaited);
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
