#pragma once

#include "res/single_instance.h"
#include "settings/favicon_settings.h"

#include <filesystem>

// The program's start-up: unless another instance runs, the main window, modally, until the
// user closes it. Needs the QApplication.
class CQelvariApp {
public:
    // The window reads and saves the given settings file.
    explicit CQelvariApp(std::filesystem::path settingsFile = FaviconSettings::DefaultFile())
        : m_settingsFile(std::move(settingsFile)) {}

    // Returns false, as there is nothing left to do once the main window has closed or another
    // instance has been found running.
    bool InitInstance();

private:
    std::filesystem::path m_settingsFile;
};
