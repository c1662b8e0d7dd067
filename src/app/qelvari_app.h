#pragma once

#include <string_view>

// The guard that keeps a second instance of the program from starting in the same log-on.
inline constexpr std::string_view SINGLE_INSTANCE_MUTEX = "Qelvari:二重起動はできないわよー";
inline constexpr std::string_view SECOND_INSTANCE_REFUSED = "二重起動はできません";

// The program's start-up: unless another instance runs, the main window, modally, until the
// user closes it. Needs the QApplication.
class CQelvariApp {
public:
    // Returns false, as there is nothing left to do once the main window has closed or another
    // instance has been found running.
    bool InitInstance();
};
