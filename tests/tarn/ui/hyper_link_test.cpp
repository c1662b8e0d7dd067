/*
 * Tests NHyperLink, which turns an attached QLabel into a clickable link. It covers the label's
 * text, tooltip and target URL, the normal, visited and hover colours, the underline and cursor,
 * fitting the label to its text by its alignment, and what a click does. A click runs xdg-open
 * with the target. When that fails, it tries the default browser's Exec line from its desktop
 * file, and if both fail it shows a warning whose text depends on the failure. FakeDesktop builds
 * that environment in a temporary folder by overriding PATH and the XDG variables, using shell
 * scripts that log their arguments. RecordingMessageBoxes captures the warnings. The helpers that
 * read a desktop entry value and split its command are tested too.
 */
#include "support/recording_message_boxes.h"
#include "support/scoped_env.h"
#include "tarn/profile/desktop_entry.h"
#include "tarn/ui/hyper_link.h"
#include "testkit/temp_dir.h"

#include <QLabel>
#include <QtTest>
#include <filesystem>
#include <memory>
#include <optional>

namespace fs = std::filesystem;

namespace {

// Holds a space, "&", "$(id)" and ";". The logged arguments must equal it exactly, so it has to
// reach the opener and the browser as one argument with no shell expansion.
constexpr char WEB_PAGE[] = "http://example.invalid/page?q=a b&c=$(id);x";

// Shown when there is no opener on the PATH at all.
const std::string NO_ASSOCIATION_MESSAGE = "Unable to open hyperlink:\n\nThere is no application "
                                           "associated\nwith the given filename extension.";

void WriteScript(const fs::path& file, const std::string& body) {
    test::WriteFile(file, "#!/bin/sh\n" + body + "\n");
    // The script must be executable by its owner, or it cannot be run.
    fs::permissions(file, fs::perms::owner_all);
}

// A desktop of our own: a fake opener on the PATH, and the default browser and its desktop file
// in temporary XDG folders that the real xdg-mime reads.
class FakeDesktop {
public:
    // m_dir is declared before the ScopedEnv members, so it exists when their initialisers use it
    // and is removed only after they have restored the environment. PATH keeps /usr/bin and /bin
    // behind the fake bin so that sh and the real xdg-mime are still found.
    FakeDesktop()
        : m_path("PATH", (m_dir / "bin").string() + ":/usr/bin:/bin"),
          m_desktop("XDG_CURRENT_DESKTOP", "X-Generic"),
          m_configHome("XDG_CONFIG_HOME", (m_dir / "config").string()),
          m_configDirs("XDG_CONFIG_DIRS", (m_dir / "etc").string()),
          m_dataHome("XDG_DATA_HOME", (m_dir / "data").string()),
          m_dataDirs("XDG_DATA_DIRS", (m_dir / "share").string()) {
        // The applications folder must exist because SetBrowser writes desktop files into it
        // without creating it.
        fs::create_directories(m_dir / "bin");
        fs::create_directories(m_dir / "data/applications");
    }

    // An xdg-open that records its arguments and ends with the exit code.
    void SetOpenerExitCode(int exitCode) {
        WriteScript(m_dir / "bin/xdg-open",
                    RecordArguments(OpenerLog()) + "\nexit " + std::to_string(exitCode));
    }

    // The default browser "test-browser.desktop" with the Exec line, naming a browser that
    // records its arguments, or one that exists but cannot be started. Its desktop file lies
    // in the applications folder under the given name.
    void SetBrowser(const std::string& exec, bool startable = true,
                    const std::string& desktopFile = "test-browser.desktop") {
        if (startable) {
            WriteScript(m_dir / "browser", RecordArguments(BrowserLog()));
        } else {
            // The file is executable, but its interpreter does not exist, so starting it fails.
            test::WriteFile(m_dir / "browser", "#!/nonexistent/shell\n");
            fs::permissions(m_dir / "browser", fs::perms::owner_all);
        }
        // The desktop file ID is always test-browser.desktop. A file stored as
        // test/browser.desktop is therefore found only through the desktop entry rule that maps a
        // dash in the ID to a vendor subfolder.
        test::WriteFile(m_dir / "config/mimeapps.list",
                        "[Default Applications]\nx-scheme-handler/http=test-browser.desktop\n");
        std::string line = exec;
        // Replaces the first "BROWSER" (7 characters) with the script's path. exec must contain
        // that word, since replacing at npos throws std::out_of_range.
        line.replace(line.find("BROWSER"), 7, (m_dir / "browser").string());
        test::WriteFile(m_dir / "data/applications" / desktopFile,
                        "[Desktop Entry]\nType=Application\nName=Test\nExec=" + line + "\n");
    }

