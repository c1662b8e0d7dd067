/*
 * Builds a QDialog from a fixed DialogTemplate with ApplyDialogTemplate and checks the result. It
 * covers the dialog font, the conversion from dialog units to pixels, the window size and flags,
 * and the widget class and geometry of each control kind. It also checks tab order, styles, label
 * buddies, and the up-down control that sits on and steps its edit. init gives each test slot a
 * fresh dialog. DialogUnits made from the template's font convert every rectangle the tests
 * compare against. FindControl looks controls up by their template id.
 */
#include "tarn/ui/dialog_layout.h"
#include "tarn/ui/dialog_units.h"
#include "tarn/ui/up_down.h"

#include <QCheckBox>
#include <QDialog>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QValidator>
#include <QtTest>
#include <array>

namespace {

using enum tarn::ControlKind;
using tarn::DialogControl;
namespace cs = tarn::control_style;

// Ids of the template's controls, used below to find them with FindControl and to read them back
// from the focus chain.
constexpr int IDC_STATUS = 101;
constexpr int IDC_COUNT = 102;
constexpr int IDC_COUNT_SPIN = 103;
constexpr int IDC_CHECK = 104;
constexpr int IDC_CONDITIONS = 105;
constexpr int IDC_PROGRESS = 106;
constexpr int IDC_ABORT = 107;
constexpr int IDC_RIGHT_LABEL = 108;
constexpr int IDC_FRAME = 109;
constexpr int IDC_ICON = 110;
constexpr int IDC_GROUP = 111;

// Named so that the up-down test can recompute both rectangles. The up-down keeps only the width
// of its own rectangle, because it is placed inside the edit's right edge.
constexpr tarn::DialogRect COUNT_RECT = {40, 70, 25, 12};
constexpr tarn::DialogRect COUNT_SPIN_RECT = {66, 72, 10, 6};

// Every kind of control the program's two dialogs use.
// clang-format off
constexpr std::array CONTROLS = {
    DialogControl{IDC_ICON, Icon, cs::NONE, {9, 9, 20, 20}, ":/none.png"},
    DialogControl{IDC_RIGHT_LABEL, StaticText, cs::ALIGN_RIGHT, {10, 30, 40, 8}, "Right:"},
    DialogControl{IDC_STATUS, StaticText, cs::CENTER_VERTICAL, {3, 105, 100, 9}, "status"},
    DialogControl{IDC_FRAME, StaticText, cs::STATIC_EDGE, {0, 40, 100, 15}, ""},
    DialogControl{IDC_GROUP, GroupBox, cs::NONE, {5, 60, 100, 40}, "Group"},
    DialogControl{IDC_STATIC, StaticText, cs::NONE, {10, 70, 30, 8}, "&Count"},
    DialogControl{IDC_COUNT, Edit, cs::DIGITS_ONLY | cs::ALIGN_RIGHT | cs::AUTO_HSCROLL,
                  COUNT_RECT, ""},
    DialogControl{IDC_COUNT_SPIN, UpDown, cs::AUTO_BUDDY | cs::ALIGN_RIGHT | cs::ARROW_KEYS,
                  COUNT_SPIN_RECT, ""},
    DialogControl{IDC_CHECK, CheckBox, cs::NONE, {10, 85, 60, 10}, "&Check"},
    DialogControl{IDC_CONDITIONS, Edit,
                  cs::MULTILINE | cs::READ_ONLY | cs::AUTO_HSCROLL | cs::AUTO_VSCROLL |
                      cs::NO_BORDER,
                  {110, 10, 80, 50}, ""},
    DialogControl{IDC_PROGRESS, ProgressBar, cs::NONE, {110, 62, 80, 10}, ""},
    DialogControl{IDOK, PushButton, cs::DEFAULT_BUTTON, {110, 80, 50, 14}, "OK"},
    DialogControl{IDC_ABORT, PushButton, cs::HIDDEN, {110, 80, 50, 14}, "Abort"},
    DialogControl{IDCANCEL, PushButton, cs::NONE, {110, 96, 50, 14}, "Cancel"},
};
// clang-format on

constexpr tarn::DialogTemplate TEMPLATE = {
    .id = 200,
    .caption = "Layout",
    .width = 200,
    .height = 120,
    .font = {"IPAPGothic", 9},
    .style = tarn::dialog_style::SYSTEM_MENU | tarn::dialog_style::MINIMIZE_BOX,
    .controls = CONTROLS,
};

// Units from the template's own font, so expected pixel rectangles match the font the dialog was
// built with.
tarn::DialogUnits Units() {
    return tarn::DialogUnits(tarn::MakeDialogFont(TEMPLATE.font));
}

} // namespace

class DialogLayoutTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before every slot, so no slot sees changes made by another, such as a shown window or
    // stepped edit text.
    void init() {
        m_dialog = std::make_unique<QDialog>();
        tarn::ApplyDialogTemplate(*m_dialog, TEMPLATE);
    }

    void usesTheJapaneseDialogFont() {
        const QFontInfo info(m_dialog->font());
        QCOMPARE(info.family(), QStringLiteral("IPAPGothic"));
        QCOMPARE(info.pointSize(), 9);
    }

    void unitsScaleWithTheLettersAverageWidthAndTheFontHeight() {
        const QFont font = tarn::MakeDialogFont(TEMPLATE.font);
        const tarn::DialogUnits units(font);
        const double letters = QFontMetricsF(font).horizontalAdvance(
            QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
        // 4 units are one average letter, so 52 letters take 208 units; 8 units are one line.
        QCOMPARE(units.ToPixelsX(208), qRound(letters));
        // Vertically 8 units are one font height, and 80 units are exactly ten heights, so no
        // rounding drift builds up.
        QCOMPARE(units.ToPixelsY(8), QFontMetrics(font).height());
        QCOMPARE(units.ToPixelsY(80), 10 * QFontMetrics(font).height());
    }

    // Rounding must keep neighbours adjacent. For each x from 0 to 39, the second rectangle begins
    // exactly where the first ends (at x+7 across and x+3 down), so its first pixel must be one
    // past the first rectangle's last.
    void controlsThatTouchInDialogUnitsTouchInPixels() {
        const tarn::DialogUnits units = Units();
        for (int x = 0; x < 40; ++x) {
            const QRect left = units.ToPixels(tarn::DialogRect{x, x, 7, 3});
            const QRect right = units.ToPixels(tarn::DialogRect{x + 7, x + 3, 5, 5});
            QCOMPARE(left.right() + 1, right.left());
            QCOMPARE(left.bottom() + 1, right.top());
        }
    }

    void givesTheWindowItsCaptionSizeAndFrame() {
        QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Layout"));
        // The 200 by 120 units become the pixel size, and equal minimum and maximum sizes mean the
        // window cannot be resized.
        QCOMPARE(m_dialog->size(), Units().ToPixels(200, 120));
        QCOMPARE(m_dialog->minimumSize(), m_dialog->maximumSize());
        const Qt::WindowFlags flags = m_dialog->windowFlags();
        // MINIMIZE_BOX gives the minimise button and SYSTEM_MENU the close button.
        QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));

        QDialog withoutSystemMenu;
        tarn::DialogTemplate plain = TEMPLATE;
        plain.style = tarn::dialog_style::NONE;
        tarn::ApplyDialogTemplate(withoutSystemMenu, plain);
        // Without SYSTEM_MENU the close button goes, but the title bar stays.
        QVERIFY(!withoutSystemMenu.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(withoutSystemMenu.windowFlags().testFlag(Qt::WindowTitleHint));
    }

    void createsEachKindAtItsRectangle_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("className");
        QTest::newRow("icon") << IDC_ICON << "QLabel";
        QTest::newRow("static text") << IDC_STATUS << "QLabel";
        QTest::newRow("frame") << IDC_FRAME << "QLabel";
        QTest::newRow("group box") << IDC_GROUP << "QGroupBox";
        QTest::newRow("check box") << IDC_CHECK << "QCheckBox";
        QTest::newRow("multi-line edit") << IDC_CONDITIONS << "QPlainTextEdit";
        QTest::newRow("progress bar") << IDC_PROGRESS << "QProgressBar";
        QTest::newRow("default button") << IDOK << "QPushButton";
        QTest::newRow("hidden button") << IDC_ABORT << "QPushButton";
    }

    void createsEachKindAtItsRectangle() {
        QFETCH(int, id);
        QFETCH(QString, className);
        QWidget* control = tarn::FindControl(*m_dialog, id);
        QVERIFY(control != nullptr);
        QCOMPARE(QString::fromLatin1(control->metaObject()->className()), className);
        // The expected geometry comes from the template entry with the same id, converted with the
        // template font.
        const auto it = std::find_if(CONTROLS.begin(), CONTROLS.end(),
                                     [id](const tarn::DialogControl& c) { return c.id == id; });
        QCOMPARE(control->geometry(), Units().ToPixels(it->rect));
    }

    // IDC_STATIC controls cannot be found, an id missing from the template gives null, and the
    // typed FindControl gives null when the widget is of another class (IDOK is a QPushButton, not
    // a QCheckBox).
    void findsNothingForUnknownOrStaticIds() {
        QCOMPARE(tarn::FindControl(*m_dialog, 999), nullptr);
        QCOMPARE(tarn::FindControl(*m_dialog, IDC_STATIC), nullptr);
        QCOMPARE(tarn::FindControl<QCheckBox>(*m_dialog, IDOK), nullptr);
    }

    void takesTheTemplateOrderAsTabOrder() {
        QList<int> ids;
        QWidget* widget = m_dialog.get();
        // Goes once round the focus chain from the dialog back to itself, keeping only direct
        // children that take Tab focus; the dialogControlId property holds each widget's template
        // id.
        while ((widget = widget->nextInFocusChain()) != m_dialog.get()) {
            if ((widget->focusPolicy() & Qt::TabFocus) != 0 && widget->parent() == m_dialog.get()) {
                ids.append(widget->property("dialogControlId").toInt());
            }
        }
        // Only the edits, the check box and the buttons take Tab focus, in template order; the
        // hidden Abort button keeps its place between OK and Cancel.
        QCOMPARE(ids,
                 (QList<int>{IDC_COUNT, IDC_CHECK, IDC_CONDITIONS, IDOK, IDC_ABORT, IDCANCEL}));
    }

    void appliesTheStyles() {
        QVERIFY(tarn::FindControl<QPushButton>(*m_dialog, IDOK)->isDefault());
        QVERIFY(!tarn::FindControl<QPushButton>(*m_dialog, IDCANCEL)->isDefault());
        QVERIFY(tarn::FindControl(*m_dialog, IDC_ABORT)->isHidden());
        QVERIFY(!tarn::FindControl(*m_dialog, IDCANCEL)->isHidden());

        auto* conditions = tarn::FindControl<QPlainTextEdit>(*m_dialog, IDC_CONDITIONS);
        QVERIFY(conditions->isReadOnly());
        QCOMPARE(conditions->lineWrapMode(), QPlainTextEdit::NoWrap);
        QCOMPARE(conditions->frameShape(), QFrame::NoFrame);

        auto* count = tarn::FindControl<QLineEdit>(*m_dialog, IDC_COUNT);
        QVERIFY(count->alignment().testFlag(Qt::AlignRight));
        // An Edit without NO_BORDER keeps its frame.
        QVERIFY(count->hasFrame());
        QString typed = QStringLiteral("1a");
        int pos = 0;
        // Under DIGITS_ONLY a letter makes the text invalid outright, not merely incomplete.
        QCOMPARE(count->validator()->validate(typed, pos), QValidator::Invalid);

        auto* right = tarn::FindControl<QLabel>(*m_dialog, IDC_RIGHT_LABEL);
        QVERIFY(right->alignment().testFlag(Qt::AlignRight));
        auto* status = tarn::FindControl<QLabel>(*m_dialog, IDC_STATUS);
        QVERIFY(status->alignment().testFlag(Qt::AlignVCenter));
        // CENTER_VERTICAL centres the text vertically and leaves the horizontal alignment at left.
        QVERIFY(status->alignment().testFlag(Qt::AlignLeft));
        // STATIC_EDGE turns an empty static into a sunken frame.
        QCOMPARE(tarn::FindControl<QLabel>(*m_dialog, IDC_FRAME)->frameShadow(), QFrame::Sunken);
    }

    void aLabelsAccessKeyLeadsToTheNextControl() {
        const auto labels = m_dialog->findChildren<QLabel*>();
        // The label is found by its text, because its id is IDC_STATIC and FindControl never
        // returns such controls.
        const auto count = std::find_if(labels.begin(), labels.end(), [](QLabel* label) {
            return label->text() == QStringLiteral("&Count");
        });
        QVERIFY(count != labels.end());
        // The "&Count" access key leads to the control that follows the label in the template, the
        // Count edit.
        QCOMPARE((*count)->buddy(), tarn::FindControl(*m_dialog, IDC_COUNT));
    }

    void upDownSitsInsideItsBuddysRightEdge() {
        const tarn::DialogUnits units = Units();
        const QRect buddyArea = units.ToPixels(COUNT_RECT);
        auto* spin = tarn::FindControl<tarn::NUpDown>(*m_dialog, IDC_COUNT_SPIN);
        auto* buddy = tarn::FindControl<QLineEdit>(*m_dialog, IDC_COUNT);
        QCOMPARE(spin->GetBuddy(), buddy);
        const int spinWidth = units.ToPixels(COUNT_SPIN_RECT).width();
        // The up-down takes its width from its own rectangle and its top and height from the
        // buddy, with its right edge on the buddy's. For example, a buddy area at x 80 to 129 with
        // a 20-pixel up-down puts the up-down at 110 to 129 and shrinks the buddy to 80 to 109.
        QCOMPARE(spin->geometry(), QRect(buddyArea.right() + 1 - spinWidth, buddyArea.top(),
                                         spinWidth, buddyArea.height()));
        QCOMPARE(buddy->geometry(), buddyArea.adjusted(0, 0, -spinWidth, 0));
    }

    void upDownStepsItsBuddyWithinTheRange_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("expected");
        // Every row steps from the typed text within the range 1 to 16 set in the test, with the
        // position at 7.
        QTest::newRow("up") << "4" << int(Qt::Key_Up) << "5";
        QTest::newRow("down") << "4" << int(Qt::Key_Down) << "3";
        QTest::newRow("stops at the top") << "16" << int(Qt::Key_Up) << "16";
        QTest::newRow("stops at the bottom") << "1" << int(Qt::Key_Down) << "1";
        QTest::newRow("typed below the range") << "0" << int(Qt::Key_Up) << "1";
        QTest::newRow("typed above the range") << "17" << int(Qt::Key_Down) << "16";
        // Twenty digits overflow any int, yet they still end at the top of the range rather than
        // falling back to the position.
        QTest::newRow("far above the range") << "99999999999999999999" << int(Qt::Key_Up) << "16";
        // Empty text steps from the position 7 set in the test, giving 8.
        QTest::newRow("empty starts from the position") << "" << int(Qt::Key_Up) << "8";
    }

    void upDownStepsItsBuddyWithinTheRange() {
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(QString, expected);
        auto* spin = tarn::FindControl<tarn::NUpDown>(*m_dialog, IDC_COUNT_SPIN);
        auto* buddy = tarn::FindControl<QLineEdit>(*m_dialog, IDC_COUNT);
        spin->SetRange(1, 16);
        spin->SetPos(7);
        buddy->setText(typed);
        QTest::keyClick(buddy, static_cast<Qt::Key>(key));
        QCOMPARE(buddy->text(), expected);

        // The arrow buttons step the same way.
        spin->SetPos(7);
        buddy->setText(typed);
        const auto buttons = spin->findChildren<QToolButton*>();
        QCOMPARE(buttons.size(), 2);
        // The dialog must be shown for the mouse clicks to reach the up-down's buttons.
        m_dialog->show();
        // The first tool button steps up and the second steps down.
        QTest::mouseClick(buttons[key == Qt::Key_Up ? 0 : 1], Qt::LeftButton);
        QCOMPARE(buddy->text(), expected);
    }

private:
    // Replaced by init before every slot.
    std::unique_ptr<QDialog> m_dialog;
};

QTEST_MAIN(DialogLayoutTest)
#include "dialog_layout_test.moc"
