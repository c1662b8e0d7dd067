#pragma once

#include <QApplication>
#include <QTimer>
#include <functional>

namespace test {

// Runs the action on the next modal dialog of type Dialog once it is open, from inside its own
// event loop, so that a test can answer a dialog that the code under test runs with exec().
// Gives up after a few seconds, so that a dialog that never came cannot disturb a later test.
template <class Dialog>
void WhenModalDialogOpens(std::function<void(Dialog&)> action) {
    constexpr int INTERVAL_MS = 10;
    constexpr int MAX_TICKS = 500;
    auto* timer = new QTimer(qApp);
    timer->setInterval(INTERVAL_MS);
    QObject::connect(timer, &QTimer::timeout, timer,
                     [timer, ticks = 0, action = std::move(action)]() mutable {
                         auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
                         if (dialog == nullptr && ++ticks < MAX_TICKS) {
                             return;
                         }
                         timer->stop();
                         timer->deleteLater();
                         if (dialog != nullptr) {
                             action(*dialog);
                         }
                     });
    timer->start();
}

} // namespace test
