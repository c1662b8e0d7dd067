/*
 * Makes a QLabel behave as a hyperlink through an event filter installed by Attach. The colour,
 * visited, underline, fit and cursor settings are stored, and each setter reapplies them through
 * the Apply helpers, which do nothing until a label is attached. Pointer moves and leave events
 * drive the hover colour. A left-button release inside the label calls OpenTarget. OpenTarget
 * tries the desktop opener first, then the default web handler's command. A failed open beeps and
 * shows a warning naming the error.
 */
#include "tarn/ui/hyper_link.h"

#include "tarn/profile/desktop_entry.h"
#include "tarn/ui/message_box.h"
#include "tarn/ui/url_opener.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <string_view>
#include <utility>

namespace tarn {

namespace {

// Link colours used until SetTextColors replaces them.
const QColor NORMAL_COLOR(0, 0, 238);
const QColor VISITED_COLOR(85, 26, 139);

// Read at the time it is called, so later palette changes are not followed.
QColor SystemHighlightColor() {
    return QGuiApplication::palette().color(QPalette::Highlight);
}

// An unlisted code gives an empty text, which ShowOpenError replaces with a generic message
// carrying the number.
std::string_view OpenErrorText(int code) {
    switch (code) {
    case 0:
        return "The operating system is out\nof memory or resources.";
    case 2:
        return "The specified file was not found.";
    case 3:
        return "The specified path was not found.";
    case 5:
        return "The operating system denied\naccess to the specified file.";
    case 8:
        return "There was not enough memory to complete the operation.";
    case 11:
        return "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image).";
    case 26:
        return "A sharing violation occurred. ";
    case 27:
        return "The filename association is\nincomplete or invalid.";
    case 28:
        return "The DDE transaction could not\nbe completed because the request timed out.";
    case 29:
        return "The DDE transaction failed.";
    case 30:
        return "The DDE transaction could not\nbe completed because other DDE "
               "transactions\nwere being processed.";
    case 31:
        return "There is no application associated\nwith the given filename extension.";
    case 32:
        return "The specified dynamic-link library was not found.";
    default:
        return {};
    }
}

} // namespace

NHyperLink::NHyperLink(QObject* parent)
    : QObject(parent), m_crNormal(NORMAL_COLOR), m_crVisited(VISITED_COLOR),
      m_crHover(SystemHighlightColor()) {}

void NHyperLink::Attach(QLabel& label) {
    // Re-attaching stops watching the old label but leaves its font, colour and cursor as they
    // were set.
    if (m_pLabel) {
        m_pLabel->removeEventFilter(this);
    }
    m_pLabel = &label;
    // The target is taken from the text first and the text from the target second; when both are
    // empty, both stay empty.
    if (m_strTargetUrl.empty()) {
        m_strTargetUrl = label.text().toStdString();
    }
    if (label.text().isEmpty()) {
        label.setText(QString::fromStdString(m_strTargetUrl));
    }
    // The font is applied before FitToText so the measurement uses the label's final font.
    ApplyFont();
    FitToText();
    LoadHandCursor();
    ApplyCursor();
    label.setToolTip(QString::fromStdString(m_strTargetUrl));
    ApplyTextColor();
    // Moves without a button pressed are what tell the link that the pointer is over it.
    label.setMouseTracking(true);
    label.installEventFilter(this);
}

void NHyperLink::SetTargetUrl(std::string url) {
    m_strTargetUrl = std::move(url);
    if (m_pLabel) {
        // The label's text is not replaced by the new target, so the refit measures the existing
        // text.
        FitToText();
        m_pLabel->setToolTip(QString::fromStdString(m_strTargetUrl));
    }
}

void NHyperLink::SetTextColors(QColor normal, QColor visited, QColor hover) {
    m_crNormal = normal;
    m_crVisited = visited;
    m_crHover = hover.isValid() ? hover : SystemHighlightColor();
    ApplyTextColor();
}

void NHyperLink::MarkVisited(bool visited) {
    m_bVisited = visited;
    ApplyTextColor();
}

void NHyperLink::SetHoverCursor(std::optional<QCursor> cursor) {
    m_hHoverCursor = std::move(cursor);
    // An empty cursor is at once replaced by the hand pointer.
    if (!m_hHoverCursor) {
        LoadHandCursor();
    }
    ApplyCursor();
}

void NHyperLink::SetUnderlined(bool underlined) {
    m_bUnderline = underlined;
    ApplyFont();
}

void NHyperLink::SetFitToText(bool fit) {
    m_bFitToText = fit;
    FitToText();
}

int NHyperLink::OpenTarget(const std::string& url) {
    const int result = OpenWithDesktop(url);
    // Success codes pass through unchanged; only failures try the web handler.
    if (result > OPEN_ERROR_LIMIT) {
        return result;
    }
    std::string command;
    // When no handler command is found, the desktop's own error code is reported.
    if (ReadDefaultHandlerCommand(command) != 0) {
        return result;
    }
    // A failed launch is reported as the out-of-resources error.
    return StartDetached(BuildHandlerArguments(command, url)) ? OPEN_SUCCEEDED
                                                              : OPEN_ERROR_OUT_OF_RESOURCES;
}

void NHyperLink::ShowOpenError(int code) {
    std::string text(OpenErrorText(code));
    if (text.empty()) {
        text = "Unknown Error (" + std::to_string(code) + ") occurred.";
    }
    // The message box is owned by the label's top-level window, or by nothing before Attach.
    ShowMessageBox(m_pLabel ? m_pLabel->window() : nullptr, "Unable to open hyperlink:\n\n" + text,
                   MessageIcon::Warning);
}

int NHyperLink::ReadDefaultHandlerCommand(std::string& command) {
    return ReadDefaultWebHandler(command) ? 0 : OPEN_ERROR_NO_ASSOCIATION;
}

void NHyperLink::FitToText() {
    if (!m_pLabel || !m_bFitToText) {
        return;
    }
    QRect rect = m_pLabel->geometry();
    const QFontMetrics metrics(m_pLabel->font());
    const int textWidth = metrics.horizontalAdvance(m_pLabel->text());
    const int textHeight = metrics.height();
    const Qt::Alignment alignment = m_pLabel->alignment();
    // Example: height 20 with text 14 gives spare 3, leaving a height of 14 centred in the old
    // rectangle. Text taller than the rectangle makes spare negative and grows it both ways; the
    // horizontal centring below works the same way.
    if (alignment & Qt::AlignVCenter) {
        const int spare = (rect.height() - textHeight) / 2;
        rect.adjust(0, spare, 0, -spare);
    } else {
        rect.setHeight(textHeight);
    }
    if (alignment & Qt::AlignHCenter) {
        const int spare = (rect.width() - textWidth) / 2;
        rect.adjust(spare, 0, -spare, 0);
    } else if (alignment & Qt::AlignRight) {
        // Right alignment keeps the right edge and moves the left edge in.
        rect.setLeft(rect.left() + rect.width() - textWidth);
    } else {
        rect.setWidth(textWidth);
    }
    m_pLabel->setGeometry(rect);
}

void NHyperLink::LoadHandCursor() {
    // A cursor already set is kept.
    if (!m_hHoverCursor) {
        m_hHoverCursor = QCursor(Qt::PointingHandCursor);
    }
}

bool NHyperLink::eventFilter(QObject* watched, QEvent* event) {
    // A label in its destructor, which still sends it a leave event, is no longer a label and
    // must not be touched.
    auto* label = qobject_cast<QLabel*>(watched);
    if (label != nullptr && label == m_pLabel) {
        switch (event->type()) {
        case QEvent::MouseMove:
            OnMouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
            break;
        case QEvent::Leave:
            SetOver(false);
            break;
        case QEvent::MouseButtonRelease: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton &&
                m_pLabel->rect().contains(mouse->position().toPoint())) {
                OnClicked();
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void NHyperLink::OnClicked() {
    const int result = OpenTarget(m_strTargetUrl);
    // Any code above the limit counts as a visit.
    m_bVisited = result > OPEN_ERROR_LIMIT;
    if (m_bVisited) {
        MarkVisited(true);
        return;
    }
    // The beep sounds before the modal warning appears.
    MessageBeep();
    ShowOpenError(result);
}

void NHyperLink::OnMouseMove(const QPoint& pos) {
    // While a button is held the label keeps getting moves from outside it.
    SetOver(m_pLabel->rect().contains(pos));
}

void NHyperLink::SetOver(bool over) {
    // Repaints only on a change, since moves arrive continuously while tracking.
    if (m_bOver != over) {
        m_bOver = over;
        ApplyTextColor();
    }
}

void NHyperLink::ApplyFont() {
    if (!m_pLabel) {
        return;
    }
    QFont font = m_pLabel->font();
    font.setUnderline(m_bUnderline);
    m_pLabel->setFont(font);
}

void NHyperLink::ApplyTextColor() {
    if (!m_pLabel) {
        return;
    }
    // Hover takes priority over visited, and visited over normal.
    const QColor color = m_bOver ? m_crHover : m_bVisited ? m_crVisited : m_crNormal;
    QPalette palette = m_pLabel->palette();
    // QLabel draws its text in the WindowText role.
    palette.setColor(QPalette::WindowText, color);
    m_pLabel->setPalette(palette);
}

void NHyperLink::ApplyCursor() {
    if (!m_pLabel) {
        return;
    }
    if (m_hHoverCursor) {
        m_pLabel->setCursor(*m_hHoverCursor);
    } else {
        m_pLabel->unsetCursor();
    }
}

} // namespace tarn
