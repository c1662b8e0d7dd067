#include "app/qelvari_app.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    const QApplication application(argc, argv);
    CQelvariApp theApp;
    theApp.InitInstance();
    return 0;
}
