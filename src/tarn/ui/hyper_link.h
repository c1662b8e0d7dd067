#pragma once

#include <QColor>
#include <QCursor>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <optional>
#include <string>

namespace tarn {

// Turns a dialog's static text into a link: link colours, another colour while the pointer is
// over it, a hand pointer, the target as its tooltip, a size that fits its text, and on a click
// the target opened with the desktop's default handler, or failing that with the default web
// browser's command.
class NHyperLink : public QObject {
    Q_OBJECT
public:
    explicit NHyperLink(QObject* parent = nullptr);

    // Takes over an existing label. An empty target becomes the label's text, and an empty
    // label shows the target. Settings made before take effect here.
    void Attach(QLabel& label);
    QLabel* GetLabel() const { return m_pLabel; }

    virtual void SetTargetUrl(std::string url);
    virtual std::string GetTargetUrl() const { return m_strTargetUrl; }

    // An invalid hover colour stands for the system's highlight colour.
    virtual void SetTextColors(QColor normal, QColor visited, QColor hover = QColor());
    virtual QColor GetNormalTextColor() const { return m_crNormal; }
    virtual QColor GetVisitedTextColor() const { return m_crVisited; }
    virtual QColor GetHoverTextColor() const { return m_crHover; }

    virtual void MarkVisited(bool visited = true);
    virtual bool IsVisited() const { return m_bVisited; }

    // No cursor means the default hand pointer.
    virtual void SetHoverCursor(std::optional<QCursor> cursor);
    virtual std::optional<QCursor> GetHoverCursor() const { return m_hHoverCursor; }

    virtual void SetUnderlined(bool underlined);
    virtual bool IsUnderlined() const { return m_bUnderline; }

    virtual void SetFitToText(bool fit);
    virtual bool IsFitToText() const { return m_bFitToText; }

    // Above OPEN_ERROR_LIMIT on success, else an error code for ShowOpenError.
    virtual int OpenTarget(const std::string& url);
    virtual void ShowOpenError(int code);
    // The default web browser's command, the fallback when the desktop cannot open a target;
    // 0 when found.
    virtual int ReadDefaultHandlerCommand(std::string& command);

    // Resizes the label to its text, keeping the edge or centre its alignment names.
    virtual void FitToText();
    virtual void LoadHandCursor();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnClicked();
    void OnMouseMove(const QPoint& pos);
    void SetOver(bool over);
    void ApplyFont();
    void ApplyTextColor();
    void ApplyCursor();

    QColor m_crNormal;
    QColor m_crVisited;
    QColor m_crHover;
    bool m_bOver = false;
    bool m_bVisited = false;
    bool m_bUnderline = true;
    bool m_bFitToText = true;
    std::string m_strTargetUrl;
    std::optional<QCursor> m_hHoverCursor;
    QPointer<QLabel> m_pLabel;
};

} // namespace tarn
