#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

namespace tarn {

// A pair of arrow buttons that steps a number shown in a buddy edit box. The buddy's text is
// read at each step, so a number typed by hand is where the next step starts.
class NUpDown : public QWidget {
    Q_OBJECT
public:
    explicit NUpDown(QWidget* parent = nullptr);

    // The buddy's up and down arrow keys step the number too when arrowKeys is set.
    void SetBuddy(QLineEdit* buddy, bool arrowKeys);
    QLineEdit* GetBuddy() const { return m_pBuddy; }

    void SetRange(int lower, int upper);
    int GetLower() const { return m_nLower; }
    int GetUpper() const { return m_nUpper; }

    void SetPos(int pos);

    // One step up (+1) or down (-1) from the buddy's number, never leaving the range: a typed 0
    // steps up to the lowest position.
    void Step(int delta);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    long long BuddyNumber() const;

    QPointer<QLineEdit> m_pBuddy;
    int m_nLower = 0;
    int m_nUpper = 100;
    int m_nPos = 0;
};

} // namespace tarn
