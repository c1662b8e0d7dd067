#include "app/gui_message_sink.h"
#include "app/qelvari_dlg.h"
#include "favorites_site.h"
#include "res/main_dialog_template.h"
#include "support/recording_message_boxes.h"

#include <QDir>
#include <QFontInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QtTest>
#include <memory>

namespace {

enum class Moment { Idle, DuringARun, AfterARun };

} // namespace

Q_DECLARE_METATYPE(Moment)

// Renders the main window with its Japanese font into the build folder, for a person to look at,
// and checks what a person would otherwise have to notice: the font, and texts cut short.
class MainWindowScreenshotTest : public QObject {
    Q_OBJECT

private slots:
    void rendersEveryTextWhole_data() {
        QTest::addColumn<Moment>("moment");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("idle") << Moment::Idle << "main_window_idle.png";
        QTest::newRow("during a run") << Moment::DuringARun << "main_window_running.png";
        QTest::newRow("after a run") << Moment::AfterARun << "main_window_done.png";
    }

    void init() {
        m_messages = std::make_unique<test::RecordingMessageBoxes>();
        m_sink = std::make_unique<GuiMessageSink>();
        m_site = std::make_unique<test::FavoritesSite>();
        m_dialog = std::make_unique<CQelvariDlg>(m_site->Services(), m_site->SettingsFile());
    }

    void cleanup() {
        // A run still held would keep the window's job from ending.
        m_site->iconGate.Open();
        m_dialog.reset();
        m_site.reset();
        m_sink.reset();
        m_messages.reset();
    }

    void rendersEveryTextWhole() {
        QFETCH(Moment, moment);
        QFETCH(QString, fileName);
        test::FavoritesSite& site = *m_site;
        CQelvariDlg& dialog = *m_dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(QFontInfo(dialog.font()).family(), QStringLiteral("IPAPGothic"));

        if (moment != Moment::Idle) {
            // Held at the second icon, so that the window shows a count and a URL.
            site.iconGate.HoldAfter(moment == Moment::DuringARun ? 1 : 3);
            dialog.GetDlgItem<QPushButton>(IDC_EXECUTE)->click();
        }
        if (moment == Moment::DuringARun) {
            QTRY_COMPARE(site.iconGate.Waiting(), 1);
            QTRY_VERIFY(dialog.GetDlgItem<QLabel>(IDC_STATUS)->text().startsWith(u"取得中"));
        }
        if (moment == Moment::AfterARun) {
            QTRY_VERIFY_WITH_TIMEOUT(dialog.GetCurrentJob() == nullptr, 20000);
        }

        for (const QLabel* label : dialog.findChildren<QLabel*>()) {
            const QFontMetrics metrics = label->fontMetrics();
            // A link is as wide as its text advances, which the ink's rounding may pass by a
            // fraction of a pixel.
            const bool link = label == dialog.GetDlgItem(IDC_WEB_LINK) ||
                              label == dialog.GetDlgItem(IDC_MAIL_LINK);
            const QSize text =
                link ? QSize(metrics.horizontalAdvance(label->text()), metrics.height())
                     : metrics.size(Qt::TextShowMnemonic | Qt::TextSingleLine, label->text());
            QVERIFY2(text.width() <= label->width() && text.height() <= label->height(),
                     qPrintable(label->text()));
            QVERIFY2(dialog.rect().contains(label->geometry()), qPrintable(label->text()));
        }
        for (const QPushButton* button : dialog.findChildren<QPushButton*>()) {
            const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin);
            const int text = button->fontMetrics().horizontalAdvance(button->text());
            QVERIFY2(text + 2 * margin <= button->width(), qPrintable(button->text()));
        }
        const auto* conditions = dialog.GetDlgItem<QPlainTextEdit>(IDC_CONDITIONS);
        for (const QString& line : conditions->toPlainText().split(u'\n')) {
            QVERIFY2(conditions->fontMetrics().horizontalAdvance(line) <=
                         conditions->viewport()->width(),
                     qPrintable(line));
        }

        const QString path = QDir::current().absoluteFilePath(fileName);
        QVERIFY(dialog.grab().save(path));
        qInfo("screenshot: %s", qPrintable(path));
    }

private:
    std::unique_ptr<test::RecordingMessageBoxes> m_messages;
    std::unique_ptr<GuiMessageSink> m_sink;
    std::unique_ptr<test::FavoritesSite> m_site;
    std::unique_ptr<CQelvariDlg> m_dialog;
};

QTEST_MAIN(MainWindowScreenshotTest)
#include "main_window_screenshot_test.moc"
