#include "app/qelvari_app.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    const QApplication application(argc, argv);
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("qelvari"));
    CQelvariApp theApp;
    theApp.InitInstance();
    return 0;
}
