/*
 * Tests NBrowseFolderDialog, which shows a QFileDialog to pick a folder. SetInitialFolder drops
 * exactly one closing slash unless the path is the root "/". DoModal opens the file dialog in that
 * folder, with the picker's title, its owner as parent and in directories-only mode. GetFolderPath
 * then returns the chosen folder with a closing slash. test::WhenModalDialogOpens runs a callback
 * on the shown QFileDialog, which records its settings, sets the directory and accepts or rejects
 * it. DoModal therefore returns IDOK or IDCANCEL without any user input.
 */
#include "support/modal_dialog.h"
#include "tarn/dialog/dialog_template.h"
#include "tarn/ui/browse_folder_dialog.h"
#include "testkit/temp_dir.h"

#include <QFileDialog>
#include <QtTest>
#include <filesystem>

class BrowseFolderDialogTest : public QObject {
    Q_OBJECT

private slots:
    void dropsOneClosingSlashExceptFromTheRoot_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("closing slash") << "/home/user/Data/"
                                       << "/home/user/Data";
        QTest::newRow("no closing slash") << "/home/user/Data"
                                          << "/home/user/Data";
        // Only one slash is removed, so "//" at the end leaves one behind.
        QTest::newRow("two closing slashes") << "/home/user/Data//"
                                             << "/home/user/Data/";
        QTest::newRow("root") << "/"
                              << "/";
        QTest::newRow("relative") << "Data/"
                                  << "Data";
        QTest::newRow("empty") << ""
                               << "";
    }

    void dropsOneClosingSlashExceptFromTheRoot() {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        NBrowseFolderDialog picker(nullptr, "title");
        picker.SetInitialFolder(path.toStdString());
        QCOMPARE(QString::fromStdString(picker.GetInitialFolder()), expected);
    }

    void aChosenFolderEndsWithASlash_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("expected");
        QTest::newRow("folder") << "start/chosen"
                                << "start/chosen/";
        QTest::newRow("the start itself") << "start"
                                          << "start/";
        QTest::newRow("root") << "/"
                              << "/";
    }

    void aChosenFolderEndsWithASlash() {
        QFETCH(QString, chosen);
        QFETCH(QString, expected);
        test::TempDir dir;
        std::filesystem::create_directories(dir / "start/chosen");
        // base ends in a slash so that relative rows can be joined to it; rows that start with "/"
        // are used as they stand.
        const QString base = QString::fromStdString(dir.Path().string()) + u'/';
        const QString target = chosen.startsWith(u'/') ? chosen : base + chosen;

        QWidget owner;
        NBrowseFolderDialog picker(&owner, "フォルダを選んでください。");
        // The initial folder is given with a closing slash, yet the dialog must open in "start"
        // without it: the slash is dropped before the dialog opens.
        picker.SetInitialFolder((base + QStringLiteral("start/")).toStdString());
        QString openedIn;
        QString title;
        QWidget* parent = nullptr;
        bool directoriesOnly = false;
        test::WhenModalDialogOpens<QFileDialog>([&](QFileDialog& shown) {
            openedIn = shown.directory().absolutePath();
            title = shown.windowTitle();
            parent = shown.parentWidget();
            directoriesOnly = shown.fileMode() == QFileDialog::Directory &&
                              shown.testOption(QFileDialog::ShowDirsOnly);
            // The directory shown when the dialog is accepted is the folder the picker reports.
            shown.setDirectory(target);
            QMetaObject::invokeMethod(&shown, "accept");
        });
        QCOMPARE(picker.DoModal(), IDOK);
        QCOMPARE(openedIn, base + QStringLiteral("start"));
        QCOMPARE(title, QStringLiteral("フォルダを選んでください。"));
        QCOMPARE(parent, &owner);
        QVERIFY(directoriesOnly);
        const QString folder = QString::fromStdString(picker.GetFolderPath());
        // Absolute rows expect the row's own value; relative ones expect it under the temporary
        // folder.
        QCOMPARE(folder, chosen.startsWith(u'/') ? expected : base + expected);
    }

    void cancellingKeepsTheFolderAsItWas() {
        NBrowseFolderDialog picker(nullptr, "title");
        test::WhenModalDialogOpens<QFileDialog>([](QFileDialog& shown) { shown.reject(); });
        QCOMPARE(picker.DoModal(), IDCANCEL);
        // After a cancel GetFolderPath keeps its initial empty value.
        QCOMPARE(picker.GetFolderPath(), std::string());
    }
};

QTEST_MAIN(BrowseFolderDialogTest)
#include "browse_folder_dialog_test.moc"
