/*
 * Tests CQelvariDlg against the FavoritesSite fixture. It covers the layout from the dialog's
 * template, the progress shown while a run goes through three favorites, the ending texts, refused
 * closes during a run, saving settings and the handling of posted notifications. init builds the
 * message recorder, the GUI sink and the site, and each test calls Open to create the dialog with
 * the site's services. Tests steer a run by holding the site's gates, then wait with QTRY until
 * the window shows a given state. cleanup opens every gate before destroying the dialog, so no job
 * stays blocked, and then tears down in reverse order of creation.
 */
#include "app/gui_message_sink.h"
#include "app/qelvari_dlg.h"
#include "favorites_site.h"
#include "job/favicon_messages.h"
#include "job/job_status_text.h"
#include "res/main_dialog_template.h"
#include "res/settings_dialog_template.h"
#include "res/string_table.h"
#include "settings/dialog/favicon_setting.h"
#include "support/modal_dialog.h"
#include "support/recording_message_boxes.h"
#include "support/unprivileged_files.h"
#include "tarn/platform/thread_runtime.h"
#include "tarn/thread/thread_exchange_data.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>
#include <algorithm>
#include <memory>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Time WaitForTheEnd allows for a whole run to end, in milliseconds.
constexpr int RUN_TIMEOUT_MS = 20000;

// Converts with an explicit length, since a string_view need not end in a null character.
QString Q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The summary lines the dialog is expected to show, built the same way the settings build them.
QStringList Summary(const FaviconSettings& settings) {
    std::vector<std::string> lines;
    settings.BuildSettingsSummary(lines);
    QStringList summary;
    for (const std::string& line : lines) {
        summary.append(QString::fromStdString(line));
    }
    return summary;
}

// What the window shows of a run's progress at one moment.
struct Progress {
    QString title;
    QString counter;
    int value;
    int minimum;
    int maximum;

    bool operator==(const Progress&) const = default;
};

// Lets QCOMPARE print Progress values on failure; for example, the first expected step prints as
// {[33%] Qelvari, 1/3, 1 in 1..3}.
char* toString(const Progress& progress) {
    return QTest::toString(QStringLiteral("{%1, %2, %3 in %4..%5}")
                               .arg(progress.title, progress.counter)
                               .arg(progress.value)
                               .arg(progress.minimum)
                               .arg(progress.maximum));
}

// The four ways endsWithTheResultAndTheCounts drives a run to its end.
enum class Ending { Completed, NoFavorites, StoppedWhileCollecting, StoppedDuringIcons };

} // namespace

Q_DECLARE_METATYPE(Ending)
Q_DECLARE_METATYPE(tarn::Notification)

class QelvariDlgTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        m_messages = std::make_unique<test::RecordingMessageBoxes>();
        m_sink = std::make_unique<GuiMessageSink>();
        m_site = std::make_unique<test::FavoritesSite>();
    }

    void cleanup() {
        // Removes any runtime initializer a test installed, so a failing one does not carry over
        // to the next test.
        tarn::ThreadRuntime::SetInitializerForTesting({});
        // A run still held would keep the window's job from ending.
        m_site->pageGate.Open();
        m_site->iconGate.Open();
        m_site->collectGate.Open();
        // The dialog goes before the site because its job uses the site's services, server and
        // gates.
        m_dialog.reset();
        m_site.reset();
        m_sink.reset();
        m_messages.reset();
    }

    void isBuiltFromTemplate102() {
        Open();
        QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Qelvari"));
        QVERIFY(m_dialog->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(m_dialog->windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QList<int> tabOrder;
        QWidget* widget = m_dialog.get();
        // Walks the focus chain from the dialog back round to itself. It keeps direct children
        // that take Tab focus, identified by their dialogControlId property.
        while ((widget = widget->nextInFocusChain()) != m_dialog.get()) {
            if ((widget->focusPolicy() & Qt::TabFocus) != 0 && widget->parent() == m_dialog.get()) {
                tabOrder.append(widget->property("dialogControlId").toInt());
            }
        }
        QCOMPARE(tabOrder,
                 (QList<int>{IDC_CONDITIONS, IDOK, IDC_SETTINGS, IDC_EXECUTE, IDC_ABORT}));

        const QStringList texts = {
            QStringLiteral("Qelvari Version 1.0"),
            QStringLiteral("お気に入りのアイコンを全て取得します。"),
            QStringLiteral("WebPage:"),
            QStringLiteral("E-mail:"),
            QStringLiteral("以下の条件で検索し、アイコンを取得します"),
        };
        QStringList shown;
        for (const QLabel* label : m_dialog->findChildren<QLabel*>()) {
            shown.append(label->text());
        }
        for (const QString& text : texts) {
            QVERIFY2(shown.contains(text), qPrintable(text));
        }
        QCOMPARE(Button(IDOK)->text(), QStringLiteral("閉じる"));
        QCOMPARE(Button(IDC_SETTINGS)->text(), QStringLiteral("設定(&S)"));
        QCOMPARE(Button(IDC_EXECUTE)->text(), QStringLiteral("実行(&E)"));
        QCOMPARE(Button(IDC_ABORT)->text(), QStringLiteral("中止(&A)"));
        QVERIFY(Button(IDC_EXECUTE)->isDefault());
        // Abort occupies exactly Execute's place; the layout checks below prove that only one of
        // them is shown at a time.
        QCOMPARE(Button(IDC_ABORT)->geometry(), Button(IDC_EXECUTE)->geometry());

        // The window icon must offer both a 16 and a 32 pixel image.
        const QList<QSize> iconSizes = m_dialog->windowIcon().availableSizes();
        QVERIFY(iconSizes.contains(QSize(16, 16)));
        QVERIFY(iconSizes.contains(QSize(32, 32)));
    }

    void linksLeadToTheMakersPageAndMailWithoutUnderline_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("target");
        QTest::newRow("web page") << IDC_WEB_LINK << "qv.example.org"
                                  << "https://qv.example.org/";
        QTest::newRow("mail") << IDC_MAIL_LINK << "qv@example.org"
                              << "mailto:qv@example.org";
    }

    void linksLeadToTheMakersPageAndMailWithoutUnderline() {
        QFETCH(int, id);
        QFETCH(QString, text);
        QFETCH(QString, target);
        Open();
        auto* link = m_dialog->GetDlgItem<QLabel>(id);
        QCOMPARE(link->text(), text);
        QCOMPARE(link->toolTip(), target);
        QVERIFY(!link->font().underline());
        QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
    }

    void opensWithTheSummaryEndingInALineBreakAndNoProgress() {
        Open();
        const QString conditions = Conditions();
        // The conditions box holds the summary lines joined by line breaks, with one more break at
        // the end.
        QCOMPARE(conditions, Summary(m_site->Settings()).join(u'\n') + u'\n');
        QCOMPARE(Status(), QString());
        // Before any run the counter reads 0/0 and the bar sits at its minimum.
        QCOMPARE(Counter(), QStringLiteral("0/0"));
        QCOMPARE(Bar()->value(), Bar()->minimum());
        QVERIFY(IsIdleLayout());
    }

    void aRunSwitchesTheLayoutOnItsBeginAndItsEnd() {
        Open();
        // HoldAfter(1) lets the first page request through and holds the next, so the counter
        // stops at 1/3 while the second page is being read.
        m_site->pageGate.HoldAfter(1);
        Button(IDC_EXECUTE)->click();
        // Until the job reports its begin, the window keeps the idle layout.
        QVERIFY(m_dialog->GetCurrentJob() != nullptr);
        QVERIFY(IsIdleLayout());

        QTRY_VERIFY(IsRunningLayout());
        QTRY_COMPARE(m_site->pageGate.Waiting(), 1);
        // The second favorite's page is being read.
        QTRY_COMPARE(Counter(), QStringLiteral("1/3"));
        const QStringList analyzing = {Q(AnalyzingText(m_site->PageUrl("/news.html"))),
                                       Q(AnalyzingText(m_site->PageUrl("/blog/"))),
                                       Q(AnalyzingText(m_site->PageUrl("/shop/")))};
        // The order in which pages are read is not fixed, so any of the three analysing texts is
        // accepted.
        QTRY_VERIFY2(analyzing.contains(Status()), qPrintable(Status()));

        m_site->pageGate.Open();
        WaitForTheEnd();
        QVERIFY(IsIdleLayout());
    }

    void aRunOverThreeFavoritesCountsAndEndsWithAFullBar() {
        Open();
        QList<Progress> progress;
        // Records the window's state at every title change: once per finished favorite and once
        // more when the run ends.
        connect(m_dialog.get(), &QWidget::windowTitleChanged, this, [&](const QString& title) {
            progress.append({title, Counter(), Bar()->value(), Bar()->minimum(), Bar()->maximum()});
        });
        // Each favorite is held at its page until the window has shown the one before it, so
        // that each step shows its own count rather than one that has moved on.
        m_site->pageGate.HoldAfter(1);
        Button(IDC_EXECUTE)->click();
        // 1 of 3 favorites gives 33%. The bar's range is 1..3, so a value of 1 is both the first
        // step and the minimum.
        QTRY_COMPARE(m_dialog->windowTitle(), QStringLiteral("[33%] Qelvari"));
        // Releasing one held page request lets the next favorite be read, moving the count to 2/3.
        m_site->pageGate.LetThrough(1);
        QTRY_COMPARE(m_dialog->windowTitle(), QStringLiteral("[66%] Qelvari"));
        m_site->pageGate.LetThrough(1);
        WaitForTheEnd();

        const QList<Progress> expected = {
            {QStringLiteral("[33%] Qelvari"), QStringLiteral("1/3"), 1, 1, 3},
            {QStringLiteral("[66%] Qelvari"), QStringLiteral("2/3"), 2, 1, 3},
            {QStringLiteral("[100%] Qelvari"), QStringLiteral("3/3"), 3, 1, 3},
            {QStringLiteral("Qelvari"), QStringLiteral("3/3"), 3, 1, 3},
        };
        QCOMPARE(progress, expected);
        // Two icons obtained (the news page's link and the blog's guessed icon), one missing (the
        // shop's), three favorites processed.
        QCOMPARE(Status(), QStringLiteral("処理完了　取得数：2個、未検出1個、処理数3個"));
        std::vector<std::string> navigations = m_site->Navigations();
        // Sorted because the order in which icons are fetched is not fixed.
        std::ranges::sort(navigations);
        QCOMPARE(navigations, (std::vector<std::string>{m_site->PageUrl("/blog/favicon.ico"),
                                                        m_site->PageUrl("/icons/news.ico")}));
    }

    void showsTheIconBeingFetched() {
        Open();
        // HoldAfter(0) holds the very first icon request.
        m_site->iconGate.HoldAfter(0);
        Button(IDC_EXECUTE)->click();
        QTRY_COMPARE(m_site->iconGate.Waiting(), 1);
        const QStringList fetching = {Q(DownloadingText(m_site->PageUrl("/icons/news.ico"))),
                                      Q(DownloadingText(m_site->PageUrl("/blog/favicon.ico")))};
        // The notification is posted before the download starts, but handled in its own time.
        QTRY_VERIFY2(fetching.contains(Status()), qPrintable(Status()));
        m_site->iconGate.Open();
        WaitForTheEnd();
    }

    void endsWithTheResultAndTheCounts_data() {
        QTest::addColumn<Ending>("ending");
        QTest::addColumn<QString>("endText");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("result 0") << Ending::Completed
                                  << "^処理完了　取得数：2個、未検出1個、処理数3個$"
                                  << QStringList();
        QTest::newRow("result 10, no favorites")
            << Ending::NoFavorites << "^中止されました　取得数：0個、未検出0個、処理数0個$"
            << QStringList{Q(LoadResString(IDS_NO_FAVORITES))};
        QTest::newRow("stopped while collecting")
            << Ending::StoppedWhileCollecting
            << "^中止されました　取得数：0個、未検出0個、処理数0個$" << QStringList();
        // A run the user stopped is never reported as completed.
        QTest::newRow("stopped during the icons")
            << Ending::StoppedDuringIcons
            << "^中止されました　取得数：[01]個、未検出[01]個、処理数1個$" << QStringList();
    }

    void endsWithTheResultAndTheCounts() {
        QFETCH(Ending, ending);
        QFETCH(QString, endText);
        QFETCH(QStringList, messages);
        if (ending == Ending::NoFavorites) {
            // Empties the Favorites folder but keeps it, so the collection finds no shortcuts.
            std::filesystem::remove_all(m_site->Favorites());
            std::filesystem::create_directories(m_site->Favorites());
        }
        Open();
        if (ending == Ending::StoppedWhileCollecting) {
            // Holds the collection itself, before it has found any favorite.
            m_site->collectGate.HoldAfter(0);
        }
        // Only the first page passes, so one favorite is processed. It counts as obtained or
        // missing depending on which favorite came first, which is why endText accepts 0 or 1 for
        // each.
        if (ending == Ending::StoppedDuringIcons) {
            m_site->pageGate.HoldAfter(1);
        }
        Button(IDC_EXECUTE)->click();
        if (ending == Ending::StoppedWhileCollecting) {
            QTRY_COMPARE(m_site->collectGate.Waiting(), 1);
            // Abort only once the collecting status is shown, because Abort requires the running
            // layout.
            QTRY_COMPARE(Status(), Q(STATUS_TEXT_COLLECTING));
            Abort();
        }
        if (ending == Ending::StoppedDuringIcons) {
            QTRY_COMPARE(m_site->pageGate.Waiting(), 1);
            Abort();
        }
        WaitForTheEnd();
        // endText is a regular expression anchored with ^ and $, so the whole status must match.
        QVERIFY2(QRegularExpression(endText).match(Status()).hasMatch(), qPrintable(Status()));
        QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Qelvari"));
        QVERIFY(IsIdleLayout());
        // Each message's first line: the folders the message names are the job tests' business.
        QStringList leads = Texts();
        for (QString& text : leads) {
            // Keeps only the text before the first line break.
            text = text.section(u'\n', 0, 0);
        }
        QCOMPARE(leads, messages);
    }

    void closingDuringARunIsRefusedAndTheRunGoesOn_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Esc key") << true;
        QTest::newRow("close box") << false;
    }

    void closingDuringARunIsRefusedAndTheRunGoesOn() {
        QFETCH(bool, escape);
        Open();
        m_site->pageGate.HoldAfter(0);
        Button(IDC_EXECUTE)->click();
        QTRY_VERIFY(IsRunningLayout());
        // Kept to prove that the refused close neither replaced nor stopped the job.
        const NFaviconExchange* job = m_dialog->GetCurrentJob();
        if (escape) {
            QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
        } else {
            m_dialog->close();
        }
        QVERIFY(m_dialog->isVisible());
        QCOMPARE(Texts(), QStringList{Q(LoadResString(IDS_CANNOT_CLOSE_WHILE_RUNNING))});
        QCOMPARE(m_dialog->GetCurrentJob(), job);
        // The job's stop flag stays unset: a refused close must not request a stop.
        QVERIFY(!job->m_bStop);

        m_site->pageGate.Open();
        WaitForTheEnd();
        QCOMPARE(Status(), QStringLiteral("処理完了　取得数：2個、未検出1個、処理数3個"));
    }

    void settingsConfirmedWithOkAreSavedHoweverTheWindowCloses_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Esc key") << true;
        QTest::newRow("Close button") << false;
    }

    // Settings changed with OK in the settings dialog were lost when the window was closed with
    // Esc, the title bar's close button or Alt+F4.
    void settingsConfirmedWithOkAreSavedHoweverTheWindowCloses() {
        QFETCH(bool, escape);
        Open();
        // A whole run first, so the settings are changed in a window that has finished a run.
        Button(IDC_EXECUTE)->click();
        WaitForTheEnd();
        // Flips CreateLog from the site's 1 to 0 and confirms with OK. The file already holds 0
        // straight after, so OK saves immediately.
        ToggleInSettingsDialog(IDC_CREATE_LOG, true);
        QCOMPARE(m_dialog->GetSettings().CreateLog, 0);
        FaviconSettings saved;
        saved.Load(m_site->SettingsFile());
        QCOMPARE(saved.CreateLog, 0);

        if (escape) {
            QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
        } else {
            Button(IDOK)->click();
        }
        QVERIFY(!m_dialog->isVisible());
        // Esc ends the window with IDCANCEL and the Close button with IDOK; either way the file
        // keeps what OK saved and no message appears.
        QCOMPARE(m_dialog->result(), escape ? IDCANCEL : IDOK);
        saved.Load(m_site->SettingsFile());
        QCOMPARE(saved.CreateLog, 0);
        QVERIFY(m_messages->Messages().empty());
    }

    void aFailedSaveIsShownAndASecondCloseCloses() {
        const std::string fileBefore = test::ReadFile(m_site->SettingsFile());
        Open();
        // Only readable, so a save is expected to fail with permission denied.
        fs::permissions(m_site->SettingsFile(), fs::perms::owner_read | fs::perms::group_read);
        test::UnprivilegedFiles unprivileged;
        // The expected reason is the system text std::error_code gives for permission denied.
        const std::string reason = std::make_error_code(std::errc::permission_denied).message();
        const auto expectFailureShown = [&](std::size_t count) {
            QCOMPARE(m_messages->Messages().size(), count);
            const std::string& text = m_messages->Messages().back().text;
            QCOMPARE(m_messages->Messages().back().icon, tarn::MessageIcon::Warning);
            QVERIFY2(text.starts_with(LoadResString(IDS_SETTINGS_NOT_SAVED)), text.c_str());
            QVERIFY2(text.find(m_site->SettingsFile().string()) != std::string::npos, text.c_str());
            QVERIFY2(text.find(reason) != std::string::npos, text.c_str());
        };

        // Confirming the settings dialog attempts a save, which fails and shows the first warning.
        ToggleInSettingsDialog(IDC_CREATE_LOG, true);
        expectFailureShown(1);

        // The first close retries the save, fails again, and keeps the window open with a warning
        // that ends with the close-again hint.
        Button(IDOK)->click();
        QVERIFY(m_dialog->isVisible());
        expectFailureShown(2);
        QVERIFY(m_messages->Messages().back().text.ends_with(
            LoadResString(IDS_CLOSE_AGAIN_WITHOUT_SAVING)));
        // The changes are still there to be saved once the file is writable again.
        QCOMPARE(m_dialog->GetSettings().CreateLog != 0, m_site->Settings().CreateLog == 0);

        // The second close ends the window without another attempt: no third message, and the file
        // is unchanged.
        Button(IDOK)->click();
        QVERIFY(!m_dialog->isVisible());
        QCOMPARE(m_dialog->result(), IDOK);
        QCOMPARE(m_messages->Messages().size(), 2u);
        QCOMPARE(test::ReadFile(m_site->SettingsFile()), fileBefore);
    }

    void opensNamingTheUsersFavoritesBeforeTheFolderExists() {
        // The Favorites folder is removed before opening; the conditions must still name its path,
        // quoted after a space.
        fs::remove_all(m_site->Favorites());
        Open();
        const QString quoted = QStringLiteral(" \"%1\"").arg(m_site->Favorites().c_str());
        QVERIFY2(Conditions().contains(quoted), qPrintable(Conditions()));
    }

    // A value the settings file could not give as written was used all the same, unsaid.
    void opensNamingASettingsValueItCouldNotUse() {
        std::string text = test::ReadFile(m_site->SettingsFile());
        const std::size_t timeout = text.find("Timeout=");
        QVERIFY(timeout != std::string::npos);
        // Replaces the whole Timeout line up to, but not including, its line break: for example
        // "Timeout=10" becomes "Timeout=-5".
        text.replace(timeout, text.find('\n', timeout) - timeout, "Timeout=-5");
        test::WriteFile(m_site->SettingsFile(), text);
        Open();
        QCOMPARE(Status(), QStringLiteral("設定ファイルの Timeout=-5 は範囲（1～600）外のため、1 "
                                          "を使用します。"));
        // -5 lies below the range 1..600, so the lower bound 1 is used, as the status says.
        QCOMPARE(m_dialog->GetSettings().Timeout, 1u);
    }

    void settingsOkResetsTheProgressAndCancelKeepsIt_data() {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }

    void settingsOkResetsTheProgressAndCancelKeepsIt() {
        QFETCH(bool, ok);
        const std::string fileBefore = test::ReadFile(m_site->SettingsFile());
        Open();
        Button(IDC_EXECUTE)->click();
        WaitForTheEnd();
        const QString endText = Status();
        const QString conditionsBefore = Conditions();

        // AnalyzeHtml goes from 1 to 0. OK applies the change and resets the status and progress;
        // Cancel leaves the settings, file, status and the 3/3 progress as they were.
        ToggleInSettingsDialog(IDC_ANALYZE_HTML, ok);
        if (ok) {
            FaviconSettings edited = m_site->Settings();
            edited.AnalyzeHtml = 0;
            QCOMPARE(m_dialog->GetSettings(), edited);
            QCOMPARE(Conditions(), Summary(edited).join(u'\n') + u'\n');
            QCOMPARE(Status(), QString());
            QCOMPARE(Counter(), QStringLiteral("0/0"));
            QCOMPARE(Bar()->value(), Bar()->minimum());
        } else {
            QCOMPARE(m_dialog->GetSettings(), m_site->Settings());
            QCOMPARE(Conditions(), conditionsBefore);
            QCOMPARE(Status(), endText);
            QCOMPARE(Counter(), QStringLiteral("3/3"));
            QCOMPARE(Bar()->value(), Bar()->maximum());
            QCOMPARE(test::ReadFile(m_site->SettingsFile()), fileBefore);
        }
    }

    void enterStartsARunWhenIdleAndNothingDuringOne() {
        Open();
        m_site->pageGate.HoldAfter(0);
        // Return in the conditions box reaches the default Execute button and starts a run.
        QTest::keyClick(Conditions(m_dialog.get()), Qt::Key_Return);
        QVERIFY(m_dialog->GetCurrentJob() != nullptr);
        QTRY_VERIFY(IsRunningLayout());
        const NFaviconExchange* job = m_dialog->GetCurrentJob();

        // The hidden Execute button is still the default button, and its command still reaches
        // the window.
        Conditions(m_dialog.get())->setFocus();
        // Return and Enter during the run, and a direct click on the hidden Execute, must all
        // leave the current job in place.
        QTest::keyClick(Conditions(m_dialog.get()), Qt::Key_Return);
        QTest::keyClick(m_dialog.get(), Qt::Key_Enter);
        Button(IDC_EXECUTE)->click();
        QCOMPARE(m_dialog->GetCurrentJob(), job);
        QVERIFY(!job->m_bStop);

        m_site->pageGate.Open();
        WaitForTheEnd();
        QCOMPARE(Status(), QStringLiteral("処理完了　取得数：2個、未検出1個、処理数3個"));
        // Each page requested exactly once shows that no second run was started.
        for (const char* page : {"/news.html", "/blog/", "/shop/"}) {
            QCOMPARE(m_site->PageRequests(page), std::size_t{1});
        }
    }

    void beforeTheBeginExecuteAndSettingsLeaveTheJobAlone() {
        Open();
        m_site->pageGate.HoldAfter(0);
        Button(IDC_EXECUTE)->click();
        // The begin has not been handled yet, so this click on Execute must not replace the job.
        const NFaviconExchange* job = m_dialog->GetCurrentJob();
        // Nothing has been handled yet: the window is still in its idle layout.
        Button(IDC_EXECUTE)->click();
        QCOMPARE(m_dialog->GetCurrentJob(), job);

        // Captured through a shared_ptr rather than by reference, so the callback refers to
        // nothing in this frame should it run after the test.
        auto settingsOpened = std::make_shared<bool>(false);
        test::WhenModalDialogOpens<CFaviconSetting>([settingsOpened](CFaviconSetting& settings) {
            *settingsOpened = true;
            settings.GetDlgItem<QCheckBox>(IDC_ANALYZE_HTML)->click();
            settings.GetDlgItem<QPushButton>(IDOK)->click();
        });
        Button(IDC_SETTINGS)->click();
        // Before the begin is handled, Settings opens no dialog, and the settings stay as loaded.
        QVERIFY(!*settingsOpened);
        QCOMPARE(m_dialog->GetSettings(), m_site->Settings());
        // Closing would end the window over a job that still reads the record.
        Button(IDOK)->click();
        QVERIFY(m_dialog->isVisible());
        QCOMPARE(Texts(), QStringList{Q(LoadResString(IDS_CANNOT_CLOSE_WHILE_RUNNING))});

        m_site->pageGate.Open();
        WaitForTheEnd();
        QCOMPARE(Status(), QStringLiteral("処理完了　取得数：2個、未検出1個、処理数3個"));
        QCOMPARE(m_site->PageRequests("/news.html"), std::size_t{1});
    }

    void aJobThatEndedWithoutReportingStaysUntilTheNextCommand_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Execute releases it and starts a new run") << false;
        QTest::newRow("Esc closes the window") << true;
    }

    void aJobThatEndedWithoutReportingStaysUntilTheNextCommand() {
        QFETCH(bool, escape);
        Open();
        // An initializer that returns false leaves the job's thread ending after the runtime
        // message and without reporting to the window. The window therefore keeps the job as
        // current while staying idle with an empty status.
        tarn::ThreadRuntime::SetInitializerForTesting([] { return false; });
        Button(IDC_EXECUTE)->click();
        QTRY_VERIFY(!m_dialog->GetCurrentJob()->IsThreadRunning());
        QCOMPARE(Texts(), QStringList{Q(LoadResString(IDS_RUNTIME_MISSING))});
        QVERIFY(m_dialog->GetCurrentJob() != nullptr);
        QVERIFY(IsIdleLayout());
        QCOMPARE(Status(), QString());

        // Restored before the next command so the following run can start normally.
        tarn::ThreadRuntime::SetInitializerForTesting({});
        if (escape) {
            QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
            QVERIFY(!m_dialog->isVisible());
            // Esc closes at once because the job's thread is no longer running, and no message is
            // added to the runtime one.
            QCOMPARE(Texts().size(), 1);
            return;
        }
        // Execute lets go of the stale job and starts a fresh run, which ends normally.
        Button(IDC_EXECUTE)->click();
        WaitForTheEnd();
        QCOMPARE(Status(), QStringLiteral("処理完了　取得数：2個、未検出1個、処理数3個"));
    }

    void notificationsShowTheirTextsOrAreIgnored_data() {
        QTest::addColumn<tarn::Notification>("notification");
        QTest::addColumn<QString>("status");
        // Build notifications of the status and item kinds from a code and a text.
        const auto status = [](std::uintptr_t code, std::string text) {
            return tarn::Notification(WM_FAVICON_STATUS, code, std::move(text));
        };
        const auto item = [](std::uintptr_t code, std::string text) {
            return tarn::Notification(WM_FAVICON_ITEM, code, std::move(text));
        };
        QTest::newRow("collecting")
            << status(STATUS_COLLECT_BEGIN, "") << "お気に入りを取得しています。";
        QTest::newRow("analysing") << status(STATUS_ANALYZE_BEGIN, "http://ページ.example/a b")
                                   << "HTMLを解析しています。 http://ページ.example/a b";
        QTest::newRow("fetching") << item(ITEM_DOWNLOAD_BEGIN, "http://site.example/favicon.ico")
                                  << "取得中： http://site.example/favicon.ico";
        QTest::newRow("fetching without a URL") << item(ITEM_DOWNLOAD_BEGIN, "") << "取得中： ";
        // A download end carries a number instead of a text and leaves the status empty.
        QTest::newRow("fetched") << tarn::Notification(WM_FAVICON_ITEM, ITEM_DOWNLOAD_END, 1) << "";
        QTest::newRow("other status") << status(STATUS_ICONS_BEGIN, "x") << "";
        // A begin whose code is not tarn::EXCHANGE_SIGNATURE is ignored.
        QTest::newRow("begin of another sender")
            << tarn::Notification(WM_FAVICON_BEGIN, 1, 0) << "";
        // An end or an item-done arriving while the window has no job changes nothing.
        QTest::newRow("end without a job")
            << tarn::Notification(WM_FAVICON_END, tarn::EXCHANGE_SIGNATURE, 0) << "";
        QTest::newRow("item done without a job")
            << tarn::Notification(WM_FAVICON_STATUS, STATUS_ITEM_DONE, 0) << "";
    }

    void notificationsShowTheirTextsOrAreIgnored() {
        QFETCH(tarn::Notification, notification);
        QFETCH(QString, status);
        Open();
        // Posted from another thread, as a job would do, and then delivered at once instead of
        // waiting for the event loop.
        std::thread([&] { m_dialog->PostNotification(notification); }).join();
        QCoreApplication::sendPostedEvents(m_dialog.get());
        QCOMPARE(Status(), status);
        QCOMPARE(Counter(), QStringLiteral("0/0"));
        QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Qelvari"));
        QVERIFY(IsIdleLayout());
    }

