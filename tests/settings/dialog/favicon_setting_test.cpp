/*
 * Drives the favicon settings dialog the way a user would and checks what it shows, what it
 * refuses and which record it hands back. Each slot opens a fresh CFaviconSetting through Open
 * with a FaviconSettings record, then reaches its controls by dialog control id. Clicks are real
 * mouse clicks at a button's centre. PressOk reports whether the dialog closed, so a refused value
 * shows as a dialog still open. Message boxes go to a RecordingMessageBoxes made before every slot
 * and dropped after it, and the slots read the warnings from there. Slots ending in _data supply
 * the rows for the slot of the same name.
 */
#include "res/settings_dialog_template.h"
#include "res/string_table.h"
#include "settings/dialog/favicon_setting.h"
#include "support/modal_dialog.h"
#include "support/recording_message_boxes.h"
#include "tarn/ui/up_down.h"
#include "testkit/temp_dir.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <memory>

namespace {} // namespace

// Registers FaviconSettings with Qt's meta-type system so the test framework can handle the record
// type.
Q_DECLARE_METATYPE(FaviconSettings)

class FaviconSettingTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before every slot, so each slot starts with an empty recorder and sees only its own
    // messages.
    void init() { m_messages = std::make_unique<test::RecordingMessageBoxes>(); }
    void cleanup() {
        // The dialog is destroyed first, so it never outlives the recorder that took its message
        // boxes.
        m_dialog.reset();
        m_messages.reset();
    }

    void isBuiltFromTemplate129() {
        Open(FaviconSettings::Defaults());
        QCOMPARE(m_dialog->windowTitle(), QStringLiteral("設定 - Qelvari"));
        // The dialog is expected to have no close button in its title bar.
        QVERIFY(!m_dialog->windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QList<int> tabOrder;
        QWidget* widget = m_dialog.get();
        // Walks the focus chain from the dialog all the way back to it. Only direct children that
        // take Tab focus are kept, and each is recorded by its dialogControlId property, so labels
        // and nested widgets leave no entries.
        while ((widget = widget->nextInFocusChain()) != m_dialog.get()) {
            if ((widget->focusPolicy() & Qt::TabFocus) != 0 && widget->parent() == m_dialog.get()) {
                tabOrder.append(widget->property("dialogControlId").toInt());
            }
        }
        // OK and Cancel come before the output-folder controls in the expected order, not at its
        // end.
        QCOMPARE(tabOrder,
                 (QList<int>{IDC_DEFAULT_FOLDER, IDC_USE_USER_FOLDER, IDC_USER_FOLDER,
                             IDC_BROWSE_USER_FOLDER, IDC_ANALYZE_HTML, IDC_ANALYZE_FOUND,
                             IDC_SAVE_FAVICON_URL, IDC_CREATE_LOG, IDC_FILE_MANAGER_ICON,
                             IDC_CONNECT, IDC_TIMEOUT, IDOK, IDCANCEL, IDC_USE_OUTPUT_FOLDER,
                             IDC_OUTPUT_FOLDER, IDC_BROWSE_OUTPUT_FOLDER}));
    }

    void opensWithTheFocusOnTheFirstControl() {
        Open(FaviconSettings::Defaults());
        QCOMPARE(m_dialog->focusWidget(), Control(IDC_DEFAULT_FOLDER));
    }

    // Each row sets one of the three flags that govern other controls, so every dependent pair is
    // seen both enabled and disabled.
    void opensWithTheEnablementOfTheRecord_data() {
        QTest::addColumn<int>("useUserFolder");
        QTest::addColumn<int>("analyzeHtml");
        QTest::addColumn<int>("useOutputFolder");
        QTest::newRow("all off") << 0 << 0 << 0;
        QTest::newRow("user folder") << 1 << 0 << 0;
        QTest::newRow("analysis") << 0 << 1 << 0;
        QTest::newRow("output folder") << 0 << 0 << 1;
        // Non-zero values other than 1 must count as on, so the dialog has to test for non-zero,
        // not for 1.
        QTest::newRow("any non-zero flag") << -3 << 2 << 7;
    }

    void opensWithTheEnablementOfTheRecord() {
        QFETCH(int, useUserFolder);
        QFETCH(int, analyzeHtml);
        QFETCH(int, useOutputFolder);
        FaviconSettings settings = FaviconSettings::Defaults();
        settings.UseUserFolder = useUserFolder;
        settings.AnalyzeHtml = analyzeHtml;
        settings.UseOutputFolder = useOutputFolder;
        Open(settings);
        QCOMPARE(Control(IDC_USER_FOLDER)->isEnabled(), useUserFolder != 0);
        QCOMPARE(Control(IDC_BROWSE_USER_FOLDER)->isEnabled(), useUserFolder != 0);
        QCOMPARE(Control(IDC_SAVE_FAVICON_URL)->isEnabled(), analyzeHtml != 0);
        QCOMPARE(Control(IDC_ANALYZE_FOUND)->isEnabled(), analyzeHtml != 0);
        QCOMPARE(Control(IDC_OUTPUT_FOLDER)->isEnabled(), useOutputFolder != 0);
        QCOMPARE(Control(IDC_BROWSE_OUTPUT_FOLDER)->isEnabled(), useOutputFolder != 0);
        // These controls must stay enabled whatever the three flags hold.
        for (const int alwaysEnabled :
             {IDC_DEFAULT_FOLDER, IDC_USE_USER_FOLDER, IDC_ANALYZE_HTML, IDC_USE_OUTPUT_FOLDER,
              IDC_CREATE_LOG, IDC_FILE_MANAGER_ICON, IDC_CONNECT, IDC_TIMEOUT}) {
            QVERIFY(Control(alwaysEnabled)->isEnabled());
        }
    }

    // Pairs each governing check box with the two controls it enables and disables.
    void clicksEnableAndDisableTheDependentControls_data() {
        QTest::addColumn<int>("checkBox");
        QTest::addColumn<QList<int>>("dependents");
        QTest::newRow("user folder")
            << IDC_USE_USER_FOLDER << QList<int>{IDC_USER_FOLDER, IDC_BROWSE_USER_FOLDER};
        QTest::newRow("analysis") << IDC_ANALYZE_HTML
                                  << QList<int>{IDC_SAVE_FAVICON_URL, IDC_ANALYZE_FOUND};
        QTest::newRow("output folder")
            << IDC_USE_OUTPUT_FOLDER << QList<int>{IDC_OUTPUT_FOLDER, IDC_BROWSE_OUTPUT_FOLDER};
    }

    void clicksEnableAndDisableTheDependentControls() {
        QFETCH(int, checkBox);
        QFETCH(QList<int>, dependents);
        FaviconSettings settings = FaviconSettings::Defaults();
        // The expected sequence true, false, true assumes every governing box starts unchecked.
        // Analysis is therefore cleared here, as the defaults may have it on.
        settings.AnalyzeHtml = 0;
        Open(settings);
        for (const bool expected : {true, false, true}) {
            // Each click flips the box, so the dependents must follow it on, off and on again.
            Click(checkBox);
            for (const int id : dependents) {
                QCOMPARE(Control(id)->isEnabled(), expected);
            }
        }
    }

    void checkBoxesWithoutHandlersChangeNoOtherControl() {
        Open(FaviconSettings::Defaults());
        // Depends on findChildren returning the children in the same order on both calls.
        const QList<bool> before = EnabledStates();
        // These three boxes have no dependents, so clicking them must leave every child's enabled
        // state as it was.
        Click(IDC_DEFAULT_FOLDER);
        Click(IDC_CREATE_LOG);
        Click(IDC_FILE_MANAGER_ICON);
        QCOMPARE(EnabledStates(), before);
    }

    void disabledSubOptionsKeepTheirStates() {
        FaviconSettings settings = FaviconSettings::Defaults();
        settings.AnalyzeHtml = 0;
        settings.AnalyzeFound = 1;
        settings.SaveFaviconURL = 1;
        Open(settings);
        // A sub-option disabled by its parent still shows the check state taken from the record.
        QVERIFY(!Control(IDC_ANALYZE_FOUND)->isEnabled());
        QVERIFY(CheckBox(IDC_ANALYZE_FOUND)->isChecked());
        QVERIFY(CheckBox(IDC_SAVE_FAVICON_URL)->isChecked());

        Click(IDC_ANALYZE_HTML);
        Click(IDC_SAVE_FAVICON_URL);
        // Analysis goes on, saving the URL is cleared while the box is enabled, then analysis goes
        // off again.
        Click(IDC_ANALYZE_HTML);
        QVERIFY(!CheckBox(IDC_SAVE_FAVICON_URL)->isEnabled());
        QVERIFY(!CheckBox(IDC_SAVE_FAVICON_URL)->isChecked());
        QVERIFY(CheckBox(IDC_ANALYZE_FOUND)->isChecked());

        QVERIFY(PressOk());
        FaviconSettings expected = settings;
        expected.SaveFaviconURL = 0;
        // The disabled boxes hand back their own states rather than being cleared, so only
        // SaveFaviconURL differs from the opening record.
        QCOMPARE(m_dialog->GetSettings(), expected);
    }

    void okHandsBackTheEditedRecordWithFlagsAsOneOrZero() {
        FaviconSettings settings = FaviconSettings::Defaults();
        // Odd non-zero flags test normalisation: CreateLog at -3 must come back as 1.
        settings.CreateLog = -3;
        // DefaultFolder at 2 must come back equal to the defaults' value.
        settings.DefaultFolder = 2;
        settings.AnalyzeHtml = 0;
        Open(settings);
        Click(IDC_USE_USER_FOLDER);
        Click(IDC_ANALYZE_HTML);
        Click(IDC_USE_OUTPUT_FOLDER);
        Edit(IDC_USER_FOLDER)->setText(QStringLiteral("/home/user/お気に入り/"));
        Edit(IDC_OUTPUT_FOLDER)->setText(QStringLiteral("/tmp/icons"));
        // Both numbers sit at the top of their accepted ranges, 16 connections and 600 seconds.
        Edit(IDC_CONNECT)->setText(QStringLiteral("16"));
        Edit(IDC_TIMEOUT)->setText(QStringLiteral("600"));
        QVERIFY(PressOk());

        FaviconSettings expected = FaviconSettings::Defaults();
        expected.UseUserFolder = 1;
        expected.AnalyzeHtml = 1;
        expected.UseOutputFolder = 1;
        expected.UserFolder = "/home/user/お気に入り/";
        expected.OutputFolder = "/tmp/icons";
        expected.Connect = 16;
        expected.Timeout = 600;
        expected.CreateLog = 1;
        QCOMPARE(m_dialog->GetSettings(), expected);
        QCOMPARE(m_dialog->result(), IDOK);
        // A valid OK shows no message box at all.
        QVERIFY(m_messages->Messages().empty());
    }

    void theFileManagerCheckBoxShowsAndHandsBackItsFlag_data() {
        QTest::addColumn<int>("flag");
        QTest::addColumn<bool>("click");
        QTest::addColumn<int>("expected");
        QTest::newRow("on, left alone") << 1 << false << 1;
        QTest::newRow("on, cleared") << 1 << true << 0;
        QTest::newRow("off, set") << 0 << true << 1;
        // A flag of -4 shows the box checked and comes back as 1.
        QTest::newRow("any non-zero is on") << -4 << false << 1;
    }

    void theFileManagerCheckBoxShowsAndHandsBackItsFlag() {
        QFETCH(int, flag);
        QFETCH(bool, click);
        QFETCH(int, expected);
        FaviconSettings settings = FaviconSettings::Defaults();
        settings.ShowFileManagerIcon = flag;
        Open(settings);
        QCOMPARE(CheckBox(IDC_FILE_MANAGER_ICON)->text(),
                 QStringLiteral("ファイルマネージャにアイコンを表示する(&I)"));
        QCOMPARE(CheckBox(IDC_FILE_MANAGER_ICON)->isChecked(), flag != 0);
        if (click) {
            Click(IDC_FILE_MANAGER_ICON);
        }
        QVERIFY(PressOk());
        QCOMPARE(m_dialog->GetSettings().ShowFileManagerIcon, expected);
    }

    // Uses the real modal loop rather than Open. The callback runs once the dialog is shown. Zero
    // connections is refused and the dialog stays visible; 2 is then accepted, so DoModal returns
    // IDOK and the record holds 2.
    void doModalReturnsOkOnlyAfterAValidOk() {
        CFaviconSetting dialog;
        dialog.SetSettings(FaviconSettings::Defaults());
        test::WhenModalDialogOpens<CFaviconSetting>([](CFaviconSetting& shown) {
            shown.GetDlgItem<QLineEdit>(IDC_CONNECT)->setText(QStringLiteral("0"));
            shown.GetDlgItem<QPushButton>(IDOK)->click();
            QVERIFY(shown.isVisible());
            shown.GetDlgItem<QLineEdit>(IDC_CONNECT)->setText(QStringLiteral("2"));
            shown.GetDlgItem<QPushButton>(IDOK)->click();
        });
        QCOMPARE(dialog.DoModal(), IDOK);
        QCOMPARE(dialog.GetSettings().Connect, 2u);
    }

    void aFailedValueKeepsTheDialogOpenWithTheFocusOnItsBox_data() {
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        const QString connectRange = QStringLiteral("1から16までの整数を入力してください。");
        const QString timeoutRange = QStringLiteral("1から600までの整数を入力してください。");
        const QString notANumber = QStringLiteral("整数を入力してください。");
        QTest::newRow("no connections") << IDC_CONNECT << "0" << connectRange;
        QTest::newRow("17 connections") << IDC_CONNECT << "17" << connectRange;
        QTest::newRow("empty connections") << IDC_CONNECT << "" << notANumber;
        // A number too long for an integer gets the range message, not the not-a-number one.
        QTest::newRow("too many digits") << IDC_CONNECT << "99999999999999" << connectRange;
        QTest::newRow("no time-out") << IDC_TIMEOUT << "0" << timeoutRange;
        QTest::newRow("601 seconds") << IDC_TIMEOUT << "601" << timeoutRange;
        QTest::newRow("empty time-out") << IDC_TIMEOUT << "" << notANumber;
    }

    void aFailedValueKeepsTheDialogOpenWithTheFocusOnItsBox() {
        QFETCH(int, box);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        const FaviconSettings settings = FaviconSettings::Defaults();
        Open(settings);
        // Changing CreateLog first gives the record a change that could be written back before the
        // failing box is read.
        Click(IDC_CREATE_LOG);
        Edit(box)->setText(typed);
        // Each row's value must be refused, so OK leaves the dialog open.
        QVERIFY(!PressOk());

        // Exactly one warning, with the row's text, and the failing box must get the focus with
        // its whole text selected for retyping.
        QCOMPARE(m_messages->Messages().size(), 1u);
        QCOMPARE(QString::fromUtf8(m_messages->Messages()[0].text), message);
        QCOMPARE(m_messages->Messages()[0].icon, tarn::MessageIcon::Warning);
        QCOMPARE(m_dialog->focusWidget(), Control(box));
        QCOMPARE(Edit(box)->selectedText(), typed);
        QCOMPARE(Edit(box)->text(), typed);
        // The record is untouched, even by the lines that were read before the failing one.
        QCOMPARE(m_dialog->GetSettings(), settings);
    }

    // A record holding 40 connections and a zero time-out is shown as it is. Opening the dialog
    // neither clamps the values nor raises a message.
    void aValueOutOfRangeIsShownAsItIs() {
        FaviconSettings settings = FaviconSettings::Defaults();
        settings.Connect = 40;
        settings.Timeout = 0;
        Open(settings);
        QCOMPARE(Edit(IDC_CONNECT)->text(), QStringLiteral("40"));
        QCOMPARE(Edit(IDC_TIMEOUT)->text(), QStringLiteral("0"));
        QVERIFY(m_messages->Messages().empty());
    }

    void upDownControlsStepWithinTheirRanges_data() {
        QTest::addColumn<int>("spin");
        QTest::addColumn<int>("lower");
        QTest::addColumn<int>("upper");
        QTest::newRow("connections") << IDC_CONNECT_SPIN << 1 << 16;
        QTest::newRow("time-out") << IDC_TIMEOUT_SPIN << 1 << 600;
    }

    // Each up/down control must report the row's limits. Pressing Up in the buddy box at the upper
    // limit, or Down at the lower one, must leave the text at that limit.
    void upDownControlsStepWithinTheirRanges() {
        QFETCH(int, spin);
        QFETCH(int, lower);
        QFETCH(int, upper);
        Open(FaviconSettings::Defaults());
        auto* upDown = m_dialog->GetDlgItem<tarn::NUpDown>(spin);
        QCOMPARE(upDown->GetLower(), lower);
        QCOMPARE(upDown->GetUpper(), upper);
        QLineEdit* buddy = upDown->GetBuddy();
        buddy->setText(QString::number(upper));
        QTest::keyClick(buddy, Qt::Key_Up);
        QCOMPARE(buddy->text(), QString::number(upper));
        buddy->setText(QString::number(lower));
        QTest::keyClick(buddy, Qt::Key_Down);
        QCOMPARE(buddy->text(), QString::number(lower));
    }

    // With the defaults, clicking the default-folder box leaves both folder options off. OK then
    // shows the folder-required warning, moves the focus to that box and leaves the record
    // untouched.
    void bothFolderOptionsOffKeepTheDialogOpen() {
        Open(FaviconSettings::Defaults());
        Click(IDC_DEFAULT_FOLDER);
        QVERIFY(!PressOk());
        QCOMPARE(m_messages->Texts(),
                 std::vector<std::string>{std::string(LoadResString(IDS_FOLDER_REQUIRED))});
        QCOMPARE(m_messages->Messages()[0].icon, tarn::MessageIcon::Warning);
        QCOMPARE(m_dialog->focusWidget(), Control(IDC_DEFAULT_FOLDER));
        QCOMPARE(m_dialog->GetSettings(), FaviconSettings::Defaults());

        // A folder of one's own is enough, even before it has been named.
        Click(IDC_USE_USER_FOLDER);
        QVERIFY(PressOk());
        QCOMPARE(m_dialog->GetSettings().UseUserFolder, 1);
        QCOMPARE(m_dialog->GetSettings().DefaultFolder, 0);
        QCOMPARE(m_dialog->GetSettings().UserFolder, std::string());
    }

    // The box is enabled by hand because the defaults may leave the user folder off, and a
    // disabled box takes no keys. end(false) places the cursor at the end without selecting
    // anything.
    void folderBoxesTakeNoMoreThanTheSystemsLongestPath() {
        Open(FaviconSettings::Defaults());
        QLineEdit* edit = Edit(IDC_USER_FOLDER);
        // 1364 three-byte characters and two letters make 4094 bytes; one more character would
        // make 4097.
        const QString almostFull = QString(1364, QChar(u'字')) + QStringLiteral("xy");
        edit->setText(almostFull);
        edit->setEnabled(true);
        edit->end(false);
        // The wide character is sent as one key event carrying text, so it either fits whole or is
        // refused whole; at three bytes it would make 4097 and is refused.
        QKeyEvent wideCharacter(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier,
                                QStringLiteral("字"));
        QApplication::sendEvent(edit, &wideCharacter);
        QCOMPARE(edit->text(), almostFull);
        // 'a' brings the text to 4095 bytes and is taken; 'b' would make 4096 and is dropped.
        QTest::keyClicks(edit, QStringLiteral("ab"));
        QCOMPARE(edit->text(), almostFull + u'a');
    }

    void anOverlongFolderFromTheFileFailsWithTheLengthMessage_data() {
        QTest::addColumn<int>("box");
        QTest::newRow("folder to search") << IDC_USER_FOLDER;
        QTest::newRow("output folder") << IDC_OUTPUT_FOLDER;
    }

    // A folder from the record longer than the limit is still shown in full. OK refuses it with
    // the length message, focuses the box and selects the whole text.
    void anOverlongFolderFromTheFileFailsWithTheLengthMessage() {
        QFETCH(int, box);
        FaviconSettings settings = FaviconSettings::Defaults();
        settings.UseUserFolder = 1;
        settings.UseOutputFolder = 1;
        // The text is ASCII, so its byte and character counts agree: 1 + FOLDER_MAX_BYTES + 3
        // characters.
        const std::string overlong = "/" + std::string(FaviconSettings::FOLDER_MAX_BYTES + 3, 'x');
        (box == IDC_USER_FOLDER ? settings.UserFolder : settings.OutputFolder) = overlong;
        Open(settings);
        QCOMPARE(Edit(box)->text().toStdString(), overlong);
        QVERIFY(!PressOk());
        QCOMPARE(m_messages->Texts(),
                 std::vector<std::string>{"4095バイト以内で入力してください。"});
        QCOMPARE(m_dialog->focusWidget(), Control(box));
        QCOMPARE(Edit(box)->selectedText().toStdString(), overlong);

        // Shortening it by hand is possible and then accepted.
        Edit(box)->setSelection(0, 10);
        QTest::keyClick(Edit(box), Qt::Key_Delete);
        // Deleting the first ten characters leaves (FOLDER_MAX_BYTES + 4) − 10 = FOLDER_MAX_BYTES
        // − 6 characters, which is within the limit.
        QCOMPARE(Edit(box)->text().size(), static_cast<int>(FaviconSettings::FOLDER_MAX_BYTES - 6));
        QVERIFY(PressOk());
    }

    void aFolderWithALineBreakIsRefused_data() {
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("typed");
        QTest::newRow("line feed, folder to search") << IDC_USER_FOLDER << "/home/u/a\nb/";
        QTest::newRow("carriage return, output folder") << IDC_OUTPUT_FOLDER << "/tmp/a\rb";
    }

    // Both folder options are on, so either box is enabled and checked on OK. A line feed or
    // carriage return must be kept by the box and then refused with the line-break warning,
    // leaving the record unchanged.
    void aFolderWithALineBreakIsRefused() {
        QFETCH(int, box);
        QFETCH(QString, typed);
        FaviconSettings settings = FaviconSettings::Defaults();
        settings.UseUserFolder = 1;
        settings.UseOutputFolder = 1;
        Open(settings);
        Edit(box)->setText(typed);
        QCOMPARE(Edit(box)->text(), typed);
        QVERIFY(!PressOk());
        QCOMPARE(m_messages->Texts(),
                 std::vector<std::string>{std::string(LoadResString(IDS_FOLDER_LINE_BREAK))});
        QCOMPARE(m_dialog->focusWidget(), Control(box));
        QCOMPARE(m_dialog->GetSettings(), settings);
    }

    void cancelLeavesTheRecordUntouched_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Cancel button") << false;
        QTest::newRow("Esc key") << true;
    }

    // The dialog is given changes and an invalid connection count of 0 before it is cancelled by
    // button or Esc. It must close with IDCANCEL, hand back the caller's record and raise no
    // warning, so cancelling validates nothing.
    void cancelLeavesTheRecordUntouched() {
        QFETCH(bool, escape);
        const FaviconSettings callers = FaviconSettings::Defaults();
        Open(callers);
        Click(IDC_CREATE_LOG);
        Click(IDC_ANALYZE_HTML);
        Edit(IDC_CONNECT)->setText(QStringLiteral("0"));
        if (escape) {
            QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
        } else {
            Click(IDCANCEL);
        }
        QVERIFY(!m_dialog->isVisible());
        QCOMPARE(m_dialog->result(), IDCANCEL);
        QCOMPARE(m_dialog->GetSettings(), callers);
        QVERIFY(m_messages->Messages().empty());
    }

    void browsingPutsTheChosenFolderInTheBox_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("title");
        QTest::newRow("folder to search")
            << IDC_BROWSE_USER_FOLDER << IDC_USER_FOLDER
            << QString::fromUtf8(LoadResString(IDS_SELECT_TARGET_FOLDER));
        QTest::newRow("output folder")
            << IDC_BROWSE_OUTPUT_FOLDER << IDC_OUTPUT_FOLDER
            << QString::fromUtf8(LoadResString(IDS_SELECT_OUTPUT_FOLDER));
    }

    // The box starts as the folder plus a trailing slash. The picker must open in that folder and
    // show the row's title from the string table. The chosen subfolder comes back with a trailing
    // slash added.
    void browsingPutsTheChosenFolderInTheBox() {
        QFETCH(int, button);
        QFETCH(int, box);
        QFETCH(QString, title);
        test::TempDir dir;
        std::filesystem::create_directories(dir / "start/chosen");
        const QString start = QString::fromStdString((dir / "start").string());
        FaviconSettings settings = FaviconSettings::Defaults();
        settings.UseUserFolder = 1;
        settings.UseOutputFolder = 1;
        (box == IDC_USER_FOLDER ? settings.UserFolder : settings.OutputFolder) =
            start.toStdString() + "/";
        Open(settings);

        QString openedIn;
        QString shownTitle;
        test::WhenModalDialogOpens<QFileDialog>([&](QFileDialog& picker) {
            openedIn = picker.directory().absolutePath();
            shownTitle = picker.windowTitle();
            picker.setDirectory(start + QStringLiteral("/chosen"));
            QMetaObject::invokeMethod(&picker, "accept");
        });
        Click(button);
        QCOMPARE(openedIn, start);
        QCOMPARE(shownTitle, title);
        QCOMPARE(Edit(box)->text(), start + QStringLiteral("/chosen/"));
        // Checks that the control exists before it is cast and dereferenced as a check box.
        QVERIFY(Control(IDC_USE_USER_FOLDER) != nullptr);
        // Browsing must not change either folder check box.
        QVERIFY(CheckBox(IDC_USE_USER_FOLDER)->isChecked());
        QVERIFY(CheckBox(IDC_USE_OUTPUT_FOLDER)->isChecked());

        // Dismissing the picker leaves the box holding the folder chosen before.
        test::WhenModalDialogOpens<QFileDialog>([](QFileDialog& picker) { picker.reject(); });
        Click(button);
        QCOMPARE(Edit(box)->text(), start + QStringLiteral("/chosen/"));
    }

