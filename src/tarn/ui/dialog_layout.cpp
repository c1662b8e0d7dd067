/*
 * Builds a window's widgets from a dialog template. ApplyDialogTemplate sets the caption, frame
 * and font, then uses a DialogUnits built from that font to convert every rectangle to pixels. For
 * each control, MakeControl dispatches on its kind and gets the previously created widget, so an
 * up-down can attach to the edit just before it. Each widget is then tagged with its template id,
 * and hidden if its style asks. Once all controls exist, label access keys are linked to later
 * controls. FindControl finds a widget by the id tag.
 */
#include "tarn/ui/dialog_layout.h"

#include "tarn/ui/dialog_units.h"
#include "tarn/ui/up_down.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QVariant>
#include <vector>

namespace tarn {

namespace {

// Dynamic property holding the template id that FindControl compares. The up-down's arrow buttons
// are grandchildren of the window and never carry it.
constexpr char CONTROL_ID_PROPERTY[] = "dialogControlId";

bool Has(const DialogControl& control, std::uint32_t flag) {
    return (control.style & flag) != 0;
}

// Template text is UTF-8.
QString Text(const DialogControl& control) {
    return QString::fromUtf8(control.text);
}

// Right alignment wins when both right and centre bits are set; neither bit means left.
Qt::Alignment HorizontalAlignment(const DialogControl& control) {
    if (Has(control, control_style::ALIGN_RIGHT)) {
        return Qt::AlignRight;
    }
    return Has(control, control_style::ALIGN_CENTER) ? Qt::AlignHCenter : Qt::AlignLeft;
}

QWidget* MakeStaticText(QWidget& parent, const DialogControl& control) {
    auto* label = new QLabel(Text(control), &parent);
    // Plain text, so characters that look like markup are shown literally.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(
        HorizontalAlignment(control) |
        (Has(control, control_style::CENTER_VERTICAL) ? Qt::AlignVCenter : Qt::AlignTop));
    if (Has(control, control_style::STATIC_EDGE)) {
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setLineWidth(1);
    }
    return label;
}

QWidget* MakeEdit(QWidget& parent, const DialogControl& control) {
    if (Has(control, control_style::MULTILINE)) {
        // A multi-line edit with AUTO_HSCROLL keeps long lines unwrapped; without it, lines wrap
        // at the widget width. Scroll bars are off in both cases.
        auto* edit = new QPlainTextEdit(Text(control), &parent);
        edit->setReadOnly(Has(control, control_style::READ_ONLY));
        edit->setLineWrapMode(Has(control, control_style::AUTO_HSCROLL)
                                  ? QPlainTextEdit::NoWrap
                                  : QPlainTextEdit::WidgetWidth);
        edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        if (Has(control, control_style::NO_BORDER)) {
            edit->setFrameShape(QFrame::NoFrame);
        }
        return edit;
    }
    auto* edit = new QLineEdit(Text(control), &parent);
    edit->setReadOnly(Has(control, control_style::READ_ONLY));
    edit->setFrame(!Has(control, control_style::NO_BORDER));
    edit->setAlignment(HorizontalAlignment(control) | Qt::AlignVCenter);
    if (Has(control, control_style::DIGITS_ONLY)) {
        // The pattern also matches an empty string, so the field may be cleared while typing.
        edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    }
    return edit;
}

QWidget* MakeIcon(QWidget& parent, const DialogControl& control) {
    auto* label = new QLabel(&parent);
    // The control's text is handed to QIcon as the icon's file name and drawn at the style's large
    // icon size.
    const int size = label->style()->pixelMetric(QStyle::PM_LargeIconSize);
    label->setPixmap(QIcon(Text(control)).pixmap(size, size));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QWidget* MakeProgressBar(QWidget& parent) {
    auto* bar = new QProgressBar(&parent);
    // Starts empty on a 0 to 100 scale, with no percentage text.
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    return bar;
}

// Sits at the buddy's right edge at the buddy's height, and the buddy gives up that room.
void AlignUpDownToBuddy(NUpDown& upDown, QLineEdit& buddy) {
    // Example: buddy at x 10, width 100 (right edge 109), up-down 16 wide. The buddy shrinks to
    // width 84 (10 to 93), and the up-down goes to x 109 + 1 - 16 = 94, the same height as the
    // buddy.
    const QRect area = buddy.geometry();
    const int width = upDown.width();
    buddy.setGeometry(area.adjusted(0, 0, -width, 0));
    upDown.setGeometry(area.right() + 1 - width, area.top(), width, area.height());
}

QWidget* MakeUpDown(QWidget& parent, const DialogControl& control, const QRect& rect,
                    QWidget* previous) {
    auto* upDown = new NUpDown(&parent);
    // Placed here rather than in ApplyDialogTemplate, because aligning to the buddy can move it
    // afterwards.
    upDown->setGeometry(rect);
    // Only a single-line edit created directly before the up-down can become its buddy; anything
    // else leaves it unattached.
    auto* buddy = qobject_cast<QLineEdit*>(previous);
    if (buddy != nullptr && Has(control, control_style::AUTO_BUDDY)) {
        upDown->SetBuddy(buddy, Has(control, control_style::ARROW_KEYS));
        if (Has(control, control_style::ALIGN_RIGHT)) {
            AlignUpDownToBuddy(*upDown, *buddy);
        }
    }
    return upDown;
}

QWidget* MakeControl(QWidget& parent, const DialogControl& control, const QRect& rect,
                     QWidget* previous) {
    switch (control.kind) {
    case ControlKind::StaticText:
        return MakeStaticText(parent, control);
    case ControlKind::GroupBox:
        return new QGroupBox(Text(control), &parent);
    case ControlKind::PushButton: {
        auto* button = new QPushButton(Text(control), &parent);
        button->setDefault(Has(control, control_style::DEFAULT_BUTTON));
        return button;
    }
    case ControlKind::CheckBox:
        return new QCheckBox(Text(control), &parent);
    case ControlKind::Edit:
        return MakeEdit(parent, control);
    case ControlKind::UpDown:
        return MakeUpDown(parent, control, rect, previous);
    case ControlKind::ProgressBar:
        return MakeProgressBar(parent);
    case ControlKind::Icon:
        return MakeIcon(parent, control);
    }
    return nullptr;
}

bool HasMnemonic(const QString& text) {
    // Example: "A&&B" has no mnemonic, because a doubled ampersand is skipped as a pair; "Save &&
    // &Exit" has one at "&E". A single "&" as the last character does not count, since the loop
    // stops before it.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == u'&') {
            if (text[i + 1] != u'&') {
                return true;
            }
            ++i;
        }
    }
    return false;
}

