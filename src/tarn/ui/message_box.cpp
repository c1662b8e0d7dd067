/*
 * Shows modal message boxes captioned with the module title, or hands them to a replaceable
 * function when code under test has installed one. MessageBeep plays the application's beep.
 */
#include "tarn/ui/message_box.h"

#include "tarn/platform/module_path.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <utility>

namespace tarn {

namespace {

MessageBoxHandler& TestingHandler() {
    // A function-local static, created on first use and empty until a test sets it.
    static MessageBoxHandler handler;
    return handler;
}

} // namespace

void ShowMessageBox(QWidget* owner, std::string_view text, MessageIcon icon) {
    // Any non-empty handler takes the message instead of a real box.
    if (const MessageBoxHandler& handler = TestingHandler()) {
        handler(text, icon);
        return;
    }
    QMessageBox box(icon == MessageIcon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon,
                    QString::fromStdString(GetModuleTitle()), QString::fromUtf8(text),
                    QMessageBox::Ok, owner);
    box.exec();
}

void MessageBeep() {
    QApplication::beep();
}

void SetMessageBoxHandlerForTesting(MessageBoxHandler handler) {
    TestingHandler() = std::move(handler);
}

} // namespace tarn