private:
    // Replaces any dialog a slot opened before. Waiting for the window to become active lets focus
    // checks and key events reach the new dialog.
    void Open(const FaviconSettings& settings) {
        m_dialog = std::make_unique<CFaviconSetting>();
        m_dialog->SetSettings(settings);
        m_dialog->show();
        QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    }

    // These helpers look a control up by its dialog id; the typed forms ask GetDlgItem for a
    // widget of that class.
    QWidget* Control(int id) const { return m_dialog->GetDlgItem(id); }
    QCheckBox* CheckBox(int id) const { return m_dialog->GetDlgItem<QCheckBox>(id); }
    QLineEdit* Edit(int id) const { return m_dialog->GetDlgItem<QLineEdit>(id); }

    void Click(int id) const {
        auto* button = m_dialog->GetDlgItem<QAbstractButton>(id);
        // Clicks at the button's centre, so the press and release fall inside it and the button
        // emits its clicked signal.
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }

    QList<bool> EnabledStates() const {
        QList<bool> states;
        // Collects the enabled state of every descendant widget, in the order findChildren returns
        // them.
        for (const QWidget* child : m_dialog->findChildren<QWidget*>()) {
            states.append(child->isEnabled());
        }
        return states;
    }

    // True when the dialog closed.
    bool PressOk() {
        // Messages from earlier presses are cleared, so a slot sees only what this OK raised.
        m_messages->Clear();
        Click(IDOK);
        return !m_dialog->isVisible();
    }

    // m_messages is declared before m_dialog, so on destruction the dialog also goes first.
    std::unique_ptr<test::RecordingMessageBoxes> m_messages;
    std::unique_ptr<CFaviconSetting> m_dialog;
};

// Creates the application object and runs every slot. The class is declared in this source file,
// so its moc output is included after it.
QTEST_MAIN(FaviconSettingTest)
#include "favicon_setting_test.moc"