// The access key of a label moves the focus to the next control of the template that
// can take it.
void SetLabelBuddies(const std::vector<QWidget*>& controls) {
    for (auto it = controls.begin(); it != controls.end(); ++it) {
        auto* label = qobject_cast<QLabel*>(*it);
        if (label == nullptr || !HasMnemonic(label->text())) {
            continue;
        }
        for (auto next = it + 1; next != controls.end(); ++next) {
            // The buddy is chosen by focus policy alone, so a disabled or hidden control can still
            // receive it.
            if (((*next)->focusPolicy() & Qt::TabFocus) != 0) {
                label->setBuddy(*next);
                break;
            }
        }
    }
}

Qt::WindowFlags WindowFlags(const QWidget& window, std::uint32_t style) {
    // CustomizeWindowHint limits the frame to the buttons hinted here. Without SYSTEM_MENU there
    // is no close button, and a maximise button is never added.
    Qt::WindowFlags flags = window.windowType() | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if ((style & dialog_style::SYSTEM_MENU) != 0) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    if ((style & dialog_style::MINIMIZE_BOX) != 0) {
        flags |= Qt::WindowMinimizeButtonHint;
    }
    return flags;
}

} // namespace

void ApplyDialogTemplate(QWidget& window, const DialogTemplate& dialogTemplate) {
    window.setWindowTitle(QString::fromUtf8(dialogTemplate.caption));
    window.setWindowFlags(WindowFlags(window, dialogTemplate.style));
    const QFont font = MakeDialogFont(dialogTemplate.font);
    window.setFont(font);
    const DialogUnits units(font);
    // A fixed size, because every control sits at an absolute position computed from the template.
    window.setFixedSize(units.ToPixels(dialogTemplate.width, dialogTemplate.height));

    std::vector<QWidget*> controls;
    for (const DialogControl& control : dialogTemplate.controls) {
        const QRect rect = units.ToPixels(control.rect);
        QWidget* widget =
            MakeControl(window, control, rect, controls.empty() ? nullptr : controls.back());
        // The up-down's geometry was already set, and possibly aligned, by MakeUpDown; setting
        // rect again would undo that alignment.
        if (control.kind != ControlKind::UpDown) {
            widget->setGeometry(rect);
        }
        widget->setProperty(CONTROL_ID_PROPERTY, control.id);
        if (Has(control, control_style::HIDDEN)) {
            widget->hide();
        }
        controls.push_back(widget);
    }
    // Runs after every control exists, because a label's buddy comes later in the list.
    SetLabelBuddies(controls);
}

QWidget* FindControl(const QWidget& window, int id) {
    // IDC_STATIC is never matched, even though controls created with it carry the property.
    if (id == IDC_STATIC) {
        return nullptr;
    }
    // Only direct children are searched, in creation order, so the first control with a duplicated
    // id wins.
    for (QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QVariant value = child->property(CONTROL_ID_PROPERTY);
        if (value.isValid() && value.toInt() == id) {
            return child;
        }
    }
    return nullptr;
}

} // namespace tarn
