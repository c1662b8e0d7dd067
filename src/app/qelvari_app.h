#pragma once

#include "res/single_instance.h"

// The program's start-up: unless another instance runs, the main window, modally, until the
// user closes it. Needs the QApplication.
class CQelvariApp {
public:
    // Returns false, as there is nothing left to do once the main window has closed or another
    // instance has been found running.
    bool InitInstance();
};