private:
    void Open() {
        m_dialog = std::make_unique<CQelvariDlg>(m_site->Services(), m_site->SettingsFile());
        m_dialog->show();
        // Waits until the window is active so key clicks reach it.
        QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    }

    QPushButton* Button(int id) const { return m_dialog->GetDlgItem<QPushButton>(id); }
    QProgressBar* Bar() const { return m_dialog->GetDlgItem<QProgressBar>(IDC_PROGRESS); }
    QString Status() const { return m_dialog->GetDlgItem<QLabel>(IDC_STATUS)->text(); }
    QString Counter() const { return m_dialog->GetDlgItem<QLabel>(IDC_COUNTER)->text(); }
    // Static so it can take any dialog; the overload below returns the box's text.
    static QPlainTextEdit* Conditions(const CQelvariDlg* dialog) {
        return dialog->GetDlgItem<QPlainTextEdit>(IDC_CONDITIONS);
    }
    QString Conditions() const { return Conditions(m_dialog.get())->toPlainText(); }

    QStringList Texts() const {
        QStringList texts;
        for (const std::string& text : m_messages->Texts()) {
            texts.append(QString::fromStdString(text));
        }
        return texts;
    }

    // OK and Settings enabled, Execute shown, Abort hidden. IsRunningLayout checks the exact
    // opposite, so a state halfway between fails both.
    bool IsIdleLayout() const {
        return Button(IDOK)->isEnabled() && Button(IDC_SETTINGS)->isEnabled() &&
               !Button(IDC_EXECUTE)->isHidden() && Button(IDC_ABORT)->isHidden();
    }

    bool IsRunningLayout() const {
        return !Button(IDOK)->isEnabled() && !Button(IDC_SETTINGS)->isEnabled() &&
               Button(IDC_EXECUTE)->isHidden() && !Button(IDC_ABORT)->isHidden();
    }

    void Abort() {
        QVERIFY(IsRunningLayout());
        // Clicks first, so the stop is already requested when the opened gates let a held job go
        // on and end.
        Button(IDC_ABORT)->click();
        m_site->pageGate.Open();
        m_site->collectGate.Open();
    }

    void WaitForTheEnd() {
        // Waits until the window has dropped its current job, which these tests take as the end of
        // the run.
        QTRY_VERIFY_WITH_TIMEOUT(m_dialog->GetCurrentJob() == nullptr, RUN_TIMEOUT_MS);
    }

    // Opens the settings dialog, clicks the check box and ends it with OK or Cancel.
    void ToggleInSettingsDialog(int checkBox, bool ok) {
        bool opened = false;
        // Registered before the click, because the click runs the settings dialog modally. The
        // click returns only after this callback has ended it.
        test::WhenModalDialogOpens<CFaviconSetting>([&](CFaviconSetting& settings) {
            opened = true;
            settings.GetDlgItem<QCheckBox>(checkBox)->click();
            settings.GetDlgItem<QPushButton>(ok ? IDOK : IDCANCEL)->click();
        });
        Button(IDC_SETTINGS)->click();
        QVERIFY(opened);
    }

    // Declared in the order init creates them; cleanup resets them in reverse, the dialog first.
    std::unique_ptr<test::RecordingMessageBoxes> m_messages;
    std::unique_ptr<GuiMessageSink> m_sink;
    std::unique_ptr<test::FavoritesSite> m_site;
    std::unique_ptr<CQelvariDlg> m_dialog;
};

QTEST_MAIN(QelvariDlgTest)
#include "qelvari_dlg_test.moc"