    fs::path OpenerLog() const { return m_dir / "opener.log"; }
    fs::path BrowserLog() const { return m_dir / "browser.log"; }

    static QStringList ReadArguments(const fs::path& log) {
        if (!fs::exists(log)) {
            return {};
        }
        // A log that was never written gives an empty list. Splitting on newlines skips empty
        // parts, so the closing newline adds no empty argument.
        return QString::fromStdString(test::ReadFile(log)).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    // Written whole or not at all, so that a test waiting for it never reads half.
    static std::string RecordArguments(const fs::path& log) {
        // Each argument is printed on a line of its own and read back by ReadArguments.
        return "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + log.string() +
               ".tmp' && mv '" + log.string() + ".tmp' '" + log.string() + "'";
    }

    test::TempDir m_dir;
    test::ScopedEnv m_path;
    test::ScopedEnv m_desktop;
    test::ScopedEnv m_configHome;
    test::ScopedEnv m_configDirs;
    test::ScopedEnv m_dataHome;
    test::ScopedEnv m_dataDirs;
};

} // namespace

class HyperLinkTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        m_messages = std::make_unique<test::RecordingMessageBoxes>();
        m_window = std::make_unique<QWidget>();
        m_window->resize(400, 100);
        // The label belongs to m_window, which deletes it when reset.
        m_label = new QLabel(QStringLiteral("maker@example.com"), m_window.get());
        m_label->setGeometry(100, 30, 200, 40);
        m_link = std::make_unique<tarn::NHyperLink>();
    }

    void cleanup() {
        // The link goes first, then the window together with its label, then the message recorder.
        m_link.reset();
        m_window.reset();
        m_messages.reset();
    }

    void keepsShowingTheAddressWhileTargetingTheMailUrl() {
        m_link->Attach(*m_label);
        // Attach takes the label's text as the target when none is set.
        QCOMPARE(m_link->GetTargetUrl(), std::string("maker@example.com"));
        m_link->SetTargetUrl("mailto:maker@example.com");
        // A later target leaves the shown address unchanged and appears only as the tooltip.
        QCOMPARE(m_label->text(), QStringLiteral("maker@example.com"));
        QCOMPARE(m_label->toolTip(), QStringLiteral("mailto:maker@example.com"));
        QCOMPARE(m_link->GetTargetUrl(), std::string("mailto:maker@example.com"));
    }

    void anEmptyLabelShowsTheTargetSetBeforeAttaching() {
        m_label->clear();
        m_link->SetTargetUrl("http://example.invalid/");
        m_link->Attach(*m_label);
        // An empty label takes the earlier target as both its text and its tooltip.
        QCOMPARE(m_label->text(), QStringLiteral("http://example.invalid/"));
        QCOMPARE(m_label->toolTip(), QStringLiteral("http://example.invalid/"));
    }

    void startsInLinkColoursWithAnUnderlineAndAHand() {
        m_link->Attach(*m_label);
        QCOMPARE(TextColor(), QColor(0, 0, 238));
        QCOMPARE(m_link->GetVisitedTextColor(), QColor(85, 26, 139));
        // The hover colour is the application palette's Highlight colour.
        QCOMPARE(m_link->GetHoverTextColor(),
                 QGuiApplication::palette().color(QPalette::Highlight));
        QVERIFY(m_label->font().underline());
        QCOMPARE(m_label->cursor().shape(), Qt::PointingHandCursor);
    }

    void settingsMadeBeforeAttachingApplyWhenAttached() {
        m_link->SetUnderlined(false);
        m_link->SetTextColors(Qt::darkGreen, Qt::darkRed);
        m_link->SetHoverCursor(QCursor(Qt::CrossCursor));
        QVERIFY(!m_label->font().underline());
        // Settings made before Attach leave the label's font and palette untouched until it is
        // attached.
        QCOMPARE(m_label->palette().color(QPalette::WindowText),
                 m_window->palette().color(QPalette::WindowText));
        m_link->Attach(*m_label);
        QVERIFY(!m_label->font().underline());
        QCOMPARE(TextColor(), QColor(Qt::darkGreen));
        QCOMPARE(m_link->GetHoverTextColor(),
                 QGuiApplication::palette().color(QPalette::Highlight));
        QCOMPARE(m_label->cursor().shape(), Qt::CrossCursor);
    }

    void removingTheUnderlineKeepsFaceAndSize() {
        m_link->Attach(*m_label);
        const QFont before = m_label->font();
        m_link->SetUnderlined(false);
        QVERIFY(!m_label->font().underline());
        QCOMPARE(m_label->font().family(), before.family());
        // Only the underline changes, not the face or the size.
        QCOMPARE(m_label->font().pointSizeF(), before.pointSizeF());
        m_link->SetUnderlined(true);
        QVERIFY(m_label->font().underline());
    }

    void noHoverCursorFallsBackToTheHand() {
        m_link->Attach(*m_label);
        m_link->SetHoverCursor(QCursor(Qt::CrossCursor));
        QCOMPARE(m_label->cursor().shape(), Qt::CrossCursor);
        m_link->SetHoverCursor(std::nullopt);
        QCOMPARE(m_label->cursor().shape(), Qt::PointingHandCursor);
    }

    void fitsItsTextByAlignment_data() {
        QTest::addColumn<int>("alignment");
        QTest::addColumn<QString>("keeps");
        QTest::newRow("left") << int(Qt::AlignLeft | Qt::AlignTop) << "left top";
        QTest::newRow("right") << int(Qt::AlignRight | Qt::AlignTop) << "right top";
        QTest::newRow("centre") << int(Qt::AlignHCenter | Qt::AlignTop) << "centre top";
        QTest::newRow("vertical centre") << int(Qt::AlignLeft | Qt::AlignVCenter) << "left middle";
    }

    void fitsItsTextByAlignment() {
        QFETCH(int, alignment);
        QFETCH(QString, keeps);
        m_label->setAlignment(Qt::Alignment(alignment));
        const QRect before = m_label->geometry();
        m_link->Attach(*m_label);
        const QFontMetrics metrics(m_label->font());
        const QSize text(metrics.horizontalAdvance(m_label->text()), metrics.height());
        const QRect after = m_label->geometry();
        // Centring gives up the same whole number of pixels on either side.
        const int oddPixel =
            keeps.contains(QStringLiteral("centre")) ? (before.width() - text.width()) % 2 : 0;
        QCOMPARE(after.size(), text + QSize(oddPixel, 0));
        if (keeps.contains(QStringLiteral("left"))) {
            QCOMPARE(after.left(), before.left());
        } else if (keeps.contains(QStringLiteral("right"))) {
            QCOMPARE(after.right(), before.right());
        } else {
            QCOMPARE(after.left(), before.left() + (before.width() - text.width()) / 2);
        }
        if (keeps.contains(QStringLiteral("top"))) {
            QCOMPARE(after.top(), before.top());
        } else {
            // Vertical centring needs no odd pixel, since the height is checked to equal the text
            // height exactly.
            QCOMPARE(after.top(), before.top() + (before.height() - text.height()) / 2);
        }
    }

    void outlivesItsLabelBeingDestroyedUnderThePointer() {
        m_link->Attach(*m_label);
        ShowWindow();
        QTest::mouseMove(m_label, m_label->rect().center());
        // The label is destroyed while the pointer is over it. The link must then report no label
        // and accept the setters below without touching the dead label.
        m_window.reset();
        QCOMPARE(m_link->GetLabel(), nullptr);
        m_link->SetTargetUrl("http://example.invalid/");
        m_link->SetUnderlined(false);
        m_link->MarkVisited(true);
    }

    void keepsItsSizeWhenNotFitting() {
        const QRect before = m_label->geometry();
        m_link->SetFitToText(false);
        m_link->Attach(*m_label);
        m_link->SetTargetUrl("mailto:maker@example.com");
        // With fitting off, neither Attach nor a new target changes the geometry, but switching
        // fitting back on refits the label at once.
        QCOMPARE(m_label->geometry(), before);
        m_link->SetFitToText(true);
        QVERIFY(m_label->geometry() != before);
    }

    void takesTheHoverColourWhileThePointerIsOver() {
        m_link->Attach(*m_label);
        ShowWindow();
        // From outside, as a move to where the pointer already is counts for nothing.
        QTest::mouseMove(m_window.get(), QPoint(5, 5));
        QTest::mouseMove(m_label, m_label->rect().center());
        QCOMPARE(TextColor(), m_link->GetHoverTextColor());
        QTest::mouseMove(m_window.get(), QPoint(5, 5));
        QCOMPARE(TextColor(), m_link->GetNormalTextColor());

        m_link->MarkVisited(true);
        QTest::mouseMove(m_label, m_label->rect().center());
        // The hover colour wins even over the visited colour; leaving the label shows the visited
        // colour again.
        QCOMPARE(TextColor(), m_link->GetHoverTextColor());
        QTest::mouseMove(m_window.get(), QPoint(5, 5));
        QCOMPARE(TextColor(), m_link->GetVisitedTextColor());
    }

    void aSuccessfulOpenMarksTheLinkVisited() {
        FakeDesktop desktop;
        desktop.SetOpenerExitCode(0);
        m_link->Attach(*m_label);
        m_link->SetTargetUrl(WEB_PAGE);
        ShowWindow();
        Click();
        QVERIFY(m_link->IsVisited());
        // The opener received the target as its one argument, and a successful open shows no
        // message.
        QCOMPARE(FakeDesktop::ReadArguments(desktop.OpenerLog()), QStringList{WEB_PAGE});
        QVERIFY(m_messages->Messages().empty());
        QTest::mouseMove(m_window.get(), QPoint(5, 5));
        QCOMPARE(TextColor(), m_link->GetVisitedTextColor());
    }

    void aFailedOpenWithoutABrowserShowsTheOpenersError_data() {
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing to open with")
            << 3 << "There is no application associated\nwith the given filename extension.";
        QTest::newRow("opening failed")
            << 4 << "There is no application associated\nwith the given filename extension.";
        QTest::newRow("no such file") << 2 << "The specified file was not found.";
        QTest::newRow("bad call") << 1 << "The filename association is\nincomplete or invalid.";
    }

    void aFailedOpenWithoutABrowserShowsTheOpenersError() {
        QFETCH(int, exitCode);
        QFETCH(QString, text);
        FakeDesktop desktop;
        desktop.SetOpenerExitCode(exitCode);
        m_link->Attach(*m_label);
        // Marking the link visited first shows that a failed open clears the visited state.
        m_link->MarkVisited(true);
        ShowWindow();
        Click();
        QVERIFY(!m_link->IsVisited());
        QCOMPARE(m_messages->Texts(),
                 std::vector<std::string>{"Unable to open hyperlink:\n\n" + text.toStdString()});
        QCOMPARE(m_messages->Messages()[0].icon, tarn::MessageIcon::Warning);
    }

    void withoutAnyOpenerTheLinkReportsNoAssociation() {
        FakeDesktop desktop;
        // PATH now holds only the fake bin, where no xdg-open was written, so nothing can be
        // started. This ScopedEnv is restored before the desktop's own.
        test::ScopedEnv emptyPath("PATH", (desktop.OpenerLog().parent_path() / "bin").string());
        m_link->Attach(*m_label);
        ShowWindow();
        Click();
        QVERIFY(!m_link->IsVisited());
        QCOMPARE(m_messages->Texts(), std::vector<std::string>{NO_ASSOCIATION_MESSAGE});
    }

    void theBrowserFallbackRunsItsCommandCutAtThePlaceholder_data() {
        QTest::addColumn<QString>("exec");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("placeholder with arguments after it")
            << "BROWSER --new-window %u --after" << QStringList{"--new-window", WEB_PAGE};
        QTest::newRow("quoted placeholder")
            << "BROWSER --flag \"%U\" tail" << QStringList{"--flag", WEB_PAGE};
        QTest::newRow("file placeholder") << "BROWSER %F" << QStringList{WEB_PAGE};
        // Without a field code the URL is appended.
        QTest::newRow("no placeholder")
            << "BROWSER --private" << QStringList{"--private", WEB_PAGE};
        QTest::newRow("literal percent first")
            << "BROWSER 100%% --url=%u" << QStringList{"100%", "--url=", WEB_PAGE};
    }

    void theBrowserFallbackRunsItsCommandCutAtThePlaceholder() {
        QFETCH(QString, exec);
        QFETCH(QStringList, arguments);
        FakeDesktop desktop;
        desktop.SetOpenerExitCode(4);
        desktop.SetBrowser(exec.toStdString());
        m_link->Attach(*m_label);
        m_link->SetTargetUrl(WEB_PAGE);
        ShowWindow();
        Click();
        // The opener exits with 4, so only the browser fallback can have marked the link visited.
        QVERIFY(m_link->IsVisited());
        QVERIFY(m_messages->Messages().empty());
        // The browser may not have written its log yet when Click returns, so the log is polled
        // until it matches or the wait times out.
        QTRY_COMPARE(FakeDesktop::ReadArguments(desktop.BrowserLog()), arguments);
    }

    void findsTheBrowserInItsVendorFolder() {
        FakeDesktop desktop;
        desktop.SetOpenerExitCode(4);
        desktop.SetBrowser("BROWSER %u", true, "test/browser.desktop");
        m_link->Attach(*m_label);
        m_link->SetTargetUrl(WEB_PAGE);
        ShowWindow();
        Click();
        QVERIFY(m_link->IsVisited());
        QTRY_COMPARE(FakeDesktop::ReadArguments(desktop.BrowserLog()), QStringList{WEB_PAGE});
    }

    void aBrowserThatCannotStartReportsLackOfResources() {
        FakeDesktop desktop;
        desktop.SetOpenerExitCode(3);
        desktop.SetBrowser("BROWSER %u", false);
        m_link->Attach(*m_label);
        ShowWindow();
        Click();
        // A browser that cannot be started reports lack of resources rather than the opener's
        // error.
        QVERIFY(!m_link->IsVisited());
        QCOMPARE(m_messages->Texts(),
                 std::vector<std::string>{
                     "Unable to open hyperlink:\n\nThe operating system is out\nof memory or "
                     "resources."});
    }

    void showsTheOpenErrorByCode_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("sharing violation") << 26 << "A sharing violation occurred. ";
        QTest::newRow("no association")
            << 31 << "There is no application associated\nwith the given filename extension.";
        QTest::newRow("out of memory")
            << 8 << "There was not enough memory to complete the operation.";
        QTest::newRow("unknown") << 4 << "Unknown Error (4) occurred.";
        // Codes without a text of their own, negative ones included, are shown by their number.
        QTest::newRow("unknown negative") << -7 << "Unknown Error (-7) occurred.";
    }

    void showsTheOpenErrorByCode() {
        QFETCH(int, code);
        QFETCH(QString, text);
        m_link->ShowOpenError(code);
        QCOMPARE(m_messages->Texts(),
                 std::vector<std::string>{"Unable to open hyperlink:\n\n" + text.toStdString()});
    }

    void readsTheDesktopEntrysValue_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "[Desktop Entry]\nExec=browser %u\n"
                               << "browser %u";
        // Blanks around the key and the value, and the carriage return, are dropped.
        QTest::newRow("blanks around") << "[Desktop Entry]\r\n  Exec = browser %u \r\n"
                                       << "browser %u";
        QTest::newRow("other groups and keys")
            << "[Desktop Entry]\nExec[de]=de\nTryExec=x\n[Desktop Action new]\nExec=action\n"
               "[Desktop Entry]\nExec=main\n"
            << "main";
        // "\s" becomes a space and "\\" a single backslash.
        QTest::newRow("escapes") << "[Desktop Entry]\nExec=a\\sb \\\\c\n"
                                 << "a b \\c";
        // A file with no [Desktop Entry] group yields no value.
        QTest::newRow("missing") << "[Desktop Action x]\nExec=action\n"
                                 << "<none>";
    }

    void readsTheDesktopEntrysValue() {
        QFETCH(QString, file);
        QFETCH(QString, expected);
        const std::optional<std::string> value =
            tarn::ReadDesktopEntryValue(file.toStdString(), "Exec");
        QCOMPARE(value ? QString::fromStdString(*value) : QStringLiteral("<none>"), expected);
    }

    void splitsTheCommandAsTheDesktopFormatQuotesIt() {
        QCOMPARE(
            tarn::BuildHandlerArguments("\"/opt/my browser/run\" \"a \\\"b\\\" \\\\c\"  d %u", "U"),
            (std::vector<std::string>{"/opt/my browser/run", "a \"b\" \\c", "d", "U"}));
    }

private:
    // The link shows its current colour through the label palette's WindowText role.
    QColor TextColor() const { return m_label->palette().color(QPalette::WindowText); }

    void ShowWindow() {
        m_window->show();
        // Mouse events reach the label only once the window is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void Click() {
        const QPoint centre = m_label->rect().center();
        QTest::mouseMove(m_label, centre);
        QTest::mouseClick(m_label, Qt::LeftButton, {}, centre);
    }

    std::unique_ptr<test::RecordingMessageBoxes> m_messages;
    std::unique_ptr<QWidget> m_window;
    // Owned by m_window, so it dangles once m_window is reset; no slot uses it after that.
    QLabel* m_label = nullptr;
    std::unique_ptr<tarn::NHyperLink> m_link;
};

QTEST_MAIN(HyperLinkTest)
#include "hyper_link_test.moc"
