/*
 * Implements an up-down widget of two auto-repeating arrow buttons. Each step reads the buddy line
 * edit's current text, moves one within the stored range and writes the result back. With arrow
 * keys enabled, Up and Down pressed in the buddy step the same way.
 */
#include "tarn/ui/up_down.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

namespace tarn {

namespace {

QToolButton* MakeArrowButton(QWidget& parent, Qt::ArrowType arrow) {
    auto* button = new QToolButton(&parent);
    button->setArrowType(arrow);
    // Holding a button repeats the step. With no focus on the buttons, clicking leaves the focus
    // in the buddy.
    button->setAutoRepeat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    return button;
}

} // namespace

NUpDown::NUpDown(QWidget* parent) : QWidget(parent) {
    // Takes no focus, so focus and label-buddy searches skip it.
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QToolButton* up = MakeArrowButton(*this, Qt::UpArrow);
    QToolButton* down = MakeArrowButton(*this, Qt::DownArrow);
    layout->addWidget(up);
    layout->addWidget(down);
    connect(up, &QToolButton::clicked, this, [this] { Step(1); });
    connect(down, &QToolButton::clicked, this, [this] { Step(-1); });
}

void NUpDown::SetBuddy(QLineEdit* buddy, bool arrowKeys) {
    if (m_pBuddy) {
        m_pBuddy->removeEventFilter(this);
    }
    m_pBuddy = buddy;
    // The buddy is watched only when arrow keys are wanted; otherwise it just shows the value.
    if (m_pBuddy && arrowKeys) {
        m_pBuddy->installEventFilter(this);
    }
}

void NUpDown::SetRange(int lower, int upper) {
    // The bounds are stored only; the position and buddy text stay as they are until the next
    // SetPos.
    m_nLower = lower;
    m_nUpper = upper;
}

void NUpDown::SetPos(int pos) {
    // The buddy text is rewritten even when the value is unchanged, replacing what was typed.
    m_nPos = std::clamp(pos, m_nLower, m_nUpper);
    if (m_pBuddy) {
        m_pBuddy->setText(QString::number(m_nPos));
    }
}

void NUpDown::Step(int delta) {
    // One past either end is as far as a typed number needs to count, and cannot overflow.
    const long long from = std::clamp<long long>(BuddyNumber(), m_nLower - 1LL, m_nUpper + 1LL);
    SetPos(static_cast<int>(std::clamp<long long>(from + delta, m_nLower, m_nUpper)));
}

long long NUpDown::BuddyNumber() const {
    const QString text = m_pBuddy ? m_pBuddy->text().trimmed() : QString();
    const bool negative = text.startsWith(u'-');
    const QStringView digits = QStringView(text).mid(negative ? 1 : 0);
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(),
                                         [](QChar c) { return c >= u'0' && c <= u'9'; })) {
        // Text that is empty or not plain digits, such as "+5" or "1.5", falls back to the last
        // position.
        return m_nPos;
    }
    bool fits = false;
    const long long number = text.toLongLong(&fits);
    // A number too long for the type is still beyond one end of the range.
    if (!fits) {
        return negative ? std::numeric_limits<long long>::min()
                        : std::numeric_limits<long long>::max();
    }
    return number;
}

bool NUpDown::eventFilter(QObject* watched, QEvent* event) {
    // A buddy in its destructor is no longer a line edit and must not be touched.
    auto* buddy = qobject_cast<QLineEdit*>(watched);
    if (buddy != nullptr && buddy == m_pBuddy && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Only Up and Down are consumed; every other key reaches the edit.
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            Step(key == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tarn
