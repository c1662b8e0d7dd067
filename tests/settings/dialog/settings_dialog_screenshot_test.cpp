/*
 * Shows the settings dialog once with the defaults and once with every option on, and fails when
 * its font is not IPAPGothic or when any check box, push button or label is smaller than its text
 * needs. The data function gives each row its settings and the PNG name. The test applies the
 * settings before showing the window and waits for it to be exposed, so the widths it measures are
 * those of the laid-out dialog.
 */
#include "res/settings_dialog_template.h"
#include "settings/dialog/favicon_setting.h"

#include <QCheckBox>
#include <QDir>
#include <QFontInfo>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QtTest>

namespace {

// Every flag is on, Connect and Timeout are at the highest values the settings accept, and both
// folders are long Japanese paths, so the dialog's text is as wide as it gets.
FaviconSettings EverythingOn() {
    FaviconSettings settings;
    settings.AnalyzeHtml = 1;
    settings.DefaultFolder = 1;
    settings.SaveFaviconURL = 1;
    settings.UseUserFolder = 1;
    settings.UserFolder = "/home/user/ブックマーク/仕事用のお気に入り/";
    settings.Connect = 16;
    settings.Timeout = 600;
    settings.CreateLog = 1;
    settings.AnalyzeFound = 1;
    settings.UseOutputFolder = 1;
    settings.OutputFolder = "/home/user/アイコン/";
    return settings;
}

} // namespace

Q_DECLARE_METATYPE(FaviconSettings)

// Renders the dialog with its Japanese font into the build folder, for a person to look at, and
// checks what a person would otherwise have to notice: the font and labels cut short.
class SettingsDialogScreenshotTest : public QObject {
    Q_OBJECT

private slots:
    void rendersEveryLabelWhole_data() {
        QTest::addColumn<FaviconSettings>("settings");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("defaults") << FaviconSettings::Defaults() << "settings_dialog_defaults.png";
        QTest::newRow("every option on") << EverythingOn() << "settings_dialog_all_on.png";
    }

    void rendersEveryLabelWhole() {
        QFETCH(FaviconSettings, settings);
        QFETCH(QString, fileName);
        CFaviconSetting dialog;
        dialog.SetSettings(settings);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(QFontInfo(dialog.font()).family(), QStringLiteral("IPAPGothic"));

        for (QCheckBox* box : dialog.findChildren<QCheckBox*>()) {
            QVERIFY2(box->sizeHint().width() <= box->width(), qPrintable(box->text()));
        }
        for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
            // A button's text needs the style's margin on each side: text 60 px wide with a margin
            // of 6 needs a button at least 72 px wide.
            const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin);
            const int text = button->fontMetrics().horizontalAdvance(button->text());
            QVERIFY2(text + 2 * margin <= button->width(), qPrintable(button->text()));
        }
        for (QLabel* label : dialog.findChildren<QLabel*>()) {
            // TextShowMnemonic keeps an '&' mnemonic marker from being measured as a visible
            // character.
            const QSize text =
                label->fontMetrics().size(Qt::TextShowMnemonic | Qt::TextSingleLine, label->text());
            QVERIFY2(text.width() <= label->width() && text.height() <= label->height(),
                     qPrintable(label->text()));
        }

        const QString path = QDir::current().absoluteFilePath(fileName);
        QVERIFY(dialog.grab().save(path));
        qInfo("screenshot: %s", qPrintable(path));
    }
};

QTEST_MAIN(SettingsDialogScreenshotTest)
#include "settings_dialog_screenshot_test.moc"
