/*
 * Tests the single-instance guard of CQelvariApp::InitInstance, with a lock folder private to each
 * test. A second InitInstance made while the first one's modal window is open must fail, showing
 * exactly one refusal and no second window. Once that window closes, the named mutex is free and a
 * new instance opens. A lock folder that others may write makes InitInstance name the lock file in
 * its message and open no window.
 */
#include "app/qelvari_app.h"
#include "app/qelvari_dlg.h"
#include "support/modal_dialog.h"
#include "support/recording_message_boxes.h"
#include "support/scoped_lock_folder.h"
#include "tarn/platform/named_mutex.h"
#include "testkit/temp_dir.h"

#include <QApplication>
#include <QtTest>

namespace {

// Counts the visible CQelvariDlg top-level windows, to prove that a refused instance opened none.
int VisibleMainWindows() {
    int count = 0;
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<const CQelvariDlg*>(widget) != nullptr && widget->isVisible()) {
            ++count;
        }
    }
    return count;
}

} // namespace

class QelvariAppTest : public QObject {
    Q_OBJECT

private slots:
    void aSecondInstanceIsRefusedWhileTheFirstHoldsTheGuard() {
        // A lock folder of this test's own, so that no other run of the program interferes.
        const test::TempDir lockFolder;
        const test::ScopedLockFolder ownLockFolder(lockFolder.Path());
        const test::RecordingMessageBoxes messages;

        // Starts true, so the check that it is false fails if the callback never runs.
        bool secondStarted = true;
        int windowsDuringSecond = 0;
        std::vector<std::string> refusal;
        // Runs once the first instance's modal window is open: it tries the second instance from
        // inside, then Esc closes the first window so its InitInstance returns.
        test::WhenModalDialogOpens<CQelvariDlg>([&](CQelvariDlg& first) {
            secondStarted = CQelvariApp().InitInstance();
            windowsDuringSecond = VisibleMainWindows();
            refusal = messages.Texts();
            QTest::keyClick(&first, Qt::Key_Escape);
        });
        // The first instance also returns false once its window has been closed with Esc.
        QVERIFY(!CQelvariApp().InitInstance());
        QVERIFY(!secondStarted);
        QCOMPARE(windowsDuringSecond, 1);
        QCOMPARE(refusal, std::vector<std::string>{"二重起動はできません"});

        // The guard is free as soon as the first window has closed.
        tarn::NamedMutex probe(SINGLE_INSTANCE_MUTEX);
        // Taking the mutex here proves that the first instance released it when its window closed.
        QVERIFY(probe.TryLock() == tarn::NamedMutex::LockResult::Taken);
        probe.Unlock();

        bool opened = false;
        test::WhenModalDialogOpens<CQelvariDlg>([&](CQelvariDlg& next) {
            opened = true;
            QTest::keyClick(&next, Qt::Key_Escape);
        });
        CQelvariApp().InitInstance();
        QVERIFY(opened);
        // Still the single refusal from before: the third instance opened without adding a
        // message.
        QCOMPARE(messages.Texts().size(), std::size_t{1});
        QCOMPARE(VisibleMainWindows(), 0);
    }

    void aLockFileThatCannotBeTakenIsReportedAsSuchAndNoWindowOpens() {
        // A lock folder that others may write is not private: a lock there proves nothing.
        const test::TempDir lockFolder;
        // perms::all gives group and others write access, which makes the folder unusable for the
        // lock.
        std::filesystem::permissions(lockFolder.Path(), std::filesystem::perms::all);
        const test::ScopedLockFolder ownLockFolder(lockFolder.Path());
        const test::RecordingMessageBoxes messages;

        bool opened = false;
        test::WhenModalDialogOpens<CQelvariDlg>([&](CQelvariDlg& dialog) {
            opened = true;
            QTest::keyClick(&dialog, Qt::Key_Escape);
        });
        QVERIFY(!CQelvariApp().InitInstance());
        QVERIFY(!opened);
        QCOMPARE(messages.Texts().size(), std::size_t{1});
        const std::string text = messages.Texts().front();
        QVERIFY2(text.starts_with("二重起動を確かめるためのロックファイルを使用できないため"),
                 text.c_str());
        // The message must contain the lock file path that NamedMutex derives for the guard's
        // name.
        QVERIFY2(text.find(tarn::NamedMutex::LockFilePath(SINGLE_INSTANCE_MUTEX).string()) !=
                     std::string::npos,
                 text.c_str());
        // This failure must not be confused with the refusal of a second instance.
        QVERIFY(text.find("二重起動はできません") == std::string::npos);
    }
};

QTEST_MAIN(QelvariAppTest)
#include "qelvari_app_test.moc"
